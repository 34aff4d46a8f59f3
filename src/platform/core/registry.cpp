// Index: [SECTION] Types, [SECTION] Enumerations, [SECTION] Primitive codecs,
// [SECTION] References, lists and records, [SECTION] Rules, [SECTION] Values,
// [SECTION] Load context
#include "platform/core/registry.h"

#include "platform/core/format.h"
#include "platform/core/load_context.h"
#include "platform/core/object.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

namespace platform
{
// [SECTION] Types
namespace
{
// A function-local static is built on the first call, so a registration finds the list ready
// however early it runs.
std::vector<const TypeInfo*>& type_list()
{
    static std::vector<const TypeInfo*> list;
    return list;
}
} // namespace

// The index is the type's position in the list, so all_types()[info->index] leads back to the same
// type. Only the pointer is stored, so info has to outlive its use through the list.
void register_type(TypeInfo* info)
{
    GW_ASSERT(!find_type(info->name), "two component types registered under one name");
    info->index = type_list().size();
    type_list().push_back(info);
}
const std::vector<const TypeInfo*>& all_types()
{
    return type_list();
}

// A linear search by exact name, nullptr when there is none. register_type uses it to assert that
// a name is new.
const TypeInfo* find_type(std::string_view name)
{
    for (const TypeInfo* t : type_list())
        if (t->name == name)
            return t;
    return nullptr;
}

[[noreturn]] void unregistered_type(const char* name)
{
    std::fprintf(stderr,
                 "component type %s is not registered: its room's register_<room>_types() lacks "
                 "GW_REGISTER for it, or the world-builder does not call that registration\n",
                 name);
    std::abort();
}

namespace
{
std::vector<const RecordInfo*>& record_list()
{
    static std::vector<const RecordInfo*> list;
    return list;
}

} // namespace

// Stores the pointer without checking the name. If two records share a name, find_record returns
// the one registered first.
void register_record_info(const RecordInfo* info)
{
    record_list().push_back(info);
}

const RecordInfo* find_record(std::string_view name)
{
    for (const RecordInfo* r : record_list())
        if (r->name == name)
            return r;
    return nullptr;
}

[[noreturn]] void unregistered_record(const char* name)
{
    std::fprintf(stderr,
                 "record type %s is not registered: its room's register_<room>_types() lacks "
                 "GW_REGISTER for it\n",
                 name);
    std::abort();
}

const FieldInfo* RecordInfo::field(std::string_view n) const
{
    for (const FieldInfo& f : fields)
        if (f.name == n)
            return &f;
    return nullptr;
}

// Knows only the name, so among overloads it returns the first in ops. The two versions below
// narrow the choice by argument count or by the argument values.
const OpInfo* TypeInfo::op(std::string_view n) const
{
    for (const OpInfo& o : ops)
        if (o.name == n)
            return &o;
    return nullptr;
}

const OpInfo* TypeInfo::op(std::string_view n, int arity) const
{
    for (const OpInfo& o : ops)
        if (o.name == n && o.arity == arity)
            return &o;
    return nullptr;
}

// The first op whose fits() accepts the arguments wins, so the order of ops decides when several
// overloads would take the same values.
const OpInfo* TypeInfo::op(std::string_view n, std::span<const Value> args) const
{
    for (const OpInfo& o : ops)
        if (o.name == n && o.fits(args))
            return &o;
    return nullptr;
}

Component* construct_component(const TypeInfo& type)
{
    return type.construct();
}
// The destruct function is looked up through the component itself, so c must still be a
// constructed component here.
void destruct_component(Component* c)
{
    c->type().destruct(c);
}

// [SECTION] Enumerations
EnumInfo::EnumInfo(const char* type, const char* names) : type_name(type)
{
    // Parses the text of an enumerator list by the C++ counting rule: "A, B = 5, C" gives A 0, B 5
    // and C 6.
    std::string_view s(names);
    int next = 0;
    while (!s.empty())
    {
        size_t comma = s.find(',');
        std::string_view item = s.substr(0, comma);
        // Without a further comma the rest becomes empty, which ends the loop after this item.
        s = comma == std::string_view::npos ? std::string_view() : s.substr(comma + 1);
        auto trim = [](std::string_view v) {
            while (!v.empty() && (v.front() == ' ' || v.front() == '\n' || v.front() == '\t'))
                v.remove_prefix(1);
            while (!v.empty() && (v.back() == ' ' || v.back() == '\n' || v.back() == '\t'))
                v.remove_suffix(1);
            return v;
        };
        size_t eq = item.find('=');
        std::string_view name = trim(item.substr(0, eq));
        // atoi reads just a leading decimal number, so explicit values have to be plain decimal
        // literals, not expressions or other enumerators' names.
        if (eq != std::string_view::npos)
            next = std::atoi(std::string(trim(item.substr(eq + 1))).c_str());
        // An empty item, as between two commas, adds nothing and does not use up a number.
        if (!name.empty())
            values.emplace_back(std::string(name), next++);
    }
}

const char* EnumInfo::name_of(int v) const
{
    // When two names share a value, the one listed first is returned. nullptr means that no
    // enumerator has this value.
    for (const auto& [n, value] : values)
        if (value == v)
            return n.c_str();
    return nullptr;
}

// out is written only on success, so load_enum can pass the field itself and leave it unchanged on
// an unknown name.
bool EnumInfo::value_of(std::string_view name, int& out) const
{
    for (const auto& [n, value] : values)
        if (n == name)
        {
            out = value;
            return true;
        }
    return false;
}

// Takes an enumerator's name or its number. Every failure records an error and leaves v as it was.
bool load_enum(const Json& j, int& v, const EnumInfo& info, LoadContext& c)
{
    if (j.is_string())
    {
        if (info.value_of(j.get<std::string>(), v))
            return true;
        // The error lists all the valid names, so the data can be corrected from the message
        // alone.
        std::string names;
        for (const auto& [n, value] : info.values)
            names += (names.empty() ? "" : ", ") + n;
        c.error("unknown " + info.type_name + " \"" + j.get<std::string>() + "\" (one of " + names +
                ")");
        return false;
    }
    if (j.is_number_integer())
    {
        // Read wide first: a huge number must not wrap onto a valid one.
        const bool fits = j.is_number_unsigned()
                              ? j.get<unsigned long long>() <= INT32_MAX
                              : j.get<long long>() >= INT32_MIN && j.get<long long>() <= INT32_MAX;
        int i = fits ? j.get<int>() : 0;
        // The number must belong to a listed enumerator. With the values 0, 5 and 6, a 3 is
        // refused although it fits an int.
        if (fits && info.name_of(i))
        {
            v = i;
            return true;
        }
        c.error("no " + info.type_name + " has the number " + j.dump());
        return false;
    }
    c.error("wrong type: expected a " + info.type_name + " name");
    return false;
}

void dump_enum(int v, const EnumInfo& info, Json& out)
{
    // A value with no name is written as its number, so the dump still shows what the field holds.
    if (const char* n = info.name_of(v))
        out = n;
    else
        out = v;
}

// [SECTION] Primitive codecs
namespace
{
const char* json_kind(const Json& j)
{
    switch (j.type())
    {
    case Json::value_t::null:
        return "null";
    case Json::value_t::boolean:
        return "a boolean";
    case Json::value_t::string:
        return "a text";
    case Json::value_t::array:
        return "a list";
    case Json::value_t::object:
        return "an object";
    // Signed, unsigned and floating numbers are separate kinds in the Json library and share this
    // wording.
    default:
        return "a number";
    }
}

// Returns false so that a loader can report a mismatch and fail in one return statement.
bool wrong(LoadContext& c, const char* expected, const Json& j)
{
    c.error(std::string("wrong type: expected ") + expected + ", got " + json_kind(j));
    return false;
}

// Every float of a data file comes through here: infinity would poison every sum it joins.
bool number_to_float(const Json& j, float& out, LoadContext& c)
{
    if (json_to_float(j, out))
        return true;
    c.error("number " + j.dump() + " is beyond the range of a 32-bit float");
    return false;
}

// Accepts a list of exactly N numbers or an object with the keys x, y, z and w, of which the first
// N are read. N can be at most 4, the number of keys. A failure part of the way leaves the earlier
// components already written to out.
template <int N> bool load_floats(const Json& j, float* out, LoadContext& c, const char* what)
{
    if (j.is_array() && j.size() == N)
    {
        for (int i = 0; i < N; ++i)
        {
            if (!j[static_cast<size_t>(i)].is_number())
                return wrong(c, what, j);
            if (!number_to_float(j[static_cast<size_t>(i)], out[i], c))
                return false;
        }
        return true;
    }
    if (j.is_object())
    {
        static const char* keys[] = {"x", "y", "z", "w"};
        for (int i = 0; i < N; ++i)
        {
            // An absent key counts as 0: {"y": 2} read as a vec3 gives 0, 2, 0. Other keys in the
            // object are ignored.
            auto it = j.find(keys[i]);
            if (it == j.end())
                out[i] = 0;
            else if (!it->is_number())
                return wrong(c, what, j);
            else if (!number_to_float(*it, out[i], c))
                return false;
        }
        return true;
    }
    return wrong(c, what, j);
}

int hex_digit(char ch)
{
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    // -1 marks a character that is no hex digit; the colour loader tests for it before it uses the
    // result.
    return -1;
}
} // namespace

bool json_to_float(const Json& j, float& out)
{
    if (!j.is_number())
        return false;
    // The range is tested as a double, because converting a double beyond the float range is
    // undefined. 1e39 is refused, while 1e-50 passes and becomes 0. out is written only on
    // success.
    const double d = j.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(FLT_MAX))
        return false;
    out = static_cast<float>(d);
    return true;
}

bool FieldCodec<bool>::load(const Json& j, bool& v, LoadContext& c)
{
    // Strictly true or false: the numbers 0 and 1 are refused.
    if (!j.is_boolean())
        return wrong(c, "a boolean", j);
    v = j.get<bool>();
    return true;
}
void FieldCodec<bool>::dump(const bool& v, Json& out)
{
    out = v;
}

bool FieldCodec<int>::load(const Json& j, int& v, LoadContext& c)
{
    if (j.is_number_integer())
    {
        // An unsigned number above INT64_MAX read as long long would wrap to a negative one.
        if (j.is_number_unsigned() && j.get<unsigned long long>() > INT32_MAX)
        {
            c.error("number " + j.dump() + " does not fit a 32-bit integer");
            return false;
        }
        // Unsigned numbers above INT32_MAX have already been turned away, so this read cannot
        // wrap.
        long long x = j.get<long long>();
        if (x < INT32_MIN || x > INT32_MAX)
        {
            c.error("number " + std::to_string(x) + " does not fit a 32-bit integer");
            return false;
        }
        v = static_cast<int>(x);
        return true;
    }
    if (j.is_number_float())
    {
        double d = j.get<double>();
        // A whole number written with a fraction or exponent is accepted, so 3.0 loads as 3 while
        // 2.5 falls through to the type error. The bound keeps the cast within the range of int.
        if (d == std::floor(d) && std::fabs(d) < 2147483647.0)
        {
            v = static_cast<int>(d);
            return true;
        }
    }
    return wrong(c, "an integer", j);
}
void FieldCodec<int>::dump(const int& v, Json& out)
{
    out = v;
}

bool FieldCodec<float>::load(const Json& j, float& v, LoadContext& c)
{
    if (!j.is_number())
        return wrong(c, "a number", j);
    return number_to_float(j, v, c);
}
void FieldCodec<float>::dump(const float& v, Json& out)
{
    out = v;
}

bool FieldCodec<std::string>::load(const Json& j, std::string& v, LoadContext& c)
{
    if (!j.is_string())
        return wrong(c, "a text", j);
    v = j.get<std::string>();
    return true;
}
void FieldCodec<std::string>::dump(const std::string& v, Json& out)
{
    out = v;
}

bool FieldCodec<DefaultedText>::load(const Json& j, DefaultedText& v, LoadContext& c)
{
    if (!j.is_string())
        return wrong(c, "a text", j);
    v.assign(j.get_ref<const std::string&>());
    return true;
}
void FieldCodec<DefaultedText>::dump(const DefaultedText& v, Json& out)
{
    out = v.view();
}

bool FieldCodec<vec2>::load(const Json& j, vec2& v, LoadContext& c)
{
    // load_floats writes consecutive floats from v.x on, relying on glm keeping the components
    // next to each other. The vec3 and vec4 codecs do the same.
    return load_floats<2>(j, &v.x, c, "[x, y]");
}
void FieldCodec<vec2>::dump(const vec2& v, Json& out)
{
    out = Json::array({v.x, v.y});
}

bool FieldCodec<vec3>::load(const Json& j, vec3& v, LoadContext& c)
{
    return load_floats<3>(j, &v.x, c, "[x, y, z]");
}
void FieldCodec<vec3>::dump(const vec3& v, Json& out)
{
    out = Json::array({v.x, v.y, v.z});
}

bool FieldCodec<vec4>::load(const Json& j, vec4& v, LoadContext& c)
{
    return load_floats<4>(j, &v.x, c, "[x, y, z, w]");
}
void FieldCodec<vec4>::dump(const vec4& v, Json& out)
{
    out = Json::array({v.x, v.y, v.z, v.w});
}

// Rotations are written as Euler angles in degrees.
bool FieldCodec<quat>::load(const Json& j, quat& v, LoadContext& c)
{
    // The angles go into a local first, so v changes only once all three have loaded.
    vec3 e;
    if (!load_floats<3>(j, &e.x, c, "Euler angles [x, y, z]"))
        return false;
    v = euler(e);
    return true;
}
void FieldCodec<quat>::dump(const quat& v, Json& out)
{
    // euler_angles gives angles in [0, 360), so a yaw loaded as -90 is written as about 270. The
    // rotation is the same though the number differs.
    vec3 e = euler_angles(v);
    out = Json::array({e.x, e.y, e.z});
}

bool FieldCodec<Color>::load(const Json& j, Color& v, LoadContext& c)
{
    if (j.is_string())
    {
        std::string s = j.get<std::string>();
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#')
        {
            // Alpha starts at 1 and keeps that value when the text has only six digits.
            float ch[4] = {1, 1, 1, 1};
            bool ok = true;
            // i steps over pairs of digits behind the '#'. "#ff8000" gives 255/255 = 1, 128/255 =
            // about 0.502 and 0.
            for (size_t i = 0; i + 1 < s.size(); i += 2)
            {
                int hi = hex_digit(s[i + 1]), lo = hex_digit(s[i + 2]);
                // A bad digit makes the channel below meaningless, but ok then keeps ch from being
                // used.
                ok = ok && hi >= 0 && lo >= 0;
                ch[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
            }
            if (ok)
            {
                v = Color{ch[0], ch[1], ch[2], ch[3]};
                return true;
            }
        }
        c.error("bad colour \"" + s + "\": expected #rrggbb or #rrggbbaa");
        return false;
    }
    if (j.is_array() && (j.size() == 3 || j.size() == 4))
    {
        // A list of three leaves alpha at 1. The components are not limited to 1, so brighter
        // values pass through unchanged.
        float ch[4] = {1, 1, 1, 1};
        for (size_t i = 0; i < j.size(); ++i)
        {
            if (!j[i].is_number())
                return wrong(c, "a colour [r, g, b, a]", j);
            if (!number_to_float(j[i], ch[i], c))
                return false;
        }
        v = Color{ch[0], ch[1], ch[2], ch[3]};
        return true;
    }
    return wrong(c, "a colour [r, g, b, a] or \"#rrggbb\"", j);
}
void FieldCodec<Color>::dump(const Color& v, Json& out)
{
    out = Json::array({v.r, v.g, v.b, v.a});
}

// [SECTION] References, lists and records
bool load_ref(const Json& j, RawRef& v, const RefKind& kind, LoadContext& c)
{
    // Cleared first, so null and a value of the wrong type both leave the reference at none.
    v = RawRef{};
    if (j.is_null())
        return true;
    if (!j.is_string())
        return wrong(c, "a reference (\"#id\", \"#id/Component\" or \"prefab:name\")", j);
    // Only the text is recorded here, together with the address of v. The field must therefore
    // stay where it is until the deferred references have been resolved.
    c.defer_ref(&v, j.get<std::string>(), kind);
    return true;
}

void dump_ref(const RawRef& v, bool is_object, Json& out)
{
    // A reference to something destroyed resolves to nullptr and is written as null, like one that
    // was never set.
    Handled* h = v.get();
    if (!h)
    {
        out = nullptr;
        return;
    }
    // A component reference dumps as its object's path: the field's type says which component.
    out = is_object ? static_cast<Object*>(h)->path() : static_cast<Component*>(h)->object().path();
}

// A result of 0 can mean an empty list or a wrong type, and ok tells them apart. It is written
// only on failure, so the caller sets it to true beforehand.
size_t json_array_size(const Json& j, LoadContext& c, bool& ok)
{
    if (!j.is_array())
    {
        ok = wrong(c, "a list", j);
        return 0;
    }
    return j.size();
}
const Json& json_at(const Json& j, size_t i)
{
    return j[i];
}
Json& json_make_array(Json& out, size_t n)
{
    // All n places are made at once, filled with null, so json_element can then hand out each one
    // without the array growing and moving its elements.
    out = Json::array();
    for (size_t i = 0; i < n; ++i)
        out.push_back(nullptr);
    return out;
}
Json& json_element(Json& array, size_t i)
{
    return array[i];
}

void push_index(LoadContext& c, size_t i)
{
    // Lengthens the path for the error messages: "doors" becomes "doors[2]" while that element
    // loads.
    c.field_path += "[" + std::to_string(i) + "]";
}
void pop_index(LoadContext& c)
{
    // Cuts at the last '[', so "rows[1][0]" goes back to "rows[1]". This needs whatever was
    // appended after the index to be gone already, which load_record ensures by restoring its
    // mark.
    size_t at = c.field_path.rfind('[');
    if (at != std::string::npos)
        c.field_path.resize(at);
}

bool load_record(const Json& j, void* self, const RecordInfo& info, LoadContext& c)
{
    if (!j.is_object())
        return wrong(c, ("a " + info.name + " record").c_str(), j);
    // The loop follows the keys in the data, not the fields of the record, so a field that is not
    // mentioned keeps its present value. A bad field does not stop the loop: each load runs before
    // ok is combined, so one pass collects the errors of all fields.
    bool ok = true;
    for (auto it = j.begin(); it != j.end(); ++it)
    {
        const FieldInfo* f = info.field(it.key());
        size_t mark = c.field_path.size();
        c.field_path += "." + it.key();
        if (!f)
        {
            c.error("unknown field \"" + it.key() + "\" of " + info.name);
            ok = false;
        }
        else
            ok = f->type->load(it.value(), f->address(self), c) && ok;
        // Restores the path on success and failure alike, since the next key is appended to the
        // same string.
        c.field_path.resize(mark);
    }
    return ok;
}

void dump_record(const void* self, const RecordInfo& info, Json& out)
{
    out = Json::object();
    // Writes every field, including those still at their defaults. address() takes a non-const
    // pointer, hence the cast.
    for (const FieldInfo& f : info.fields)
        f.type->dump(f.address(const_cast<void*>(self)), out[f.name]);
}

void remap_record(void* self, const RecordInfo& info, const Remap& r)
{
    // A field type without a remap function is skipped. Lists and nested records are reached
    // through the remap function of their own type.
    for (const FieldInfo& f : info.fields)
        if (f.type->remap)
            f.type->remap(f.address(self), r);
}

// [SECTION] Rules
namespace
{
void check_range(const FieldInfo& f, const FieldType& t, const void* v, const std::string& where,
                 std::vector<std::string>& faults)
{
    // The caller must have made sure that v is an int or a float, since anything that is not
    // is_int is read as a float.
    const float x =
        t.is_int ? static_cast<float>(*static_cast<const int*>(v)) : *static_cast<const float*>(v);
    const std::string shown =
        t.is_int ? std::to_string(*static_cast<const int*>(v)) : format_general(x);
    // Both limits are inclusive: with a minimum of 0, the value 0 passes. At most one fault is
    // added for each value.
    if (f.has_min && x < f.min)
        faults.push_back(where + ": value " + shown + " is below the minimum " +
                         format_general(f.min));
    else if (f.has_max && x > f.max)
        faults.push_back(where + ": value " + shown + " is above the maximum " +
                         format_general(f.max));
}

// Records inside a value, at any depth of lists.
void check_inside(const FieldType& t, void* v, const std::string& where,
                  std::vector<std::string>& faults, std::span<Object* const> file_roots)
{
    // Goes back into check_fields with the longer path, so a fault deep inside reads like
    // "rows[1][0].speed: ...".
    if (t.record)
    {
        if (const RecordInfo* r = t.record())
            check_fields(v, *r, where + ".", faults, file_roots);
        return;
    }
    if (!t.element || !t.at || !t.count)
        return;
    const FieldType& e = *t.element();
    // A list of plain values has no records inside, so its elements need no walk; check_fields
    // tests their ranges itself.
    if (!e.record && !e.element)
        return;
    const size_t n = t.count(v);
    for (size_t i = 0; i < n; ++i)
        check_inside(e, t.at(v, i), where + "[" + std::to_string(i) + "]", faults, file_roots);
}
} // namespace

// Checks a loaded record against the limits declared on its fields, then descends into nested
// records and at last runs the record's own rules. It appends to faults and changes nothing else
// there, so the results of several records can be gathered in one list.
void check_fields(const void* self, const RecordInfo& info, const std::string& path,
                  std::vector<std::string>& faults, std::span<Object* const> file_roots)
{
    void* s = const_cast<void*>(self);
    for (const FieldInfo& f : info.fields)
    {
        void* v = f.address(s);
        const FieldType& t = *f.type;
        const std::string where = path + f.name;
        // The requirement counts only for types that can tell whether they are set.
        if (f.required && t.is_set && !t.is_set(v))
            faults.push_back(where + ": missing reference or value (required)");
        if (f.min_count > 0 && t.count && t.count(v) < f.min_count)
            faults.push_back(where + ": needs at least " + std::to_string(f.min_count) +
                             " entries, has " + std::to_string(t.count(v)));
        if (f.has_min || f.has_max)
        {
            // On a list of numbers the limits apply to each element, and the fault names its
            // index.
            if (t.is_number)
                check_range(f, t, v, where, faults);
            else if (t.element && t.at && t.element()->is_number)
                for (size_t i = 0; i < t.count(v); ++i)
                    check_range(f, *t.element(), t.at(v, i), where + "[" + std::to_string(i) + "]",
                                faults);
        }
        if (!f.index_of.empty() && t.is_int)
        {
            // index_of names a list field of the same record that this integer points into.
            const FieldInfo* list = info.field(f.index_of);
            // An empty list is its own fault (or unused); the index matters once it has entries.
            if (list && list->type->count && list->type->count(list->address(s)) > 0)
            {
                const int i = *static_cast<const int*>(v);
                const size_t n = list->type->count(list->address(s));
                // With 3 entries the indexes 0 to 2 are good; 3 and -1 are reported.
                if (i < 0 || static_cast<size_t>(i) >= n)
                    faults.push_back(where + ": bad index " + std::to_string(i) + " into " +
                                     f.index_of + " (" + std::to_string(n) + " entries)");
            }
        }
        check_inside(t, v, where, faults, file_roots);
    }
    // The rules run even when the checks above found faults, so a rule cannot assume that required
    // references are set or that indexes are in range.
    RuleFaults found;
    found.file_roots = file_roots;
    for (const auto& rule : info.rules)
        rule(self, found);
    for (auto& [field, message] : found.items)
        faults.push_back(path + field + ": " + message);
}

bool read_settings_file(const std::string& path, Json& project, std::string& error)
{
    // A file that cannot be opened is no error: project stays null, and load_settings_record then
    // finds no key and keeps the defaults.
    project = nullptr;
    std::ifstream in(path);
    if (!in)
        return true;
    try
    {
        // The arguments are no callback, exceptions on, and comments allowed in the file.
        project = Json::parse(in, nullptr, true, true);
    }
    catch (const Json::exception& e)
    {
        error = path + ": " + e.what();
        return false;
    }
    return true;
}

bool load_settings_record(const Json& project, const char* key, void* self, const RecordInfo& info,
                          const std::string& file, std::string& error)
{
    // Without the key, self keeps the values it came with and the call succeeds.
    if (!project.is_object() || !project.contains(key))
        return true;
    LoadContext c;
    c.file = file;
    // With this path, loading errors start with the file and the key, in the same form as the
    // prefix given to check_fields below.
    c.field_path = key;
    std::vector<std::string> faults;
    // The limits are checked only after a clean load, so a value that failed to load is not
    // reported a second time. self may already be partly overwritten when this fails.
    if (load_record(project[key], self, info, c) && !c.failed())
        check_fields(self, info, file + ": " + key + ".", faults);
    else
        faults = c.errors();
    if (faults.empty())
        return true;
    // Joins all the faults into one line with "; " between them. On success error is left alone.
    error.clear();
    for (const std::string& e : faults)
        error += (error.empty() ? "" : "; ") + e;
    return false;
}

// [SECTION] Values
std::string describe(const Value& v)
{
    struct
    {
        std::string operator()(std::monostate) const { return "nothing"; }
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(int i) const { return std::to_string(i); }
        // std::to_string prints six decimals, so 0.5 appears as 0.500000.
        std::string operator()(float f) const { return std::to_string(f); }
        std::string operator()(const std::string& s) const { return "\"" + s + "\""; }
        std::string operator()(const vec3& v) const
        {
            return "[" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " +
                   std::to_string(v.z) + "]";
        }
        std::string operator()(const RefValue& r) const
        {
            // Reuses dump_ref to get the path of the target. A null result, from an unset or
            // destroyed target, reads "none".
            Json path;
            dump_ref(r.ref, r.is_object, path);
            return path.is_string() ? path.get<std::string>() : "none";
        }
    } visitor;
    return std::visit(visitor, v);
}

bool value_from_json(const Json& j, Value& out)
{
    // Integers are tested before numbers in general, because is_number() is true for them too: 3
    // becomes an int and 3.0 a float. Lists and objects are refused and leave out unchanged.
    if (j.is_boolean())
        out = j.get<bool>();
    else if (j.is_number_integer())
        out = j.get<int>();
    else if (j.is_number())
        out = j.get<float>();
    else if (j.is_string())
        out = j.get<std::string>();
    else if (j.is_null())
        out = std::monostate{};
    else
        return false;
    return true;
}

bool value_to(const Value& v, bool& out)
{
    // An int counts as true unless it is 0. Floats and texts are refused.
    if (const bool* b = std::get_if<bool>(&v))
        out = *b;
    else if (const int* i = std::get_if<int>(&v))
        out = *i != 0;
    else
        return false;
    return true;
}

bool value_to(const Value& v, int& out)
{
    // A bool becomes 1 or 0, but a float is refused rather than silently rounded.
    if (const int* i = std::get_if<int>(&v))
        out = *i;
    else if (const bool* b = std::get_if<bool>(&v))
        out = *b ? 1 : 0;
    else
        return false;
    return true;
}

bool value_to(const Value& v, float& out)
{
    // An int widens to a float; a bool does not convert here.
    if (const float* f = std::get_if<float>(&v))
        out = *f;
    else if (const int* i = std::get_if<int>(&v))
        out = static_cast<float>(*i);
    else
        return false;
    return true;
}

bool value_to(const Value& v, vec3& out)
{
    // "Nothing" converts to the zero vector. Unlike the number and text versions, this one also
    // resets out when it fails.
    out = vec3(0);
    if (const vec3* p = std::get_if<vec3>(&v))
        out = *p;
    return std::holds_alternative<std::monostate>(v) || std::holds_alternative<vec3>(v);
}

bool ref_from_value(const Value& v, RawRef& out, const RefKind& kind)
{
    out = {};
    if (std::holds_alternative<std::monostate>(v))
        return true;
    const RefValue* r = std::get_if<RefValue>(&v);
    // The kind is compared before the target is looked up, so an object passed where a component
    // is wanted fails even if it has been destroyed.
    if (!r || r->is_object != kind.wants_object)
        return false;
    Handled* h = r->ref.get();
    if (!h)
        return true; // gone: passes none, as a missing reference does
    // accepts() is asked only about a target that still exists.
    if (!kind.accepts(h))
        return false;
    out = r->ref;
    return true;
}

bool value_to(const Value& v, std::string& out)
{
    // Only a text converts; numbers are not turned into text.
    if (const std::string* s = std::get_if<std::string>(&v))
    {
        out = *s;
        return true;
    }
    return false;
}

// [SECTION] Load context
void LoadContext::error(std::string_view message)
{
    // The current place is put in front now, as the paths change while loading goes on.
    errors_.push_back(where() + std::string(message));
}

void LoadContext::add_errors(const std::vector<std::string>& more)
{
    // Taken over as they stand, without adding this context's place.
    errors_.insert(errors_.end(), more.begin(), more.end());
}

std::string LoadContext::where() const
{
    // Empty parts are left out. File "a.json", object path "/Door" and field path "speed" give
    // "a.json: /Door: speed: ".
    std::string w = file + ": ";
    if (!object_path.empty())
        w += object_path + ": ";
    if (!field_path.empty())
        w += field_path + ": ";
    return w;
}

void LoadContext::defer_ref(RawRef* slot, std::string text, const RefKind& kind)
{
    // where() is stored as text so that a later error still names this field. kind is kept by
    // address and must outlive the deferred list.
    deferred.push_back(DeferredRef{slot, std::move(text), &kind, where(), scope});
}
} // namespace platform
