// Index: [SECTION] Format constants, [SECTION] Writer, [SECTION] Reader (every record into a
// table by object id, then the table checked against the shape from the root down).
#include "platform/data/nrbf.h"

#include <cstring>
#include <map>
#include <optional>
#include <set>

namespace platform
{
namespace
{
// [SECTION] Format constants (record and type codes of MS-NRBF)
enum Record : std::uint8_t
{
    SerializedStreamHeader = 0,
    ClassWithId = 1,
    SystemClassWithMembersAndTypes = 4,
    ClassWithMembersAndTypes = 5,
    MemberReference = 9,
    ObjectNull = 10,
    MessageEnd = 11,
    BinaryLibrary = 12,
    ArraySinglePrimitive = 15,
};

enum BinaryType : std::uint8_t
{
    Primitive = 0,
    String = 1,
    Object = 2,
    SystemClass = 3,
    Class = 4,
    ObjectArray = 5,
    StringArray = 6,
    PrimitiveArray = 7,
};

constexpr std::uint8_t Int32Type = 8;
constexpr int max_depth = 8; // our shape nests three deep; more is not a save record

// [SECTION] Writer
class Writer
{
public:
    void byte(std::uint8_t b) { out.push_back(static_cast<char>(b)); }
    // Little-endian whatever the host's byte order: 258 goes out as 02 01 00 00. The value is
    // shifted as unsigned, so -1 becomes four ff bytes.
    void int32(std::int32_t v)
    {
        char b[4];
        std::uint32_t u = static_cast<std::uint32_t>(v);
        for (int i = 0; i < 4; ++i)
            b[i] = static_cast<char>((u >> (8 * i)) & 0xff);
        out.append(b, 4);
    }
    // A length prefix of seven bits per byte, low bits first, with the top bit set while more
    // follow, then the raw bytes. A length of 300 gives ac 02: 300 & 0x7f is 2c, plus the 80 flag,
    // and 300 >> 7 is 2. The do-while makes an empty string still write its one zero byte.
    void text(std::string_view s)
    {
        std::uint32_t n = static_cast<std::uint32_t>(s.size());
        do
        {
            std::uint8_t b = n & 0x7f;
            n >>= 7;
            byte(n ? b | 0x80 : b);
        } while (n);
        out.append(s);
    }
    std::string out;
};
} // namespace

// `values` must run parallel to shape.members, with a vector for each list member and an int32 for
// each other one; std::get throws on the wrong alternative. The records go out as header, library,
// root object, list objects, their arrays, end. The root refers forward to the lists and the lists
// forward to the arrays, which is why all ids are worked out before the records they name are
// written.
std::string nrbf_write(const NrbfShape& shape, const std::vector<NrbfValue>& values,
                       std::string_view library_name)
{
    constexpr std::int32_t root_id = 1, library_id = 2;
    Writer w;
    w.byte(SerializedStreamHeader);
    w.int32(root_id);
    w.int32(-1); // header id
    w.int32(1);  // major version
    w.int32(0);  // minor version
    w.byte(BinaryLibrary);
    w.int32(library_id);
    w.text(library_name);

    w.byte(ClassWithMembersAndTypes);
    w.int32(root_id);
    w.text(shape.class_name);
    w.int32(static_cast<std::int32_t>(shape.members.size()));
    for (const NrbfMember& m : shape.members)
        w.text(m.name);
    // The type codes of all members come first and the details of each type after them, so this
    // takes two passes over the members; the reader does the same.
    for (const NrbfMember& m : shape.members)
        w.byte(m.is_list ? SystemClass : Primitive);
    for (const NrbfMember& m : shape.members)
    {
        if (m.is_list)
            w.text(nrbf_int32_list_type);
        else
            w.byte(Int32Type);
    }
    // Closes the class description and must name the library declared above; the member values
    // follow directly.
    w.int32(library_id);

    // Object ids as the formatter hands them out: lists in member order, then their arrays as
    // they are met. Every empty list shares one empty array; looking it up again costs the
    // formatter an id unless it was also the object looked up just before.
    std::vector<const std::vector<std::int32_t>*> lists;
    for (std::size_t i = 0; i < shape.members.size(); ++i)
    {
        if (shape.members[i].is_list)
        {
            // Pointers into `values`, not copies; they stay good because `values` is not changed
            // during the call.
            lists.push_back(&std::get<std::vector<std::int32_t>>(values[i]));
            w.byte(MemberReference);
            // The size is taken after the push, so the first list gets id 3 and the second 4, the
            // same ids the loop below gives the list objects.
            w.int32(library_id + static_cast<std::int32_t>(lists.size()));
        }
        else
            w.int32(std::get<std::int32_t>(values[i]));
    }
    const std::int32_t first_list_id = library_id + 1;
    // Example with the lists [5], [], [7], [], [9]: the lists take ids 3 to 7 and next_id starts
    // at 8. The arrays get 8, 9 and 10; the fourth list shares the empty array 9 and, as the list
    // before it was not empty, uses up 11; the last array gets 12.
    std::int32_t next_id = first_list_id + static_cast<std::int32_t>(lists.size());
    std::vector<std::pair<std::int32_t, const std::vector<std::int32_t>*>> arrays;
    // 0 means no empty array has been given an id yet; it cannot clash, as array ids start above
    // the list ids.
    std::int32_t empty_array_id = 0;
    bool previous_was_empty = false;
    for (std::size_t i = 0; i < lists.size(); ++i)
    {
        const std::int32_t list_id = first_list_id + static_cast<std::int32_t>(i);
        if (i == 0)
        {
            // Only the first list spells out the class layout. The later ones are short records
            // that point back to it by first_list_id, so this one has to come first.
            w.byte(SystemClassWithMembersAndTypes);
            w.int32(list_id);
            w.text(nrbf_int32_list_type);
            w.int32(3);
            w.text("_items");
            w.text("_size");
            w.text("_version");
            w.byte(PrimitiveArray);
            w.byte(Primitive);
            w.byte(Primitive);
            w.byte(Int32Type);
            w.byte(Int32Type);
            w.byte(Int32Type);
        }
        else
        {
            w.byte(ClassWithId);
            w.int32(list_id);
            w.int32(first_list_id);
        }
        const bool empty = lists[i]->empty();
        std::int32_t array_id = 0;
        if (empty && empty_array_id != 0)
        {
            array_id = empty_array_id;
            if (!previous_was_empty)
                ++next_id;
        }
        else
        {
            array_id = next_id++;
            // Queued only when a new id is handed out, so the shared empty array is written once
            // however many lists refer to it.
            arrays.emplace_back(array_id, lists[i]);
            if (empty)
                empty_array_id = array_id;
        }
        previous_was_empty = empty;
        // The three values follow the order of the member names above: _items, _size, _version.
        w.byte(MemberReference);
        w.int32(array_id);
        w.int32(static_cast<std::int32_t>(lists[i]->size()));
        w.int32(0); // _version: a list freshly built from an array
    }
    // Written after all the lists, in the order the ids were handed out, so array ids rise through
    // the file with gaps where an id was used up.
    for (const auto& [array_id, items] : arrays)
    {
        w.byte(ArraySinglePrimitive);
        w.int32(array_id);
        w.int32(static_cast<std::int32_t>(items->size()));
        w.byte(Int32Type);
        for (std::int32_t v : *items)
            w.int32(v);
    }
    w.byte(MessageEnd);
    // A plain return would copy the buffer, since a member of a local object is not moved by
    // itself.
    return std::move(w.out);
}

namespace
{
// [SECTION] Reader: records into a table by object id, then the shape is checked against it.
struct ClassMeta
{
    // The vectors below all have one entry per member and share an index. Where a member's type
    // needs no detail, its entry in `primitives` is 0 and in `class_names` empty.
    std::string name;
    std::vector<std::string> member_names;
    std::vector<std::uint8_t> types;      // BinaryType per member
    std::vector<std::uint8_t> primitives; // PrimitiveType for Primitive / PrimitiveArray
    std::vector<std::string> class_names; // for SystemClass / Class
};

struct Value
{
    // Int is a plain number held in `v`; Ref covers both a reference record and an object written
    // in place, so later code need not tell them apart.
    enum Kind : std::uint8_t
    {
        Int,
        Ref,
        Null
    } kind = Int;
    std::int32_t v = 0; // the integer, or the object id referred to
};

struct Obj
{
    std::size_t offset = 0; // where its record starts, for messages
    // Decides which half is filled: `items` for an array, `values` and `meta` for a class object.
    // Check it before looking up `meta`, since an array leaves that at 0, an id no class can have,
    // and metas_.at would throw.
    bool is_array = false;
    std::int32_t meta = 0; // object id of the record that carries its class description
    std::vector<Value> values;
    std::vector<std::int32_t> items;
    // Set when the shape check reaches the object from the root; whatever is still unset at the
    // end makes the read fail.
    bool used = false;
};

class Reader
{
public:
    // Keeps a view only, so the bytes must outlive the reader.
    explicit Reader(std::string_view bytes) : data_(bytes) {}

    // First step, to be run before resolve(): walks the records in file order and fills the tables
    // without knowing the shape. References are stored as bare ids here, because their targets may
    // come later in the file.
    bool parse()
    {
        std::uint8_t type = 0;
        if (!u8(type))
            return false;
        if (type != SerializedStreamHeader)
            return fail_at(0, "not a .NET binary stream (first record is " + std::to_string(type) +
                                  ", not the header)");
        std::int32_t header_id = 0, major = 0, minor = 0;
        if (!i32(root_id_) || !i32(header_id) || !i32(major) || !i32(minor))
            return false;
        if (major != 1 || minor != 0)
            return fail_at(0, "unsupported format version " + std::to_string(major) + "." +
                                  std::to_string(minor));
        for (;;)
        {
            // Taken before the type byte is read, so that messages name the start of the record.
            std::size_t at = pos_;
            if (!u8(type))
                return false;
            if (type == MessageEnd)
                break;
            if (type == BinaryLibrary)
            {
                if (!library())
                    return false;
                continue;
            }
            std::int32_t id = 0;
            if (!object(type, at, 0, id))
                return false;
        }
        // The end record must be the last byte; anything after it fails the read.
        if (pos_ != data_.size())
            return fail("data after the end record");
        return true;
    }

    // The object of `shape` at the root, checked member by member.
    bool resolve(const NrbfShape& shape, std::vector<NrbfValue>& out)
    {
        // The header's root id is only looked up now, once every object is in the table.
        Obj* root = find(root_id_, 0);
        if (!root)
            return false;
        if (root->is_array)
            return fail_at(root->offset,
                           "the root object is an array, not " + std::string(shape.class_name));
        const ClassMeta& meta = metas_.at(root->meta);
        if (meta.name != shape.class_name)
            return fail_at(root->offset, "the root object is \"" + meta.name + "\", not " +
                                             std::string(shape.class_name));
        if (meta.member_names.size() != shape.members.size())
            return fail_at(root->offset,
                           meta.name + " has " + std::to_string(meta.member_names.size()) +
                               " members, expected " + std::to_string(shape.members.size()));
        root->used = true;
        out.clear();
        for (std::size_t i = 0; i < shape.members.size(); ++i)
        {
            const NrbfMember& m = shape.members[i];
            const std::string where = meta.name + "." + meta.member_names[i];
            if (meta.member_names[i] != m.name)
                return fail_at(root->offset, "member " + std::to_string(i) + " is \"" +
                                                 meta.member_names[i] + "\", expected \"" +
                                                 std::string(m.name) + "\"");
            if (!m.is_list)
            {
                // The type codes are checked before the value is used, since for a member that
                // holds an object `v` is an id or unset, not the number itself.
                if (meta.types[i] != Primitive || meta.primitives[i] != Int32Type)
                    return fail_at(root->offset, where + " is not an Int32");
                out.emplace_back(root->values[i].v);
                continue;
            }
            if (meta.types[i] != SystemClass || !is_int_list(meta.class_names[i]))
                return fail_at(root->offset, where + " is not a List<Int32>");
            std::vector<std::int32_t> list;
            if (!read_list(root->values[i], where, list))
                return false;
            out.emplace_back(std::move(list));
        }
        // Everything reachable from the root is marked by now. Two members may refer to the same
        // list or array, but an object that none refers to is an error.
        for (const auto& [id, obj] : objects_)
            if (!obj.used)
                return fail_at(obj.offset,
                               "object " + std::to_string(id) + " is not part of the record");
        return true;
    }

    std::string error;

private:
    // -- bytes
    bool fail(const std::string& what) { return fail_at(pos_, what); }
    // Keeps the first message only, as the innermost failure is the most exact one. It returns
    // false so that callers can fail and return in one statement.
    bool fail_at(std::size_t at, const std::string& what)
    {
        if (error.empty())
            error = "at byte " + std::to_string(at) + ": " + what;
        return false;
    }
    // Cannot wrap around, because pos_ is only moved after a check against this value. Keep that
    // order when adding a read.
    std::size_t left() const { return data_.size() - pos_; }
    bool u8(std::uint8_t& out)
    {
        if (left() < 1)
            return fail("truncated");
        out = static_cast<std::uint8_t>(data_[pos_++]);
        return true;
    }
    bool i32(std::int32_t& out)
    {
        if (left() < 4)
            return fail("truncated");
        std::uint32_t u = 0;
        // The inner cast to uint8_t matters where char is signed: a byte of 0xff would otherwise
        // widen to 0xffffffff and overwrite the higher bytes.
        for (int i = 0; i < 4; ++i)
            u |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(data_[pos_ + i])) << (8 * i);
        pos_ += 4;
        out = static_cast<std::int32_t>(u);
        return true;
    }
    // Reverses Writer::text: ac 02 gives 0x2c + (2 << 7) = 300.
    bool text(std::string& out)
    {
        std::uint32_t n = 0;
        for (int shift = 0;; shift += 7)
        {
            std::uint8_t b = 0;
            if (!u8(b))
                return false;
            // The fifth byte may add only three bits, which caps the length at 2^31 - 1. The mask
            // also covers the continuation bit, so the loop ends here at the latest and the shift
            // never goes past 28.
            if (shift == 28 && (b & 0xf8) != 0)
                return fail("string length out of range");
            n |= static_cast<std::uint32_t>(b & 0x7f) << shift;
            if (!(b & 0x80))
                break;
        }
        if (n > left())
            return fail("string of " + std::to_string(n) + " bytes runs past the end of the file");
        out.assign(data_.substr(pos_, n));
        pos_ += n;
        return true;
    }
    // Reads a count and checks it against the bytes left before the caller sizes a vector by it,
    // so a damaged count cannot ask for gigabytes. With four bytes each, a count of 1000 needs
    // 4000 bytes left. The product is taken in 64 bits, where it cannot overflow for the small
    // sizes passed in.
    bool count(std::int32_t& n, std::size_t min_bytes_each, const char* what)
    {
        if (!i32(n))
            return false;
        if (n < 0 || static_cast<std::uint64_t>(n) * min_bytes_each > left())
            return fail(std::string(what) + " " + std::to_string(n) +
                        " does not fit in the rest of the file");
        return true;
    }
    bool new_id(std::int32_t id, std::size_t at)
    {
        if (id == 0)
            return fail_at(at, "object id 0");
        // Claimed at once, so that an object written inside another cannot take its id.
        if (!claimed_.insert(id).second)
            return fail_at(at, "object id " + std::to_string(id) + " appears twice");
        return true;
    }

    // -- records
    bool library()
    {
        // The caller has already consumed the type byte, so the record starts one back.
        std::size_t at = pos_ - 1;
        std::int32_t id = 0;
        std::string name;
        if (!i32(id) || !text(name))
            return false;
        if (!libraries_.insert(id).second)
            return fail_at(at, "library id " + std::to_string(id) + " appears twice");
        return true;
    }

    // Reads the rest of a record whose type byte was taken at `at`, and reports the object's id
    // through `id`. Objects written in place come back here through members() and member_object(),
    // one level deeper each time; the depth limit is what bounds that recursion.
    bool object(std::uint8_t type, std::size_t at, int depth, std::int32_t& id)
    {
        if (depth > max_depth)
            return fail_at(at, "objects nested too deep");
        switch (type)
        {
        case ClassWithMembersAndTypes:
        case SystemClassWithMembersAndTypes:
            return class_with_types(type, at, depth, id);
        case ClassWithId:
            return class_with_id(at, depth, id);
        case ArraySinglePrimitive:
            return array(at, id);
        default:
            return fail_at(at, "unexpected record type " + std::to_string(type));
        }
    }

    // Reads a record that carries its own class description: id, class name, member names, type
    // codes, type details, then a library id unless it is a system class, and last the values.
    bool class_with_types(std::uint8_t type, std::size_t at, int depth, std::int32_t& id)
    {
        ClassMeta meta;
        std::int32_t n = 0;
        // A member needs at least two bytes: the length byte of its name and its type code.
        if (!i32(id) || !new_id(id, at) || !text(meta.name) || !count(n, 2, "member count"))
            return false;
        meta.member_names.resize(static_cast<std::size_t>(n));
        for (std::string& name : meta.member_names)
            if (!text(name))
                return false;
        meta.types.resize(meta.member_names.size());
        meta.primitives.assign(meta.member_names.size(), 0);
        meta.class_names.resize(meta.member_names.size());
        for (std::uint8_t& t : meta.types)
        {
            if (!u8(t))
                return false;
            if (t > PrimitiveArray)
                return fail("unknown member type " + std::to_string(t));
        }
        // A second pass, because the details come only after the last type code. Types other than
        // these four carry none.
        for (std::size_t i = 0; i < meta.types.size(); ++i)
        {
            std::uint8_t t = meta.types[i];
            if (t == Primitive || t == PrimitiveArray)
            {
                if (!u8(meta.primitives[i]))
                    return false;
            }
            else if (t == SystemClass || t == Class)
            {
                if (!text(meta.class_names[i]))
                    return false;
                std::int32_t lib = 0;
                if (t == Class && (!i32(lib) || !known_library(lib)))
                    return false;
            }
        }
        if (type == ClassWithMembersAndTypes)
        {
            std::int32_t lib = 0;
            if (!i32(lib) || !known_library(lib))
                return false;
        }
        // Stored before the values are read: members() looks the description up by id, and an
        // object nested in those values may already reuse it.
        metas_.emplace(id, std::move(meta));
        return members(id, id, at, depth);
    }

    // The short form: an id and the id of an earlier object whose class description applies. That
    // description must come before this record, unlike the target of a reference.
    bool class_with_id(std::size_t at, int depth, std::int32_t& id)
    {
        std::int32_t meta = 0;
        if (!i32(id) || !new_id(id, at) || !i32(meta))
            return false;
        if (!metas_.count(meta))
            return fail_at(at, "object " + std::to_string(id) + " uses the class of object " +
                                   std::to_string(meta) + ", which has not been described");
        return members(id, meta, at, depth);
    }

    bool known_library(std::int32_t lib)
    {
        return libraries_.count(lib) ? true : fail("unknown library id " + std::to_string(lib));
    }

    // The member values of object `id` described by class record `meta_id`.
    bool members(std::int32_t id, std::int32_t meta_id, std::size_t at, int depth)
    {
        // This reference stays valid while nested objects add their own descriptions, because
        // std::map does not move its elements on insert. A vector or a hash map with open
        // addressing would break it.
        const ClassMeta& meta = metas_.at(meta_id);
        // Each value takes at least one byte, a null record being the shortest. This bounds the
        // resize below, also when a short record reuses a large description.
        if (meta.types.size() > left())
            return fail("member values run past the end of the file");
        Obj obj;
        obj.offset = at;
        obj.meta = meta_id;
        obj.values.resize(meta.types.size());
        for (std::size_t i = 0; i < meta.types.size(); ++i)
        {
            Value& v = obj.values[i];
            if (meta.types[i] == Primitive)
            {
                if (meta.primitives[i] != Int32Type)
                    return fail_at(at, meta.name + "." + meta.member_names[i] +
                                           " has primitive type " +
                                           std::to_string(meta.primitives[i]) + ", not Int32");
                v.kind = Value::Int;
                if (!i32(v.v))
                    return false;
                continue;
            }
            // Any other type code is followed by a whole record. Whether that object fits the
            // declared type is not checked here; resolve() and read_list() do that for the members
            // they read.
            if (!member_object(v, depth))
                return false;
        }
        // Added only when complete, so a nested object enters the table before the one that holds
        // it. The id is new, as new_id() has claimed it.
        objects_.emplace(id, std::move(obj));
        return true;
    }

    // A member that holds an object: a reference, null, or the object's record in place (after
    // any library records it needs).
    bool member_object(Value& v, int depth)
    {
        for (;;)
        {
            std::size_t at = pos_;
            std::uint8_t type = 0;
            if (!u8(type))
                return false;
            if (type == BinaryLibrary)
            {
                if (!library())
                    return false;
                continue;
            }
            if (type == MemberReference)
            {
                v.kind = Value::Ref;
                // The target need not exist yet; find() reports a missing one once the whole file
                // is read.
                return i32(v.v);
            }
            if (type == ObjectNull)
            {
                v.kind = Value::Null;
                return true;
            }
            v.kind = Value::Ref;
            // The object goes into the table under its own id, which lands in `v`, as if a
            // reference to it had stood here.
            return object(type, at, depth + 1, v.v);
        }
    }

    // The element type comes after the length, so the length is checked at four bytes per item
    // before the type is known; any type but Int32 then fails.
    bool array(std::size_t at, std::int32_t& id)
    {
        std::int32_t n = 0;
        std::uint8_t element = 0;
        if (!i32(id) || !new_id(id, at) || !count(n, 4, "array length") || !u8(element))
            return false;
        if (element != Int32Type)
            return fail_at(at, "array " + std::to_string(id) + " has element type " +
                                   std::to_string(element) + ", not Int32");
        Obj obj;
        obj.offset = at;
        obj.is_array = true;
        obj.items.resize(static_cast<std::size_t>(n));
        for (std::int32_t& item : obj.items)
            if (!i32(item))
                return false;
        objects_.emplace(id, std::move(obj));
        return true;
    }

    // -- shape checks
    static bool is_int_list(std::string_view name)
    {
        constexpr std::string_view prefix = "System.Collections.Generic.List`1[[System.Int32,";
        // Only the start and the closing brackets are compared, so the assembly details between
        // them may differ from file to file. The length test asks for at least one character there
        // and keeps the two parts from overlapping.
        return name.size() > prefix.size() + 2 && name.substr(0, prefix.size()) == prefix &&
               name.substr(name.size() - 2) == "]]";
    }

    // The pointer stays good while resolving, as nothing is added to the table then. `at` serves
    // only the message.
    Obj* find(std::int32_t id, std::size_t at)
    {
        auto it = objects_.find(id);
        if (it == objects_.end())
        {
            fail_at(at,
                    "reference to object " + std::to_string(id) + ", which the file does not hold");
            return nullptr;
        }
        return &it->second;
    }

    // Follows a list member to its list object and on to that object's array, and copies the used
    // part into `out`. Both objects are marked as used on the way.
    bool read_list(const Value& v, const std::string& where, std::vector<std::int32_t>& out)
    {
        if (v.kind == Value::Null)
            return fail_at(0, where + " is null");
        Obj* list = find(v.v, 0);
        if (!list)
            return false;
        if (list->is_array || !is_int_list(metas_.at(list->meta).name))
            return fail_at(list->offset, where + " refers to object " + std::to_string(v.v) +
                                             ", which is not a List<Int32>");
        const ClassMeta& meta = metas_.at(list->meta);
        list->used = true;
        // Empty until the member is met, so a second member of the same name falls through to the
        // error below. The order of the three does not matter.
        std::optional<std::int32_t> items_at, size;
        bool version = false;
        for (std::size_t i = 0; i < meta.member_names.size(); ++i)
        {
            const std::string& name = meta.member_names[i];
            bool int32 = meta.types[i] == Primitive && meta.primitives[i] == Int32Type;
            if (name == "_items" && meta.types[i] == PrimitiveArray &&
                meta.primitives[i] == Int32Type && !items_at)
                items_at = static_cast<std::int32_t>(i);
            else if (name == "_size" && int32 && !size)
                size = list->values[i].v;
            else if (name == "_version" && int32 && !version)
                version = true;
            else
                return fail_at(list->offset, where + ": list member \"" + name +
                                                 "\" is unexpected or of the wrong type");
        }
        if (!items_at || !size || !version)
            return fail_at(list->offset, where + ": the list lacks _items, _size or _version");
        const Value& items_ref = list->values[static_cast<std::size_t>(*items_at)];
        if (items_ref.kind == Value::Null)
            return fail_at(list->offset, where + "._items is null");
        Obj* items = find(items_ref.v, list->offset);
        if (!items)
            return false;
        if (!items->is_array)
            return fail_at(items->offset, where + "._items is not an Int32 array");
        items->used = true;
        // The array is the list's capacity and may be longer than the list: with four items and a
        // _size of 3, the first three are taken and the fourth is ignored. A _size of 5 there
        // fails.
        if (*size < 0 || static_cast<std::size_t>(*size) > items->items.size())
            return fail_at(list->offset, where + "._size " + std::to_string(*size) +
                                             " is outside its array of " +
                                             std::to_string(items->items.size()));
        out.assign(items->items.begin(), items->items.begin() + *size);
        return true;
    }

    std::string_view data_;
    std::size_t pos_ = 0;
    std::int32_t root_id_ = 0;
    std::set<std::int32_t> libraries_;
    // Ids whose record has begun, including objects still being read that are not in objects_ yet.
    std::set<std::int32_t> claimed_;
    std::map<std::int32_t, ClassMeta> metas_;
    std::map<std::int32_t, Obj> objects_;
};
} // namespace

// On failure `out` is left empty, even when some members had already been read, and `error` holds
// the first fault with its byte offset. On success `error` is not touched, so go by the return
// value.
bool nrbf_read(std::string_view bytes, const NrbfShape& shape, std::vector<NrbfValue>& out,
               std::string& error)
{
    out.clear();
    Reader reader(bytes);
    if (!reader.parse() || !reader.resolve(shape, out))
    {
        out.clear();
        error = reader.error;
        return false;
    }
    return true;
}
} // namespace platform
