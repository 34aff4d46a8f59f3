// The field registry: every component and record type declares its fields and operations once
// (GW_COMPONENT / GW_RECORD with GW_FIELD and GW_OP). That one list drives loading from data,
// copying with reference remapping, validation, the debug dump and calls by name.
#pragma once

#include "platform/core/assert.h"
#include "platform/core/color.h"
#include "platform/core/component.h"
#include "platform/core/defaulted_text.h"
#include "platform/core/list_alloc.h"
#include "platform/core/math.h"
#include "platform/core/pool.h"
#include "platform/core/ref.h"
#include "platform/core/spares.h"
#include "platform/core/state_hash.h"

#include <functional>
#include <memory>
#include <new>
#include <nlohmann/json_fwd.hpp>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <variant>
#include <vector>

namespace platform
{
using Json = nlohmann::json;
class Object;
class LoadContext;

// [SECTION] Values passed to operations called by name (data bindings, scripts, delayed calls)
// A reference argument: an object, or a component, that the caller has looked up.
struct RefValue
{
    RawRef ref;
    bool is_object = false;
    bool operator==(const RefValue&) const = default;
};
// Vectors and references come only from input scripts, which see the parameter's type.
using Value = std::variant<std::monostate, bool, int, float, std::string, vec3, RefValue>;
std::string describe(const Value& v);
// A JSON boolean, integer, number, text or null as a Value; false for lists and objects.
bool value_from_json(const Json& j, Value& out);

// [SECTION] Remapping references of a copied tree
// Where a template's handle sits in its copy plan (see World): plan 0 is none.
struct CopySlot
{
    uint32_t plan = 0;
    uint32_t slot = 0;
};
// Maps a handle of the source tree to the copy's counterpart; unmapped handles stay as they are.
struct Remap
{
    const std::vector<CopySlot>* slots = nullptr; // by source handle index
    uint32_t plan = 0;                            // the plan being copied
    const RawRef* sources = nullptr;              // by slot: the source's handle
    const RawRef* copies = nullptr;               // by slot: the copy's handle
    RawRef operator()(RawRef r) const
    {
        if (!slots || r.index >= slots->size())
            return r;
        const CopySlot s = (*slots)[r.index];
        return s.plan == plan && sources[s.slot].generation == r.generation ? copies[s.slot] : r;
    }
};

// [SECTION] Enumerations with names
struct EnumInfo
{
    std::string type_name;
    std::vector<std::pair<std::string, int>> values;
    EnumInfo(const char* type, const char* names); // "A, B = 3, C"
    const char* name_of(int v) const;
    bool value_of(std::string_view name, int& out) const;
};

#define GW_ENUM(Name, ...)                                                                         \
    enum class Name                                                                                \
    {                                                                                              \
        __VA_ARGS__                                                                                \
    };                                                                                             \
    friend inline const ::platform::EnumInfo& gw_enum_info(Name*)                                  \
    {                                                                                              \
        static const ::platform::EnumInfo info(#Name, #__VA_ARGS__);                               \
        return info;                                                                               \
    }

#define GW_ENUM_NS(Name, ...)                                                                      \
    enum class Name                                                                                \
    {                                                                                              \
        __VA_ARGS__                                                                                \
    };                                                                                             \
    inline const ::platform::EnumInfo& gw_enum_info(Name*)                                         \
    {                                                                                              \
        static const ::platform::EnumInfo info(#Name, #__VA_ARGS__);                               \
        return info;                                                                               \
    }

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E* e)
{
    {
        gw_enum_info(e)
        } -> std::same_as<const EnumInfo&>;
};
template <NamedEnum E> const EnumInfo& enum_info()
{
    return gw_enum_info(static_cast<E*>(nullptr));
}

// [SECTION] Value codecs
// A codec loads a value from JSON (reporting faults through the context), dumps it, and, for
// types holding references, remaps them after a copy. Engine rooms add codecs for their own
// value types by specialising FieldCodec.
template <class T, class Enable = void> struct FieldCodec;
template <class T> struct RecordSlot;
struct RecordInfo;
template <class T> const RecordInfo& record_of(); // stops the process if T is not registered

// Spare values of one field type, kept for their heap storage: a destroyed copy's lists and
// texts go to the next copy's same field, which its template's values then fill in place.
struct FieldSpares
{
    virtual ~FieldSpares() = default;
    virtual void give(void* value) = 0; // moves the value's storage in
    virtual bool take(void* value) = 0; // moves a spare into value; false when there is none
};

struct FieldType
{
    std::string name;
    bool (*load)(const Json&, void* value, LoadContext&) = nullptr;
    void (*dump)(const void* value, Json& out) = nullptr;
    void (*assign)(void* dst, const void* src) = nullptr;
    void (*remap)(void* value, const Remap&) = nullptr; // null: holds no references
    bool (*is_set)(const void* value) = nullptr;        // for required fields
    size_t (*count)(const void* value) = nullptr;       // lists: their length
    bool is_number = false;                             // int or float: min/max apply
    bool is_int = false;
    // For the rules that look inside: a list's elements (lists of bool have no addressable
    // elements and leave these null) and a record's fields.
    const FieldType* (*element)() = nullptr;
    void* (*at)(void* value, size_t i) = nullptr;
    const RecordInfo* (*record)() = nullptr;
    // Feeds the value to the state hash; `plain_size` > 0 when that is its bytes as they lie.
    void (*hash)(const void* value, StateHasher& h) = nullptr;
    size_t plain_size = 0;
    // Spares for values that keep storage on the heap; null for the others.
    std::unique_ptr<FieldSpares> (*make_spares)() = nullptr;
    // > 0 when a copy of the value is a copy of its bytes: copies move such fields in runs.
    size_t trivial_size = 0;
    bool plain_ref = false; // a Ref<T>, which is one RawRef as it lies
    // A shared pointer to something it may change: what it holds lives outside the field.
    bool shares_changing = false;
};

// Values hashed as their bytes: numbers, enumerations and the float vectors (no padding inside).
template <class T>
struct HashAsBytes : std::bool_constant<std::is_arithmetic_v<T> || std::is_enum_v<T> ||
                                        (std::is_trivially_copyable_v<T> &&
                                         std::has_unique_object_representations_v<T>)>
{
};
template <> struct HashAsBytes<vec2> : std::true_type
{
};
template <> struct HashAsBytes<vec3> : std::true_type
{
};
template <> struct HashAsBytes<vec4> : std::true_type
{
};
template <> struct HashAsBytes<quat> : std::true_type
{
};
template <> struct HashAsBytes<Color> : std::true_type
{
};
// For value types without a hash of their own: the hash of what the registry dumps.
void hash_dumped(const FieldType& type, const void* value, StateHasher& h);
// Lists of records: `count` of them `stride` bytes apart, each hashed as hash_record does.
void hash_records(const void* first, size_t count, size_t stride, const RecordInfo& info,
                  StateHasher& h);
template <class T>
concept codec_hashes = requires(const T& v, StateHasher& h)
{
    FieldCodec<T>::hash(v, h);
};
// A codec's own hash wins: a reference's bytes are handle numbers, which differ between runs.
template <class T> constexpr bool hashed_plain = !codec_hashes<T> && HashAsBytes<T>::value;

template <class T> struct is_list : std::false_type
{
};
template <class E, class A> struct is_list<std::vector<E, A>> : std::true_type
{
    using element = E;
};

template <class T> struct has_remap
{
    static constexpr bool value = requires(T & v, const Remap& r) { FieldCodec<T>::remap(v, r); };
};

template <class T> struct is_shared : std::false_type
{
};
template <class T> struct is_shared<std::shared_ptr<T>> : std::true_type
{
};

template <class T> struct is_pooled_list : std::false_type
{
};
template <class E> struct is_pooled_list<PooledList<E>> : std::true_type
{
};

// Heap storage worth keeping: texts, lists and the values made of them. A shared pointer holds
// none of its own, and a pooled list's storage goes back to the shared pools by itself.
template <class T>
constexpr bool keeps_storage =
    !std::is_trivially_copyable_v<T> && !is_shared<T>::value && !is_pooled_list<T>::value &&
    std::is_move_assignable_v<T> && std::is_default_constructible_v<T>;

template <class T> struct FieldSparesOf final : FieldSpares
{
    // Made with a type's first copy: its room is taken then, not when a copy goes mid-run.
    FieldSparesOf() { values.reserve(kMaxSpares); }
    std::vector<T> values;
    void give(void* value) override
    {
        T& v = *static_cast<T*>(value);
        if constexpr (is_list<T>::value)
        {
            if (v.capacity() == 0)
                return;
            // Elements without storage of their own go; kept ones keep theirs for the copy.
            using E = typename is_list<T>::element;
            if constexpr (!keeps_storage<E>)
                v.clear();
        }
        if (values.size() < kMaxSpares)
            values.push_back(std::move(v));
    }
    bool take(void* value) override
    {
        if (values.empty())
            return false;
        *static_cast<T*>(value) = std::move(values.back());
        values.pop_back();
        return true;
    }
};

// Values only loading writes, their hash kept (see fixed.h).
template <class T> class Fixed;
template <class T> struct is_fixed : std::false_type
{
};
template <class T> struct is_fixed<Fixed<T>> : std::true_type
{
    using value_type = T;
};

template <class T> struct is_plain_ref : std::false_type
{
};
template <class T> struct is_plain_ref<Ref<T>> : std::true_type
{
    static_assert(sizeof(Ref<T>) == sizeof(RawRef), "a Ref is its RawRef");
};

template <class T> const FieldType& field_type()
{
    static const FieldType t = [] {
        FieldType f;
        f.name = FieldCodec<T>::name();
        f.load = [](const Json& j, void* v, LoadContext& c) {
            return FieldCodec<T>::load(j, *static_cast<T*>(v), c);
        };
        f.dump = [](const void* v, Json& out) {
            FieldCodec<T>::dump(*static_cast<const T*>(v), out);
        };
        f.assign = [](void* d, const void* s) { *static_cast<T*>(d) = *static_cast<const T*>(s); };
        if constexpr (has_remap<T>::value)
            f.remap = [](void* v, const Remap& r) { FieldCodec<T>::remap(*static_cast<T*>(v), r); };
        if constexpr (requires(const T& v) { FieldCodec<T>::is_set(v); })
            f.is_set = [](const void* v) {
                return FieldCodec<T>::is_set(*static_cast<const T*>(v));
            };
        if constexpr (requires(const T& v) {
                          v.size();
                          v.begin();
                      } &&
                      !std::is_same_v<T, std::string>)
            f.count = [](const void* v) { return static_cast<const T*>(v)->size(); };
        f.is_number = std::is_same_v<T, int> || std::is_same_v<T, float>;
        f.is_int = std::is_same_v<T, int>;
        if constexpr (is_list<T>::value)
        {
            using E = typename is_list<T>::element;
            if constexpr (!std::is_same_v<E, bool>)
            {
                f.element = [] { return &field_type<E>(); };
                f.at = [](void* v, size_t i) -> void* { return &(*static_cast<T*>(v))[i]; };
            }
        }
        else if constexpr (is_fixed<T>::value)
        {
            // The load checks look at a fixed list's elements as they would at the list's.
            using V = typename is_fixed<T>::value_type;
            f.element = field_type<V>().element;
            if (field_type<V>().at)
                f.at = [](void* v, size_t i) {
                    return field_type<V>().at(FieldCodec<T>::checked(*static_cast<T*>(v)), i);
                };
        }
        if constexpr (requires { typename T::gw_record_tag; })
            f.record = []() -> const RecordInfo* { return &record_of<T>(); };
        if constexpr (hashed_plain<T>)
        {
            f.plain_size = sizeof(T);
            f.hash = [](const void* v, StateHasher& h) { h.bytes(v, sizeof(T)); };
        }
        else if constexpr (codec_hashes<T>)
            f.hash = [](const void* v, StateHasher& h) {
                FieldCodec<T>::hash(*static_cast<const T*>(v), h);
            };
        else
            f.hash = [](const void* v, StateHasher& h) { hash_dumped(field_type<T>(), v, h); };
        if constexpr (keeps_storage<T>)
            f.make_spares = []() -> std::unique_ptr<FieldSpares> {
                return std::make_unique<FieldSparesOf<T>>();
            };
        if constexpr (std::is_trivially_copyable_v<T>)
            f.trivial_size = sizeof(T);
        f.plain_ref = is_plain_ref<T>::value;
        if constexpr (is_shared<T>::value)
            f.shares_changing = !std::is_const_v<typename T::element_type>;
        return f;
    }();
    return t;
}

#define GW_PRIMITIVE_CODEC(T, label)                                                               \
    template <> struct FieldCodec<T>                                                               \
    {                                                                                              \
        static std::string name() { return label; }                                                \
        static bool load(const Json& j, T& v, LoadContext& c);                                     \
        static void dump(const T& v, Json& out);                                                   \
    }
GW_PRIMITIVE_CODEC(bool, "bool");
GW_PRIMITIVE_CODEC(int, "int");
GW_PRIMITIVE_CODEC(float, "float");
GW_PRIMITIVE_CODEC(vec2, "vec2");
GW_PRIMITIVE_CODEC(vec3, "vec3");
GW_PRIMITIVE_CODEC(vec4, "vec4");
GW_PRIMITIVE_CODEC(quat, "rotation");
GW_PRIMITIVE_CODEC(Color, "color");
#undef GW_PRIMITIVE_CODEC

// A JSON number as a 32-bit float; false for anything else and for numbers a float cannot hold
// (which a blind conversion would turn into infinity, or undefined behaviour).
bool json_to_float(const Json& j, float& out);

template <> struct FieldCodec<std::string>
{
    static std::string name() { return "text"; }
    static bool load(const Json& j, std::string& v, LoadContext& c);
    static void dump(const std::string& v, Json& out);
    static bool is_set(const std::string& v) { return !v.empty(); }
    static void hash(const std::string& v, StateHasher& h) { h.text(v); }
};

template <> struct FieldCodec<DefaultedText>
{
    static std::string name() { return "text"; }
    static bool load(const Json& j, DefaultedText& v, LoadContext& c);
    static void dump(const DefaultedText& v, Json& out);
    static bool is_set(const DefaultedText& v) { return !v.empty(); }
    static void hash(const DefaultedText& v, StateHasher& h) { h.text(v.view()); }
};

// Enumerations: by name ("Pistol") or by number.
bool load_enum(const Json& j, int& v, const EnumInfo& info, LoadContext& c);
void dump_enum(int v, const EnumInfo& info, Json& out);
template <NamedEnum E> struct FieldCodec<E, void>
{
    static std::string name() { return enum_info<E>().type_name; }
    static bool load(const Json& j, E& v, LoadContext& c)
    {
        int i = 0;
        if (!load_enum(j, i, enum_info<E>(), c))
            return false;
        v = static_cast<E>(i);
        return true;
    }
    static void dump(const E& v, Json& out) { dump_enum(static_cast<int>(v), enum_info<E>(), out); }
};

// References: "#id", "#id/Component", "prefab:name", "prefab:name/Component" or null.
struct RefKind
{
    const char* label;
    bool wants_object;
    bool (*accepts)(Handled*); // the target's dynamic type fits
};
bool load_ref(const Json& j, RawRef& v, const RefKind& kind, LoadContext& c);
void dump_ref(const RawRef& v, bool is_object, Json& out);
template <class T> const RefKind& ref_kind()
{
    static const RefKind k = [] {
        if constexpr (std::is_same_v<T, Object>)
            return RefKind{"object", true, [](Handled*) { return true; }};
        else
            return RefKind{"component", false, [](Handled* h) {
                               return dynamic_cast<T*>(static_cast<Component*>(h)) != nullptr;
                           }};
    }();
    return k;
}
template <class T> struct FieldCodec<Ref<T>>
{
    static std::string name() { return std::is_same_v<T, Object> ? "object" : "component"; }
    static bool load(const Json& j, Ref<T>& v, LoadContext& c)
    {
        return load_ref(j, v.raw(), ref_kind<T>(), c);
    }
    static void dump(const Ref<T>& v, Json& out)
    {
        dump_ref(v.raw(), std::is_same_v<T, Object>, out);
    }
    static void remap(Ref<T>& v, const Remap& r) { v.raw() = r(v.raw()); }
    static bool is_set(const Ref<T>& v) { return static_cast<bool>(v); }
    // Whether it still reaches its target: handle numbers depend on the process's history.
    static void hash(const Ref<T>& v, StateHasher& h) { h.value(v.raw().get() != nullptr); }
};

// Lists.
size_t json_array_size(const Json& j, LoadContext& c, bool& ok);
const Json& json_at(const Json& j, size_t i);
Json& json_make_array(Json& out, size_t n); // returns out, now an array of n nulls
Json& json_element(Json& array, size_t i);
void push_index(LoadContext& c, size_t i);
void pop_index(LoadContext& c);
template <class T, class A> struct FieldCodec<std::vector<T, A>>
{
    static std::string name() { return "list<" + FieldCodec<T>::name() + ">"; }
    static bool load(const Json& j, std::vector<T, A>& v, LoadContext& c)
    {
        bool ok = true;
        size_t n = json_array_size(j, c, ok);
        if (!ok)
            return false;
        v.resize(n);
        for (size_t i = 0; i < n; ++i)
        {
            push_index(c, i);
            if constexpr (std::is_same_v<T, bool>)
            {
                bool b = false;
                ok = FieldCodec<bool>::load(json_at(j, i), b, c) && ok;
                v[i] = b;
            }
            else
                ok = FieldCodec<T>::load(json_at(j, i), v[i], c) && ok;
            pop_index(c);
        }
        return ok;
    }
    static void dump(const std::vector<T, A>& v, Json& out)
    {
        json_make_array(out, v.size());
        for (size_t i = 0; i < v.size(); ++i)
        {
            if constexpr (std::is_same_v<T, bool>)
                FieldCodec<bool>::dump(static_cast<bool>(v[i]), json_element(out, i));
            else
                FieldCodec<T>::dump(v[i], json_element(out, i));
        }
    }
    static void remap(std::vector<T, A>& v, const Remap& r) requires(has_remap<T>::value)
    {
        for (T& e : v)
            FieldCodec<T>::remap(e, r);
    }
    static bool is_set(const std::vector<T, A>& v) { return !v.empty(); }
    static void hash(const std::vector<T, A>& v, StateHasher& h)
    {
        h.value(v.size());
        if constexpr (std::is_same_v<T, bool>)
            for (bool b : v)
                h.value(b);
        else if constexpr (hashed_plain<T>)
            h.bytes(v.data(), v.size() * sizeof(T));
        else if constexpr (requires { typename T::gw_record_tag; })
            hash_records(v.data(), v.size(), sizeof(T), record_of<T>(), h);
        else
            for (const T& e : v)
                field_type<T>().hash(&e, h);
    }
};

// [SECTION] Fields, operations and types
struct FieldInfo
{
    std::string name;
    const FieldType* type = nullptr;
    void* (*address)(void* self) = nullptr;
    bool required = false;
    bool has_min = false, has_max = false;
    float min = 0, max = 0; // on a list of numbers: the range of every element
    size_t min_count = 0;   // lists: the fewest entries the game's code relies on
    std::string index_of;   // an int field that must index this list field of the same owner
};

// Faults found by a rule that spans fields; `field` is the path below the record ("a[2].b").
// `file_roots` are the top objects of the scene or template file being loaded, for rules that
// look at other objects of the file; empty when a value is checked on its own.
struct RuleFaults
{
    std::span<Object* const> file_roots;
    std::vector<std::pair<std::string, std::string>> items;
    void add(std::string field, std::string message)
    {
        items.emplace_back(std::move(field), std::move(message));
    }
};

// What a parameter takes beyond booleans, numbers, texts and enumerations.
struct ParamInfo
{
    const RefKind* ref = nullptr; // a reference of this kind
    bool is_vec3 = false;
};

struct OpInfo
{
    std::string name;
    int arity = 0;
    std::vector<ParamInfo> params;
    // Converts the arguments and calls; on a mismatch returns false with `error` naming it.
    bool (*call)(Component& self, std::span<const Value> args, std::string& error) = nullptr;
    // Whether the arguments convert to the parameters, without calling.
    bool (*fits)(std::span<const Value> args) = nullptr;
    // Set for an operation that returns a value: calls, and dumps it as a field is dumped.
    bool (*call_returning)(Component& self, std::span<const Value> args, std::string& error,
                           Json& result) = nullptr;
};

struct RecordInfo
{
    std::string name;
    std::vector<FieldInfo> fields;
    // Rules across fields, checked after every field's own rules.
    std::vector<std::function<void(const void* self, RuleFaults&)>> rules;
    const FieldInfo* field(std::string_view n) const;
};

// Checks every declared rule of a record or component (required values, ranges, list lengths,
// indexes, rules across fields) and of the lists and records inside it, at any depth. Each
// fault is `path` + the field's path + ": " + what is wrong.
void check_fields(const void* self, const RecordInfo& info, const std::string& path,
                  std::vector<std::string>& faults, std::span<Object* const> file_roots = {});

struct TypeInfo : RecordInfo
{
    size_t size = 0;
    Component* (*construct)() = nullptr;
    void (*destruct)(Component*) = nullptr;
    void* (*self)(Component*) = nullptr; // the most derived object, for field addresses
    const BlockPool* pool = nullptr;     // where its components live
    std::vector<OpInfo> ops;
    std::vector<size_t> ref_fields;  // fields holding references, the only ones a copy remaps
    std::vector<size_t> kept_fields; // fields with heap storage, handed on from destroyed copies
    // State a type keeps outside its registered fields that the state hash must see (a body's
    // velocities); null for most types.
    void (*hash_state)(const Component& self, StateHasher& h) = nullptr;
    size_t index = 0;             // registration order: indexes per-type tables
    mutable uint32_t hooks = ~0u; // see HookBits
    // Several operations may share a name (overloads, registered in order). The first of that
    // name; the first of that name taking `arity` arguments; the first whose parameters fit.
    const OpInfo* op(std::string_view n) const;
    const OpInfo* op(std::string_view n, int arity) const;
    const OpInfo* op(std::string_view n, std::span<const Value> args) const;
};

const TypeInfo* find_type(std::string_view name);
const std::vector<const TypeInfo*>& all_types();
void register_type(TypeInfo* info);

// Handle to one field during registration, for its options.
class FieldOptions
{
public:
    explicit FieldOptions(FieldInfo& f) : f_(&f) {}
    FieldOptions& required()
    {
        f_->required = true;
        return *this;
    }
    FieldOptions& min(float v)
    {
        f_->has_min = true;
        f_->min = v;
        return *this;
    }
    FieldOptions& max(float v)
    {
        f_->has_max = true;
        f_->max = v;
        return *this;
    }
    FieldOptions& min_count(size_t n)
    {
        f_->min_count = n;
        return *this;
    }
    FieldOptions& index_of(std::string_view list_field)
    {
        f_->index_of = list_field;
        return *this;
    }

private:
    FieldInfo* f_;
};

// Argument conversion for operations called by name.
bool value_to(const Value& v, bool& out);
bool value_to(const Value& v, int& out);
bool value_to(const Value& v, float& out);
bool value_to(const Value& v, std::string& out);
template <NamedEnum E> bool value_to(const Value& v, E& out)
{
    int i = 0;
    if (const std::string* s = std::get_if<std::string>(&v))
    {
        if (!enum_info<E>().value_of(*s, i))
            return false;
    }
    else if (!value_to(v, i))
        return false;
    out = static_cast<E>(i);
    return true;
}
// Vectors and references have no spelling in data bindings: there "no value" gives the zero
// vector or the missing reference. Scripts pass them looked up.
bool value_to(const Value& v, vec3& out);
bool ref_from_value(const Value& v, RawRef& out, const RefKind& kind);
template <class T> bool value_to(const Value& v, Ref<T>& out)
{
    out.reset();
    return ref_from_value(v, out.raw(), ref_kind<T>());
}
template <class T>
requires requires
{
    typename T::gw_record_tag;
}
bool value_to(const Value&, T&)
{
    return false; // records have no spelling in scripts either
}

template <class T> using arg_value_t = std::remove_cvref_t<T>;

template <class T> struct is_ref : std::false_type
{
};
template <class T> struct is_ref<Ref<T>> : std::true_type
{
    using target = T;
};
// A type the registry can dump (what an operation returns is recorded that way).
template <class T>
concept has_codec = !std::is_void_v<T> && requires(const T& v, Json& out)
{
    FieldCodec<T>::dump(v, out);
};

template <class Owner> class RecordBuilder
{
public:
    using Self = Owner;
    explicit RecordBuilder(RecordInfo& info) : info_(&info) {}

    template <auto Member> FieldOptions field(const char* name)
    {
        using M = std::remove_cvref_t<decltype(std::declval<Owner&>().*Member)>;
        GW_ASSERT(!info_->field(name), "two fields of one type registered under one data key");
        FieldInfo f;
        f.name = name;
        f.type = &field_type<M>();
        f.address = [](void* self) -> void* { return &(static_cast<Owner*>(self)->*Member); };
        info_->fields.push_back(std::move(f));
        return FieldOptions(info_->fields.back());
    }

    // A rule for what one field's options cannot say (lengths that depend on each other, entries
    // of a list, another object of the same file): checked at load after the field checks, and
    // each fault refuses the file. The one load check there is: never a check in start().
    void rule(void (*check)(const Owner&, RuleFaults&))
    {
        info_->rules.push_back([check](const void* self, RuleFaults& faults) {
            check(*static_cast<const Owner*>(self), faults);
        });
    }
    // The same, as a member: Method is void (Owner::*)(RuleFaults&) const.
    template <auto Method> void rule()
    {
        info_->rules.push_back([](const void* self, RuleFaults& faults) {
            (static_cast<const Owner*>(self)->*Method)(faults);
        });
    }

protected:
    RecordInfo* info_;
};

template <class T> class TypeBuilder : public RecordBuilder<T>
{
public:
    explicit TypeBuilder(TypeInfo& info) : RecordBuilder<T>(info), type_(&info) {}

    template <auto Method> void op(const char* name) { add_op<Method>(name, Method); }
    // Method: void (T::*)(StateHasher&) const, adding state beyond the registered fields.
    template <auto Method> void state_hash()
    {
        type_->hash_state = [](const Component& self, StateHasher& h) {
            (static_cast<const T&>(self).*Method)(h);
        };
    }

private:
    template <auto Method, class R, class C, class... Args>
    void add_op(const char* name, R (C::*)(Args...) const)
    {
        add_op_impl<Method, R, C, Args...>(name);
    }
    template <auto Method, class R, class C, class... Args>
    void add_op(const char* name, R (C::*)(Args...))
    {
        add_op_impl<Method, R, C, Args...>(name);
    }
    template <auto Method, class R, class C, class... Args> void add_op_impl(const char* name)
    {
        OpInfo o;
        o.name = name;
        o.arity = sizeof...(Args);
        o.params = {param_info<arg_value_t<Args>>()...};
        o.call = [](Component& self, std::span<const Value> args, std::string& error) -> bool {
            return call_with<Method, R, C, Args...>(static_cast<C&>(static_cast<T&>(self)), args,
                                                    error, nullptr,
                                                    std::index_sequence_for<Args...>{});
        };
        o.fits = [](std::span<const Value> args) -> bool {
            return args_fit<Args...>(args, std::index_sequence_for<Args...>{});
        };
        if constexpr (has_codec<std::remove_cvref_t<R>>)
            o.call_returning = [](Component& self, std::span<const Value> args, std::string& error,
                                  Json& result) -> bool {
                return call_with<Method, R, C, Args...>(static_cast<C&>(static_cast<T&>(self)),
                                                        args, error, &result,
                                                        std::index_sequence_for<Args...>{});
            };
        type_->ops.push_back(std::move(o));
    }

    template <class A> static ParamInfo param_info()
    {
        ParamInfo p;
        if constexpr (is_ref<A>::value)
            p.ref = &ref_kind<typename is_ref<A>::target>();
        p.is_vec3 = std::is_same_v<A, vec3>;
        return p;
    }

    template <auto Method, class R, class C, class... Args, size_t... I>
    static bool call_with(C& self, std::span<const Value> args, std::string& error, Json* result,
                          std::index_sequence<I...>)
    {
        if (args.size() != sizeof...(Args))
        {
            error = "takes " + std::to_string(sizeof...(Args)) + " argument(s), got " +
                    std::to_string(args.size());
            return false;
        }
        std::tuple<arg_value_t<Args>...> converted;
        bool ok = true;
        ((ok = ok && convert_arg(args[I], std::get<I>(converted), I, error)), ...);
        if (!ok)
            return false;
        if constexpr (has_codec<std::remove_cvref_t<R>>)
        {
            if (result)
            {
                const std::remove_cvref_t<R> value = (self.*Method)(std::get<I>(converted)...);
                FieldCodec<std::remove_cvref_t<R>>::dump(value, *result);
                return true;
            }
        }
        (self.*Method)(std::get<I>(converted)...);
        return true;
    }

    template <class... Args, size_t... I>
    static bool args_fit(std::span<const Value> args, std::index_sequence<I...>)
    {
        if (args.size() != sizeof...(Args))
            return false;
        [[maybe_unused]] std::tuple<arg_value_t<Args>...> converted;
        return (value_to(args[I], std::get<I>(converted)) && ...);
    }

    template <class A> static bool convert_arg(const Value& v, A& out, size_t i, std::string& error)
    {
        if (value_to(v, out))
            return true;
        error = "argument " + std::to_string(i) + " (" + describe(v) + ") does not fit";
        return false;
    }

    TypeInfo* type_;
};

template <class T> struct TypeSlot
{
    static inline const TypeInfo* info = nullptr;
};
[[noreturn]] void unregistered_type(const char* name);
// Whether components of a registered type are T (or derived from it). Decided once per type by
// a dynamic_cast on its first component, then read from a table: look-ups of all components of
// a kind run every frame (renderers, lights, canvases).
template <class T> bool is_kind_of(const Component& c)
{
    if constexpr (std::is_same_v<T, Component>)
        return true; // every component, whatever its type
    else
    {
        static std::vector<signed char> verdict;
        size_t i = c.type().index;
        if (i >= verdict.size())
            verdict.resize(all_types().size() > i ? all_types().size() : i + 1, -1);
        if (verdict[i] < 0)
            verdict[i] = dynamic_cast<const T*>(&c) ? 1 : 0;
        return verdict[i] == 1;
    }
}

template <class T> const TypeInfo& type_of()
{
    if (!TypeSlot<T>::info)
        unregistered_type(typeid(T).name()); // a component class without GW_COMPONENT
    return *TypeSlot<T>::info;
}

// Components of one type come from a pool of their own, so steady copying and destroying does
// not reach the heap. Constant-initialised: the pool exists before any static initialiser runs
// and goes after everything that could still hold one of its components.
template <class T> struct ComponentPool
{
    static constinit inline BlockPool blocks{sizeof(T), alignof(T)};
};

// Registering a type twice is harmless: every world-builder calls its rooms' registrations, and
// one process (a test binary) builds many worlds.
template <class T> void register_component(const char* name, void (*body)(TypeBuilder<T>&))
{
    if (TypeSlot<T>::info)
        return;
    static TypeInfo info;
    info.name = name;
    info.size = sizeof(T);
    info.construct = []() -> Component* { return new (ComponentPool<T>::blocks.allocate()) T(); };
    info.destruct = [](Component* c) {
        T* t = static_cast<T*>(c);
        t->~T();
        ComponentPool<T>::blocks.release(t);
    };
    info.self = [](Component* c) -> void* { return static_cast<T*>(c); };
    info.pool = &ComponentPool<T>::blocks;
    TypeBuilder<T> b(info);
    body(b);
    for (size_t i = 0; i < info.fields.size(); ++i)
    {
        if (info.fields[i].type->remap)
            info.ref_fields.push_back(i);
        if (info.fields[i].type->make_spares)
            info.kept_fields.push_back(i);
    }
    TypeSlot<T>::info = &info;
    register_type(&info);
}

// Records (plain value types embedded in components) load as JSON objects by field name.
template <class T> struct RecordSlot
{
    static inline const RecordInfo* info = nullptr;
};
bool load_record(const Json& j, void* self, const RecordInfo& info, LoadContext& c);
void dump_record(const void* self, const RecordInfo& info, Json& out);
void remap_record(void* self, const RecordInfo& info, const Remap& r);
void register_record_info(const RecordInfo* info);
const RecordInfo* find_record(std::string_view name);
[[noreturn]] void unregistered_record(const char* name);
template <class T> const RecordInfo& record_of()
{
    if (!RecordSlot<T>::info)
        unregistered_record(typeid(T).name());
    return *RecordSlot<T>::info;
}
// A project settings file (JSON with comments) read whole; a missing file reads as no settings
// (null). False with the file and the parse fault in `error` when it is no JSON.
bool read_settings_file(const std::string& path, Json& project, std::string& error);
// A section of a project settings file (`key` of `project`) read into a record and checked
// against its declared rules. A missing section leaves `self` as it is; a bad one gives false with
// every fault in `error`, each naming `file` and the field, and `self` may be half written.
bool load_settings_record(const Json& project, const char* key, void* self, const RecordInfo& info,
                          const std::string& file, std::string& error);
template <class T>
bool load_settings_record(const Json& project, const char* key, T& out, const std::string& file,
                          std::string& error)
{
    T read = out;
    if (!load_settings_record(project, key, &read, record_of<T>(), file, error))
        return false;
    out = read;
    return true;
}
void hash_record(const void* self, const RecordInfo& info, StateHasher& h);
template <class T>
requires requires
{
    typename T::gw_record_tag;
}
struct FieldCodec<T>
{
    static std::string name() { return RecordSlot<T>::info ? RecordSlot<T>::info->name : "record"; }
    static bool load(const Json& j, T& v, LoadContext& c)
    {
        return load_record(j, &v, record_of<T>(), c);
    }
    static void dump(const T& v, Json& out) { dump_record(&v, record_of<T>(), out); }
    static void remap(T& v, const Remap& r) { remap_record(&v, record_of<T>(), r); }
    static void hash(const T& v, StateHasher& h) { hash_record(&v, record_of<T>(), h); }
};
template <class T> void register_record(const char* name, void (*body)(RecordBuilder<T>&))
{
    if (RecordSlot<T>::info)
        return;
    static RecordInfo info;
    info.name = name;
    RecordBuilder<T> b(info);
    body(b);
    RecordSlot<T>::info = &info;
    register_record_info(&info);
}

// Registered types may also be created by name, which loading and AddComponent use.
Component* construct_component(const TypeInfo& type);
void destruct_component(Component* c);
} // namespace platform

#define GW_CAT_(a, b) a##b
#define GW_CAT(a, b) GW_CAT_(a, b)

// GW_COMPONENT(T) / GW_RECORD(T) and the block that follows declare T's fields and operations,
// and define `gw_register_type(TypeTag<T>)` in the namespace they stand in. Nothing registers by
// itself: each room lists its types in its register_<room>_types() with GW_REGISTER, and whoever
// builds a world calls the registrations of the rooms it uses. A listed type without its block
// fails to link; a type with its block but not listed is refused by name when a file or a
// template asks for it.
namespace platform
{
template <class T> struct TypeTag
{
};
} // namespace platform

#define GW_COMPONENT(T) GW_COMPONENT_AT_(T, GW_CAT(gw_reg_, __LINE__))
#define GW_COMPONENT_AT_(T, id)                                                                    \
    namespace                                                                                      \
    {                                                                                              \
    struct id                                                                                      \
    {                                                                                              \
        using Self = T;                                                                            \
        static void body(::platform::TypeBuilder<T>& reg);                                         \
    };                                                                                             \
    }                                                                                              \
    void gw_register_type(::platform::TypeTag<T>)                                                  \
    {                                                                                              \
        ::platform::register_component<T>(#T, &id::body);                                          \
    }                                                                                              \
    void id::body([[maybe_unused]] ::platform::TypeBuilder<T>& reg)

// A record type must say `using gw_record_tag = void;` in its body. Nested names are fine:
// GW_RECORD(EnemyCrowdHandler::WaveData).
#define GW_RECORD(T) GW_RECORD_AT_(T, GW_CAT(gw_rec_, __LINE__))
#define GW_RECORD_AT_(T, id)                                                                       \
    namespace                                                                                      \
    {                                                                                              \
    struct id                                                                                      \
    {                                                                                              \
        using Self = T;                                                                            \
        static void body(::platform::RecordBuilder<T>& reg);                                       \
    };                                                                                             \
    }                                                                                              \
    void gw_register_type(::platform::TypeTag<T>)                                                  \
    {                                                                                              \
        ::platform::register_record<T>(#T, &id::body);                                             \
    }                                                                                              \
    void id::body([[maybe_unused]] ::platform::RecordBuilder<T>& reg)

// Registers T (a component or a record) from a function in the namespace where its GW_COMPONENT
// or GW_RECORD stands. The order does not matter: a record is looked up when it is first read.
#define GW_REGISTER(T)                                                                             \
    do                                                                                             \
    {                                                                                              \
        void gw_register_type(::platform::TypeTag<T>);                                             \
        gw_register_type(::platform::TypeTag<T>{});                                                \
    } while (false)

#define GW_FIELD(name) reg.template field<&Self::name>(#name)
#define GW_OP(name) reg.template op<&Self::name>(#name)
#define GW_CHECK(name) reg.template rule<&Self::name>()
