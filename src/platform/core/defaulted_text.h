// Texts whose default is a literal, read where it lies until the text is given a value of its
// own: making a component does not reach the heap for a default longer than a string holds
// inside, and neither does a copy whose template kept that default.
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace platform
{
class DefaultedText
{
public:
    // A pointer known at compile time: a literal, which outlives every value pointing at it.
    struct Literal
    {
        const char* text;
        size_t size;
        consteval Literal(const char* s) : text(s), size(std::char_traits<char>::length(s)) {}
    };

    DefaultedText() = default;
    DefaultedText(Literal l) : literal_(l.text), size_(l.size) {}
    DefaultedText(const DefaultedText& o) { *this = o; }
    DefaultedText(DefaultedText&& o) noexcept { *this = std::move(o); }
    // A literal is shared; an own text is copied into this value's own storage, kept for reuse.
    DefaultedText& operator=(const DefaultedText& o)
    {
        if (this == &o)
            return *this;
        literal_ = o.literal_;
        size_ = o.size_;
        if (!literal_)
            own_ = o.own_;
        return *this;
    }
    // The storage moves with the value, also under a literal: spares keep it for the next one.
    DefaultedText& operator=(DefaultedText&& o) noexcept
    {
        if (this == &o)
            return *this;
        literal_ = std::exchange(o.literal_, nullptr);
        size_ = std::exchange(o.size_, 0);
        own_ = std::move(o.own_);
        return *this;
    }
    void assign(std::string_view s)
    {
        own_.assign(s);
        literal_ = nullptr;
        size_ = 0;
    }

    std::string_view view() const
    {
        return literal_ ? std::string_view(literal_, size_) : std::string_view(own_);
    }
    operator std::string_view() const { return view(); }
    bool empty() const { return view().empty(); }
    size_t capacity() const { return own_.capacity(); }
    friend bool operator==(const DefaultedText& a, const DefaultedText& b)
    {
        return a.view() == b.view();
    }
    friend bool operator==(const DefaultedText& a, std::string_view b) { return a.view() == b; }

private:
    const char* literal_ = nullptr; // set: the value is the literal, whatever own_ holds
    size_t size_ = 0;
    std::string own_;
};
} // namespace platform
