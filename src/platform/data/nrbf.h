// The .NET binary format (MS-NRBF) for the one shape our save records have: a class whose members
// are generic lists of Int32 and plain Int32s. The writer produces the bytes the .NET binary
// formatter writes; the reader is a strict parser of that shape and nothing else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform
{
struct NrbfMember
{
    std::string_view name;
    bool is_list = false; // List<int> when true, int otherwise
};

struct NrbfShape
{
    std::string_view class_name;
    std::vector<NrbfMember> members; // in declaration order, which is the file's order
};

using NrbfValue = std::variant<std::int32_t, std::vector<std::int32_t>>;

// The type name .NET records for List<int>.
inline constexpr std::string_view nrbf_int32_list_type =
    "System.Collections.Generic.List`1[[System.Int32, mscorlib, Version=4.0.0.0, "
    "Culture=neutral, PublicKeyToken=b77a5c561934e089]]";

// `values` follow `shape.members`. Each list is written with a capacity equal to its size and
// every empty list shares one empty array, as lists built from arrays are in .NET.
std::string nrbf_write(const NrbfShape& shape, const std::vector<NrbfValue>& values,
                       std::string_view library_name);

// Reads one object of `shape` (any library name, records in any order the format allows,
// `_items` longer than `_size`). False with a message naming the byte offset and the fault for
// anything else; never reads past `bytes`, and allocates at most a small multiple of its size.
bool nrbf_read(std::string_view bytes, const NrbfShape& shape, std::vector<NrbfValue>& out,
               std::string& error);
} // namespace platform
