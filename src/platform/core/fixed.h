// Fixed<T>: a field that only loading writes, such as a spawner's list of waves. Code reads it
// through const access; a write goes through assignment, which marks it. Its state hash is made
// once and kept until the next write, so the frame's hash does not walk it again, while a value
// loaded differently still hashes differently from the first frame on.
//
// No references or shared values inside: whether a reference reaches its target, or what a
// shared material holds, changes with no write to the field, which a kept hash would miss.
#pragma once

#include "platform/core/registry.h"

#include <cstddef>
#include <cstdint>
#include <utility>

namespace platform
{
// Stops the process when a value of this type could hold a reference or a shared value (records
// are known by their fields only once registered: this runs on the first hash, not in the build).
bool check_no_references(const FieldType& type);

template <class T> class Fixed
{
    static_assert(!std::is_arithmetic_v<T>, "a number hashes faster than its kept hash is found");
    static_assert(
        !requires { typename T::gw_record_tag; },
        "the load checks look into lists, not into a fixed record: fix its fields");

public:
    using value_type = T;

    Fixed() = default;
    explicit Fixed(T value) : value_(std::move(value)) {}
    // A copy takes the hash along with the value it was made of; a move leaves none behind.
    Fixed(const Fixed&) = default;
    Fixed& operator=(const Fixed&) = default;
    Fixed(Fixed&& other) noexcept
        : value_(std::move(other.value_)), hash_(other.hash_),
          hashed_(std::exchange(other.hashed_, false))
    {
    }
    Fixed& operator=(Fixed&& other) noexcept
    {
        value_ = std::move(other.value_);
        hash_ = other.hash_;
        hashed_ = std::exchange(other.hashed_, false);
        return *this;
    }
    Fixed& operator=(T value)
    {
        written() = std::move(value);
        return *this;
    }

    const T& get() const { return value_; }
    const T& operator*() const { return value_; }
    const T* operator->() const { return &value_; }
    // A list's reading side, so that loops and look-ups read as they do on the list.
    auto begin() const requires requires(const T& v) { v.begin(); }
    {
        return value_.begin();
    }
    auto end() const requires requires(const T& v) { v.end(); }
    {
        return value_.end();
    }
    size_t size() const requires requires(const T& v) { v.size(); }
    {
        return value_.size();
    }
    bool empty() const requires requires(const T& v) { v.empty(); }
    {
        return value_.empty();
    }
    decltype(auto) operator[](size_t i) const requires requires(const T& v) { v[i]; }
    {
        return value_[i];
    }

    // What the state hash feeds in place of the value.
    uint64_t state_hash() const
    {
        if (!hashed_)
        {
            static const bool checked = check_no_references(field_type<T>());
            StateHasher h;
            field_type<T>().hash(&value_, h);
            hash_ = h.result();
            hashed_ = true;
            (void)checked;
        }
        return hash_;
    }

private:
    friend struct FieldCodec<Fixed<T>>;
    T& written()
    {
        hashed_ = false;
        return value_;
    }

    T value_{};
    mutable uint64_t hash_ = 0;
    mutable bool hashed_ = false;
};

// The registry sees the value itself: its data, checks and dump are the value's, and every
// write through the registry marks the kept hash.
template <class T> struct FieldCodec<Fixed<T>>
{
    static std::string name() { return FieldCodec<T>::name(); }
    static bool load(const Json& j, Fixed<T>& v, LoadContext& c)
    {
        return FieldCodec<T>::load(j, v.written(), c);
    }
    static void dump(const Fixed<T>& v, Json& out) { FieldCodec<T>::dump(v.value_, out); }
    static bool is_set(const Fixed<T>& v) requires requires { FieldCodec<T>::is_set(v.value_); }
    {
        return FieldCodec<T>::is_set(v.value_);
    }
    static void hash(const Fixed<T>& v, StateHasher& h) { h.value(v.state_hash()); }
    // For the load checks, which read the elements of a list through the registry.
    static void* checked(Fixed<T>& v) { return &v.value_; }
};
} // namespace platform
