/*
 * Reads named icons, made of coloured layers of simple shapes, from JSON and bakes them into one
 * signed-distance atlas. A lookup or a request for the atlas first reads the named file if that is
 * still pending; the text is then checked and turned into layers, and replaces the current set
 * only when all of it is good. Baking waits until the atlas is asked for: it gives every layer a
 * tile and its uv, then fills the alpha channel from the cache file or from the shapes' distances.
 * Loading a new set drops the atlas, so the next request bakes again.
 */
#include "platform/ui/icons.h"

#include "platform/core/cache_file.h"
#include "platform/core/load_context.h"
#include "platform/core/log.h"
#include "platform/core/parallel.h"
#include "platform/core/registry.h"
#include "platform/core/services.h"
#include "platform/ui/shapes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace platform
{
namespace
{
using Json = nlohmann::json;

constexpr float kPi = 3.14159265f;
constexpr const char* kKinds[] = {"circle", "box", "line", "arc", "polygon"};

// [SECTION] Reading
struct Reader
{
    // The callers move this along as they descend, so a message names the exact spot in the file.
    std::string where; // "pistol[0].shapes[2]"
    std::string error;

    // Returns false so that a check can report and leave in one statement.
    bool fail(const std::string& field, const std::string& message)
    {
        error = where + (field.empty() ? "" : "." + field) + ": " + message;
        return false;
    }
    bool number(const Json& j, float& out)
    {
        if (!j.is_number())
            return false;
        // A number too large for a float turns infinite here and is refused, which keeps
        // infinities out of the distance arithmetic.
        out = j.get<float>();
        return std::isfinite(out);
    }
    bool numbers(const Json& j, const std::string& field, size_t n, float* out)
    {
        if (!j.is_array() || j.size() != n)
            return fail(field, "expected " + std::to_string(n) + " numbers");
        for (size_t i = 0; i < n; ++i)
            if (!number(j[i], out[i]))
                return fail(field, "expected " + std::to_string(n) + " numbers");
        return true;
    }
    // Points are appended as they are read, so a failure can leave some of them in `out`; the
    // caller drops the whole shape then.
    bool points(const Json& j, const std::string& field, size_t at_least,
                std::vector<glm::vec2>& out)
    {
        const std::string want =
            "expected a list of at least " + std::to_string(at_least) + " [x, y] points";
        if (!j.is_array() || j.size() < at_least)
            return fail(field, want);
        for (const Json& p : j)
        {
            glm::vec2 v;
            if (!p.is_array() || p.size() != 2 || !number(p[0], v.x) || !number(p[1], v.y))
                return fail(field, want);
            out.push_back(v);
        }
        return true;
    }
    bool positive(const Json& shape, const char* field, float& out, bool required)
    {
        auto it = shape.find(field);
        // An absent optional field counts as success and leaves `out` at the value it had, which
        // is how the shape's defaults survive.
        if (it == shape.end())
            return required ? fail(field, "missing (a positive number)") : true;
        if (!number(*it, out) || out <= 0)
            return fail(field, "expected a positive number");
        return true;
    }

    bool shape(const Json& j, IconShape& s)
    {
        if (!j.is_object())
            return fail("", "expected a shape object");
        const char* kind = nullptr;
        // The search goes on after the first match, so that a shape with two kinds is refused
        // instead of one of them being silently ignored.
        for (const char* k : kKinds)
            if (j.contains(k))
            {
                if (kind)
                    return fail(k, std::string("a shape is one of its kinds, and \"") + kind +
                                       "\" is given too");
                kind = k;
            }
        if (!kind)
            return fail("", "no shape: expected one of circle, box, line, arc, polygon");
        for (const auto& [key, value] : j.items())
            if (key != kind && key != "width" && key != "round" && key != "stroke" && key != "cut")
                return fail(key, "unknown field");
        const Json& v = j[kind];
        const std::string k = kind;
        // Five is the longest list asked for below, the arc's.
        float n[5];
        if (k == "circle")
        {
            s.kind = IconShape::Kind::Circle;
            if (!numbers(v, k, 3, n))
                return false;
            if (n[2] <= 0)
                return fail(k, "the radius must be positive");
            s.points = {{n[0], n[1]}};
            s.radius = n[2];
        }
        else if (k == "box")
        {
            s.kind = IconShape::Kind::Box;
            if (!numbers(v, k, 4, n))
                return false;
            if (n[2] <= 0 || n[3] <= 0)
                return fail(k, "the width and height must be positive");
            s.points = {{n[0], n[1]}};
            s.half = {n[2] / 2, n[3] / 2};
            if (!positive(j, "round", s.radius, false))
                return false;
            // A corner radius cannot pass half the shorter side: a 0.4 by 0.2 box with round 0.3
            // gets 0.1.
            s.radius = std::min(s.radius, std::min(s.half.x, s.half.y));
        }
        else if (k == "arc")
        {
            s.kind = IconShape::Kind::Arc;
            if (!numbers(v, k, 5, n) || !positive(j, "width", s.width, true))
                return false;
            if (n[2] <= 0 || n[4] <= n[3])
                return fail(k, "expected [x, y, radius, from, to] with a positive radius and "
                               "`to` past `from` (degrees)");
            s.points = {{n[0], n[1]}};
            s.radius = n[2];
            s.from = n[3] * kPi / 180;
            // The sweep is held to one full turn: from 90 to 540 degrees ends at 450. Both angles
            // are stored in radians.
            s.to = std::min(n[4], n[3] + 360) * kPi / 180;
        }
        else if (k == "line")
        {
            s.kind = IconShape::Kind::Line;
            if (!points(v, k, 2, s.points) || !positive(j, "width", s.width, true))
                return false;
        }
        else
        {
            s.kind = IconShape::Kind::Polygon;
            if (!points(v, k, 3, s.points))
                return false;
        }
        // The field check above lets `width` and `round` through for every kind, so the kinds they
        // do not belong to are refused here.
        if (s.kind != IconShape::Kind::Line && s.kind != IconShape::Kind::Arc &&
            j.contains("width"))
            return fail("width", "only lines and arcs have a width");
        if (s.kind != IconShape::Kind::Box && j.contains("round"))
            return fail("round", "only boxes have round corners");
        if (!positive(j, "stroke", s.stroke, false))
            return false;
        if (auto it = j.find("cut"); it != j.end())
        {
            if (!it->is_boolean())
                return fail("cut", "expected true or false");
            s.cut = it->get<bool>();
        }
        return true;
    }

    bool layer(const Json& j, IconLayer& l)
    {
        if (!j.is_object())
            return fail("", "expected a layer {\"color\", \"shapes\"}");
        for (const auto& [key, value] : j.items())
            if (key != "color" && key != "shapes")
                return fail(key, "unknown field");
        if (auto it = j.find("color"); it != j.end())
        {
            LoadContext c;
            // The codec can fail by its result or by errors noted in the context; the first noted
            // error is the message when there is one.
            if (!FieldCodec<Color>::load(*it, l.color, c) || c.failed())
                return fail("color", c.failed() ? c.errors().front() : "expected a colour");
        }
        auto shapes = j.find("shapes");
        if (shapes == j.end() || !shapes->is_array() || shapes->empty())
            return fail("shapes", "expected a list of shapes");
        // Kept because `where` is lengthened for each shape; it is put back after the loop, while
        // a failure leaves at once with its message already built.
        const std::string base = where;
        for (size_t i = 0; i < shapes->size(); ++i)
        {
            where = base + ".shapes[" + std::to_string(i) + "]";
            IconShape s;
            if (!shape((*shapes)[i], s))
                return false;
            if (i == 0 && s.cut)
                return fail("cut", "the first shape has nothing to cut from");
            l.shapes.push_back(std::move(s));
        }
        where = base;
        return true;
    }
};
} // namespace

// [SECTION] Distances
float IconShape::distance(glm::vec2 p) const
{
    float d = 0;
    switch (kind)
    {
    case Kind::Circle:
        d = shapes::circle(p, points[0], radius);
        break;
    case Kind::Box:
        d = shapes::box(p, points[0], half, radius);
        break;
    case Kind::Arc:
        d = shapes::arc(p, points[0], radius, from, to, width / 2);
        break;
    case Kind::Line:
        // Starts farther than any real distance, so the first segment wins; the nearest segment
        // then counts, which joins them into one line. Three points make two segments.
        d = 1e9f;
        for (size_t i = 1; i < points.size(); ++i)
            d = std::min(d, shapes::segment(p, points[i - 1], points[i], width / 2));
        break;
    case Kind::Polygon:
        d = shapes::polygon(p, points);
        break;
    }
    // A stroke keeps a band centred on the edge. With stroke 0.1, a point 0.03 inside gives 0.03 -
    // 0.05 = -0.02 and is drawn, while one 0.3 inside gives 0.25 and is left hollow.
    return stroke > 0 ? std::abs(d) - stroke / 2 : d;
}

float IconLayer::distance(glm::vec2 p) const
{
    float d = 1e9f;
    // Order matters: a cut takes away from the shapes before it, and a later shape can fill the
    // hole again.
    for (const IconShape& s : shapes)
        d = s.cut ? shapes::subtract(d, s.distance(p)) : shapes::unite(d, s.distance(p));
    return d;
}

// [SECTION] The set
IconSet& Services::icons()
{
    // Made on first use. Naming the file reads nothing yet; the first lookup does that.
    if (!icons_)
    {
        icons_ = std::make_shared<IconSet>();
        icons_->set_file("assets/icons.json");
    }
    return *icons_;
}

void IconSet::set_file(std::string path)
{
    // The icons already loaded stay in place until the new file has been read successfully.
    file_ = std::move(path);
    file_read_ = false;
}

void IconSet::read_named_file()
{
    if (file_read_)
        return;
    // Set before loading, so a file that fails is reported once and not tried again at every
    // lookup. A file that cannot be opened is passed over without a message.
    file_read_ = true;
    std::string error;
    if (std::ifstream(file_) && !load(file_, error))
        log_error("icons: " + error);
}

bool IconSet::use_file(const std::string& path, std::string& error)
{
    file_ = path;
    file_read_ = true;
    // A missing file gives an empty set and succeeds here, whereas load() treats it as an error.
    if (!std::ifstream(path))
        return load_text("{}", path, error);
    return load(path, error);
}

bool IconSet::load(const std::string& path, std::string& error)
{
    std::ifstream in(path);
    if (!in)
    {
        error = path + ": cannot open the icon file";
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    return load_text(text.str(), path, error);
}

bool IconSet::load_text(const std::string& text, const std::string& path, std::string& error)
{
    Json j;
    try
    {
        // The last two arguments make bad JSON throw, which is caught below, and let the file
        // contain comments.
        j = Json::parse(text, nullptr, true, true);
    }
    catch (const Json::exception& e)
    {
        error = path + ": " + e.what();
        return false;
    }
    if (!j.is_object())
    {
        error = path + ": expected an object of icon name -> layers";
        return false;
    }
    // Built aside and moved in at the end, so an error anywhere in the text leaves the current
    // icons and atlas as they were.
    std::vector<Icon> icons;
    Reader r;
    for (const auto& [name, layers] : j.items())
    {
        r.where = name;
        if (!layers.is_array() || layers.empty())
        {
            error = path + ": " + name + ": expected a list of layers";
            return false;
        }
        Icon icon{name, {}};
        for (size_t i = 0; i < layers.size(); ++i)
        {
            r.where = name + "[" + std::to_string(i) + "]";
            IconLayer l;
            if (!r.layer(layers[i], l))
            {
                error = path + ": " + r.error;
                return false;
            }
            icon.layers.push_back(std::move(l));
        }
        icons.push_back(std::move(icon));
    }
    // This destroys the old icons, so pointers handed out by find() and references into the old
    // set must not be used after a load.
    icons_ = std::move(icons);
    file_read_ = true; // whatever file was named before, this is the set now
    // Hashing the whole text means that any edit, even to a comment, gives a new key and a new
    // bake.
    source_key_ = cache_hash(text.data(), text.size());
    atlas_.reset();
    return true;
}

const Icon* IconSet::find(std::string_view name)
{
    read_named_file();
    for (const Icon& i : icons_)
        if (i.name == name)
            return &i;
    return nullptr;
}

const std::vector<Icon>& IconSet::icons()
{
    read_named_file();
    return icons_;
}

const TexturePtr& IconSet::atlas()
{
    // Reading comes first because a successful load drops the atlas; the other way round could
    // hand back none. The layers' uv are filled in by bake(), so they are good once this has been
    // called.
    read_named_file();
    if (!atlas_)
        bake();
    return atlas_;
}

// [SECTION] Baking
namespace
{
// Opens every cache file; one that starts differently is not used and is baked over.
constexpr char kCacheMagic[8] = {'G', 'W', 'I', 'C', 'O', 'N', '1', 0};
} // namespace

// Each layer gets a tile: its unit square in the middle, kSpread pixels of margin around it so
// that the field outside an edge at the square's border is there to sample too. A baked atlas is
// kept in the cache folder, keyed by the icon file's text and the tile measures, and read back
// on the next launch instead of baked again.
void IconSet::bake()
{
    // Pointers, so the uv can be written back into the icons. A layer's place in this list is its
    // tile number, counted left to right and then down.
    std::vector<IconLayer*> layers;
    for (Icon& i : icons_)
        for (IconLayer& l : i.layers)
            layers.push_back(&l);
    const int columns = kAtlasWidth / kTile;
    // Rounds up: with 8 columns, 17 layers take (17 + 7) / 8 = 3 rows. An empty set still gets one
    // row, so the bitmap has a height.
    const int rows = std::max(1, int((layers.size() + size_t(columns) - 1) / size_t(columns)));
    const int height = rows * kTile;
    auto atlas = std::make_shared<Texture>();
    atlas->name = "icons";
    atlas->repeat = false;
    atlas->field_spread = kSpread;
    atlas->image = Bitmap(kAtlasWidth, height);
    Bitmap& image = atlas->image;
    for (size_t i = 0; i < image.pixels.size(); i += 4)
        image.pixels[i] = image.pixels[i + 1] = image.pixels[i + 2] = 255; // the colour is white
    const float margin = kSpread;
    const float inner = float(kTile) - 2 * margin;
    const float w = float(kAtlasWidth), h = float(height);
    // Done before the cache is tried, since the cache file holds pixels but no uv. The rectangle
    // leaves out the margin and covers just the layer's unit square.
    for (size_t n = 0; n < layers.size(); ++n)
    {
        const float tx = float(n % size_t(columns) * kTile),
                    ty = float(n / size_t(columns) * kTile);
        layers[n]->uv = {(tx + margin) / w, (ty + margin) / h, (tx + margin + inner) / w,
                         (ty + margin + inner) / h};
    }

    const size_t pixels = size_t(kAtlasWidth) * size_t(height);
    // Whatever shifts the tiles or changes the picture's size must be part of the key, or an old
    // file could be read into the wrong layout.
    const float params[] = {float(kTile), kSpread, float(kAtlasWidth), float(height)};
    const uint64_t key = cache_hash(params, sizeof params, source_key_);
    const std::string path = cache_folder_.empty() ? "" : cache_folder_ + "/icons.sdf";
    const size_t header = sizeof kCacheMagic + sizeof key;
    std::string cached;
    // The size is tested before the contents, because the two comparisons read the header's bytes
    // and the copy below reads one byte per pixel after it.
    if (!path.empty() && read_cache_file(path, header + pixels, cached) &&
        cached.size() == header + pixels &&
        std::equal(kCacheMagic, kCacheMagic + sizeof kCacheMagic, cached.data()) &&
        std::memcmp(cached.data() + sizeof kCacheMagic, &key, sizeof key) == 0)
    {
        for (size_t i = 0; i < pixels; ++i)
            image.pixels[4 * i + 3] = static_cast<uint8_t>(cached[header + i]);
        atlas_ = std::move(atlas);
        return;
    }

    // The tiles are independent: a few threads share them.
    run_in_parallel(layers.size(), [&](size_t n) {
        const IconLayer& l = *layers[n];
        const int tx = int(n % size_t(columns)) * kTile, ty = int(n / size_t(columns)) * kTile;
        for (int y = 0; y < kTile; ++y)
            for (int x = 0; x < kTile; ++x)
            {
                // Samples at the pixel's centre and flips y, as image rows run down and the
                // shapes' y runs up. Pixels in the margin land outside 0..1, which is how the
                // field beyond the square gets recorded.
                const glm::vec2 p((float(x) + 0.5f - margin) / inner,
                                  1 - (float(y) + 0.5f - margin) / inner);
                const float d = l.distance(p) * inner; // pixels, negative inside
                // An edge maps to one half, stored as 128; kSpread pixels or more inside gives
                // 255, and as far outside gives 0.
                const float a = std::clamp(0.5f - d / (2 * kSpread), 0.0f, 1.0f);
                image.pixels[(size_t(ty + y) * size_t(kAtlasWidth) + size_t(tx + x)) * 4 + 3] =
                    uint8_t(a * 255 + 0.5f);
            }
    });
    if (!path.empty())
    {
        // The layout must match what is read above: magic, key in the machine's own byte order,
        // then the alpha bytes row by row.
        std::string bytes(header + pixels, '\0');
        std::memcpy(bytes.data(), kCacheMagic, sizeof kCacheMagic);
        std::memcpy(bytes.data() + sizeof kCacheMagic, &key, sizeof key);
        for (size_t i = 0; i < pixels; ++i)
            bytes[header + i] = static_cast<char>(image.pixels[4 * i + 3]);
        write_cache_file(path, bytes); // best effort: baked again next time if it fails
    }
    atlas_ = std::move(atlas);
}
} // namespace platform
