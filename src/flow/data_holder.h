// DataHolder: the unlock progress written to the save file, and its .NET binary form.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace platform
{
class Component;
struct NrbfShape;
struct RecordInfo;
} // namespace platform

namespace game
{

// The library .NET records for the class; a phone build of the game records this name, so save
// files move between builds. Any name is accepted when reading.
inline constexpr std::string_view save_library_name =
    "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

// A registered record: its field list, in the save file's member order, gives the file's shape,
// the report's JSON and the copy to and from the controller.
class DataHolder
{
public:
    using gw_record_tag = void;
    static_assert(sizeof(int) == 4, "the save format holds 32-bit integers");

    std::vector<int> weaponUnlockData;            // per weapon number: 1 unlocked
    std::vector<int> flPowerUnlockData;           // per FL power number: 1 unlocked
    std::vector<int> flPowerUnlockIndicationData; // per FL power number: 1 while new
    std::vector<int> weaponUnlockIndicationData;  // per weapon number: 1 while new
    int weaponUnlockNumber = 0;
    int flPowerUnlockNumber = 0;
    int rewardUnlockNumber = 0;

    DataHolder() = default;
    DataHolder(std::vector<int> weaponUnlockData, std::vector<int> flPowerUnlockData,
               std::vector<int> flPowerUnlockIndicationData,
               std::vector<int> weaponUnlockIndicationData, int weaponUnlockNumber,
               int flPowerUnlockNumber, int rewardUnlockNumber);
    // Each field from the registered field of the same name on `owner` (the game controller).
    explicit DataHolder(const platform::Component& owner);
    // And back: each field to the registered field of the same name on `owner`.
    void copy_to(platform::Component& owner) const;

    bool operator==(const DataHolder&) const = default;

    static const platform::RecordInfo& record();
    // The class, its members in declaration order and their types, as the save file holds them.
    static const platform::NrbfShape& shape();
    std::string to_nrbf(std::string_view library_name = save_library_name) const;
    // False with a message naming the offset and the fault; `out` is untouched then.
    static bool from_nrbf(std::string_view bytes, DataHolder& out, std::string& error);
    // The seven fields by name, for the report.
    nlohmann::json to_json() const;
};
} // namespace game
