/*
 * Turns a recorded run into bytes and back. The encode functions append one record at a time to
 * the caller's string: the start once, then frames with path and object records between them, and
 * the end mark last. parse_replay walks the same layout once, front to back, through a Reader that
 * holds the position, the bounds checks and the first error message. Three small predicates decide
 * which fields an event carries in both directions, so writer and reader must change together, and
 * kReplayVersion with them.
 */
#include "platform/app/replay_format.h"

#include <bit>
#include <cctype>
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>

namespace platform
{
namespace
{
using Json = nlohmann::json;
constexpr std::string_view kMagic = "GWREPLAY";
constexpr uint32_t kMaxText = 1u << 24; // beyond any path, key or script step

static_assert(std::endian::native == std::endian::little, "the file's numbers are little-endian");

// [SECTION] Writing
template <class T> void put(std::string& out, T v)
{
    // The argument's type alone fixes how many bytes reach the file, so callers cast sizes to
    // uint32_t: a bare size() would write eight bytes on a 64-bit build where the reader takes
    // four.
    char b[sizeof v];
    std::memcpy(b, &v, sizeof v);
    out.append(b, sizeof v);
}
void put_text(std::string& out, std::string_view s)
{
    put(out, static_cast<uint32_t>(s.size()));
    out.append(s);
}

// An event stores no list of its fields; the kind byte implies them through this and the next two
// predicates. Moving a kind between groups shifts the bytes that follow it and makes existing
// files unreadable.
bool has_position(ReplayEvent::Kind k)
{
    using K = ReplayEvent::Kind;
    return k == K::PointerDown || k == K::PointerMove || k == K::PointerUp || k == K::Stick ||
           k == K::Screen;
}
bool has_text(ReplayEvent::Kind k)
{
    return k == ReplayEvent::Kind::Key || k == ReplayEvent::Kind::Call;
}
bool has_edge(ReplayEvent::Kind k)
{
    return k == ReplayEvent::Kind::Key || k == ReplayEvent::Kind::Focus;
}

// [SECTION] Reading
class Reader
{
public:
    // Keeps a view and a reference, not copies: the bytes and the error string must outlive the
    // reader.
    Reader(std::string_view bytes, std::string& error) : bytes_(bytes), error_(error) {}
    size_t left() const { return bytes_.size() - at_; }
    size_t at() const { return at_; }
    // Keeps the first message and ignores later ones, so the innermost cause survives. It returns
    // false so that a caller can report and leave in one statement.
    bool fail(const std::string& what)
    {
        if (error_.empty())
            error_ = where_ + what;
        return false;
    }
    void set_where(std::string where) { where_ = std::move(where); }
    template <class T> bool get(T& v)
    {
        // The position moves only after this check, so a failed read leaves it in place and left()
        // cannot wrap below zero.
        if (left() < sizeof v)
            return fail("truncated (the file ends inside it)");
        std::memcpy(&v, bytes_.data() + at_, sizeof v);
        at_ += sizeof v;
        return true;
    }
    bool get_text(std::string& s)
    {
        uint32_t n = 0;
        if (!get(n))
            return false;
        if (n > kMaxText)
            return fail("a text of " + std::to_string(n) + " bytes (too long)");
        if (left() < n)
            return fail("truncated (the file ends inside it)");
        s.assign(bytes_.data() + at_, n);
        at_ += n;
        return true;
    }
    // A count of items that each take at least `least` bytes: no more than the file can hold.
    bool get_count(uint32_t& n, size_t least)
    {
        if (!get(n))
            return false;
        // Widened to 64 bits so the product cannot wrap. A count of 1000 items of 12 bytes needs
        // 12000 bytes; with 500 left it is refused here, before the caller sizes a vector by it.
        if (static_cast<uint64_t>(n) * least > left())
            return fail("truncated (a count of " + std::to_string(n) +
                        " runs past the end of the file)");
        return true;
    }
    // Does no bounds check of its own: substr shortens the view at the end, but the position still
    // moves by n. Callers must know beforehand that n bytes are left.
    std::string_view take(size_t n)
    {
        std::string_view s = bytes_.substr(at_, n);
        at_ += n;
        return s;
    }

private:
    std::string_view bytes_;
    size_t at_ = 0;
    std::string& error_;
    std::string where_;
};

// A plain file name: no folders, nothing hidden, so a replay writes only inside its own folder.
bool plain_file_name(const std::string& name)
{
    // Refusing a leading dot also rules out "." and "..", and the loop below lets no slash
    // through.
    if (name.empty() || name.size() > 255 || name[0] == '.')
        return false;
    // The cast matters: isalnum is undefined for a negative char, which a byte above 127 can be.
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-'))
            return false;
    return true;
}

// Writes its message straight to the error with its own "header: " prefix, not through the Reader.
// Types are checked first, then ranges, and a refusal midway leaves the header partly filled.
bool read_header(const Json& j, ReplayHeader& h, std::string& error)
{
    auto fail = [&](const std::string& what) {
        error = "header: " + what;
        return false;
    };
    if (!j.is_object())
        return fail("not an object");
    auto need = [&](const char* key, bool (Json::*is)() const noexcept, const char* kind) {
        auto it = j.find(key);
        if (it == j.end())
            return fail(std::string("missing \"") + key + "\"");
        if (!((*it).*is)())
            return fail(std::string("\"") + key + "\" is not " + kind);
        return true;
    };
    // These checks must come before the lookups below: operator[] on a const object is undefined
    // for a missing key. Non-negative CBOR integers arrive as unsigned, so the seed's check
    // refuses negative numbers, while is_number_integer accepts both.
    if (!need("build", &Json::is_object, "an object") ||
        !need("seed", &Json::is_number_unsigned, "an integer from 0 to 2^64-1") ||
        !need("scene", &Json::is_number_integer, "an integer") ||
        !need("autoplay", &Json::is_boolean, "true or false") ||
        !need("windowed", &Json::is_boolean, "true or false") ||
        !need("dt", &Json::is_number, "a number") ||
        !need("width", &Json::is_number_integer, "an integer") ||
        !need("height", &Json::is_number_integer, "an integer") ||
        !need("settings", &Json::is_string, "a text") ||
        !need("files", &Json::is_object, "an object"))
        return false;
    const Json& build = j["build"];
    if (!build.contains("version") || !build["version"].is_string() || !build.contains("commit") ||
        !build["commit"].is_string())
        return fail("\"build\" needs the texts \"version\" and \"commit\"");
    h.build_version = build["version"].get<std::string>();
    h.build_commit = build["commit"].get<std::string>();
    h.seed = j["seed"].get<uint64_t>();
    const int64_t scene = j["scene"].get<int64_t>();
    // Compared as 64 bits before the narrowing to int, so a huge value cannot shrink into range.
    // An unsigned value above 2^63-1 turns negative in the conversion and is refused as well.
    if (scene < 0 || scene > (1 << 20))
        return fail("\"scene\" " + std::to_string(scene) + " is not a build index");
    h.scene = static_cast<int>(scene);
    h.autoplay = j["autoplay"].get<bool>();
    h.windowed = j["windowed"].get<bool>();
    h.dt = j["dt"].get<double>();
    // Written as a negated "inside the range" so that NaN, for which both comparisons are false,
    // is refused too.
    if (!(h.dt >= 1e-4 && h.dt <= 1.0 / 3.0))
        return fail("\"dt\" " + std::to_string(h.dt) + " is outside 0.0001 to 0.3333");
    // The key's first letter picks the field it fills, so another key in this list would need its
    // own choice there.
    for (const char* key : {"width", "height"})
    {
        const int64_t v = j[key].get<int64_t>();
        if (v < 16 || v > 16384)
            return fail(std::string("\"") + key + "\" " + std::to_string(v) +
                        " is outside 16 to 16384");
        (key[0] == 'w' ? h.width : h.height) = static_cast<int>(v);
    }
    h.settings = j["settings"].get<std::string>();
    for (const auto& [name, bytes] : j["files"].items())
    {
        if (!plain_file_name(name))
            return fail("the data file name \"" + name + "\" is not a plain file name");
        if (!bytes.is_binary())
            return fail("the data file \"" + name + "\" is not a byte string");
        const auto& b = bytes.get_binary();
        h.files.emplace_back(name, std::string(b.begin(), b.end()));
    }
    return true;
}

// Reads the fields in the order encode_replay_frame writes them: kind, x and y, text, then the
// down byte.
bool read_event(Reader& r, ReplayEvent& e)
{
    uint8_t kind = 0;
    if (!r.get(kind))
        return false;
    // Screen must stay the last kind in the enum, or the kinds after it would be refused here.
    if (kind > static_cast<uint8_t>(ReplayEvent::Kind::Screen))
        return r.fail("unknown event kind " + std::to_string(kind));
    e.kind = static_cast<ReplayEvent::Kind>(kind);
    if (has_position(e.kind) && !(r.get(e.x) && r.get(e.y)))
        return false;
    if (has_position(e.kind) && !(std::isfinite(e.x) && std::isfinite(e.y)))
        return r.fail("an event at a position that is not a number");
    // A screen size travels as floats like other positions, so whole numbers are demanded: 1280
    // passes, 1280.5 does not. Floats hold integers up to 16384 exactly.
    if (e.kind == ReplayEvent::Kind::Screen &&
        !(e.x >= 16 && e.x <= 16384 && e.y >= 16 && e.y <= 16384 && e.x == std::floor(e.x) &&
          e.y == std::floor(e.y)))
        return r.fail("a screen size outside 16x16 to 16384x16384");
    if (has_text(e.kind) && !r.get_text(e.text))
        return false;
    if (has_edge(e.kind))
    {
        uint8_t down = 0;
        if (!r.get(down))
            return false;
        if (down > 1)
            return r.fail("a key or focus event that is neither on nor off");
        e.down = down == 1;
    }
    // Checked while loading, so a malformed step refuses the file before a frame is played. An
    // empty text is not JSON and fails too.
    if (e.kind == ReplayEvent::Kind::Call && !Json::accept(e.text))
        return r.fail("a call step that is not JSON");
    return true;
}
} // namespace

void encode_replay_start(const ReplayHeader& h, std::string& out)
{
    Json j;
    j["format"] = "getaway replay";
    j["build"] = {{"version", h.build_version}, {"commit", h.build_commit}};
    j["seed"] = h.seed;
    j["scene"] = h.scene;
    j["autoplay"] = h.autoplay;
    j["windowed"] = h.windowed;
    j["dt"] = h.dt;
    j["width"] = h.width;
    j["height"] = h.height;
    j["settings"] = h.settings;
    // Set even when there are no files: read_header requires the key and an object under it.
    j["files"] = Json::object();
    for (const auto& [name, bytes] : h.files)
        j["files"][name] = Json::binary(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    // Encoded apart from the output because its length has to be written before it.
    const std::vector<uint8_t> cbor = Json::to_cbor(j);
    out.append(kMagic);
    put(out, kReplayVersion);
    put(out, static_cast<uint32_t>(cbor.size()));
    out.append(cbor.begin(), cbor.end());
}

// A frame without events takes 21 bytes: the tag, 8 for dt, 8 for the hash and 4 for the count.
// One pointer move adds 9: the kind and two floats.
void encode_replay_frame(const ReplayFrame& f, std::string& out)
{
    out += 'F';
    put(out, f.dt);
    put(out, f.hash);
    put(out, static_cast<uint32_t>(f.events.size()));
    for (const ReplayEvent& e : f.events)
    {
        put(out, static_cast<uint8_t>(e.kind));
        if (has_position(e.kind))
        {
            put(out, e.x);
            put(out, e.y);
        }
        if (has_text(e.kind))
            put_text(out, e.text);
        if (has_edge(e.kind))
            put(out, static_cast<uint8_t>(e.down ? 1 : 0));
    }
}

// Numbers are not stored: a path's number is its place among the paths of the whole file. After a
// record of three paths (0 to 2), the next record starts at 3. A path must be written before the
// object hashes that use its number.
void encode_replay_paths(const std::vector<std::string>& new_paths, std::string& out)
{
    out += 'P';
    put(out, static_cast<uint32_t>(new_paths.size()));
    for (const std::string& p : new_paths)
        put_text(out, p);
}

// Has to follow the frame it names directly, with at most path records between: the reader accepts
// only the number of the last frame read.
void encode_replay_objects(const ReplayObjects& o, std::string& out)
{
    out += 'O';
    put(out, o.frame);
    put(out, static_cast<uint32_t>(o.objects.size()));
    for (const auto& [path, hash] : o.objects)
    {
        put(out, path);
        put(out, hash);
    }
}

void encode_replay_end(uint64_t frames, std::string& out)
{
    out += 'E';
    put(out, frames);
}

bool parse_replay(std::string_view bytes, Replay& out, std::string& error)
{
    // Needed because Reader::fail keeps a message that is already there.
    error.clear();
    out = Replay{};
    Reader r(bytes, error);
    if (bytes.size() < kMagic.size() || bytes.substr(0, kMagic.size()) != kMagic)
        return r.fail("not a replay file (it does not start with \"GWREPLAY\")");
    r.take(kMagic.size());
    uint32_t version = 0;
    r.set_where("version: ");
    if (!r.get(version))
        return false;
    if (version != kReplayVersion)
        return r.fail("version " + std::to_string(version) +
                      " is not supported (this build reads " + std::to_string(kReplayVersion) +
                      (version < kReplayVersion
                           ? "; the older file's state hashes are made another way: record the "
                             "run again)"
                           : ")"));
    r.set_where("header: ");
    uint32_t header_size = 0;
    if (!r.get_count(header_size, 1))
        return false;
    // A size field in the CBOR can claim more than memory holds: the parser throws for that
    // even when asked not to, so it is one more way of being damaged.
    Json header;
    try
    {
        // The first flag demands that the CBOR value fills the whole header, so stray bytes after
        // it are refused; the second asks for a discarded value instead of an exception.
        header = Json::from_cbor(r.take(header_size), true, false);
    }
    catch (const Json::exception& e)
    {
        return r.fail(std::string("not valid CBOR (") + e.what() + ")");
    }
    if (header.is_discarded())
        return r.fail("not valid CBOR");
    if (!read_header(header, out.header, error))
        return false;

    // Leaves only by returning: true at a matching end mark, false at the first fault.
    while (true)
    {
        // Frames count from 0, so with five frames read this says "after frame 4".
        const std::string after = out.frames.empty()
                                      ? std::string("after the header")
                                      : "after frame " + std::to_string(out.frames.size() - 1);
        r.set_where("");
        if (r.left() == 0)
            return r.fail("truncated " + after + ": no end mark (the recording did not finish)");
        // Taken before the tag is consumed, so the message for an unknown record points at the tag
        // itself.
        const size_t record_at = r.at();
        const char tag = r.take(1)[0];
        if (tag == 'F')
        {
            r.set_where("frame " + std::to_string(out.frames.size()) + ": ");
            ReplayFrame& f = out.frames.emplace_back();
            uint32_t n = 0;
            if (!r.get(f.dt) || !r.get(f.hash) || !r.get_count(n, 1))
                return false;
            // A window's dt is whatever time passed (a slow first frame takes seconds); the
            // frame loop clamps it, so any finite time fits.
            if (!(f.dt >= 0 && std::isfinite(f.dt)))
                return r.fail("dt " + std::to_string(f.dt) +
                              " is not a time (a finite number >= 0)");
            f.events.resize(n);
            for (ReplayEvent& e : f.events)
                if (!read_event(r, e))
                    return false;
        }
        else if (tag == 'P')
        {
            r.set_where("object paths " + after + ": ");
            uint32_t n = 0;
            // Four bytes is the least a path can take: its length field with an empty text.
            if (!r.get_count(n, 4))
                return false;
            for (uint32_t i = 0; i < n; ++i)
                if (!r.get_text(out.paths.emplace_back()))
                    return false;
        }
        else if (tag == 'O')
        {
            r.set_where("object hashes " + after + ": ");
            ReplayObjects& o = out.checkpoints.emplace_back();
            uint32_t n = 0;
            if (!r.get(o.frame) || !r.get_count(n, 12))
                return false;
            // The empty test comes first because size() - 1 would wrap with no frames. After 61
            // frames the only number accepted is 60.
            if (out.frames.empty() || o.frame != out.frames.size() - 1)
                return r.fail("they are for frame " + std::to_string(o.frame) +
                              ", not the frame before them");
            o.objects.resize(n);
            for (auto& [path, hash] : o.objects)
            {
                if (!r.get(path) || !r.get(hash))
                    return false;
                // Checked here so that whoever uses the checkpoint can index the paths without a
                // test.
                if (path >= out.paths.size())
                    return r.fail("path number " + std::to_string(path) + " of only " +
                                  std::to_string(out.paths.size()));
            }
        }
        else if (tag == 'E')
        {
            r.set_where("end mark: ");
            uint64_t frames = 0;
            if (!r.get(frames))
                return false;
            // The count and the test for leftover bytes below catch lost frames and data appended
            // after the end.
            if (frames != out.frames.size())
                return r.fail("it counts " + std::to_string(frames) + " frames, the file holds " +
                              std::to_string(out.frames.size()));
            if (r.left() != 0)
                return r.fail(std::to_string(r.left()) + " bytes after it");
            return true;
        }
        else
            return r.fail("unknown record at byte " + std::to_string(record_at) + " " + after);
    }
}
} // namespace platform
