#include "flow/data_holder.h"

#include "platform/data/nrbf.h"

#include <nlohmann/json.hpp>

namespace game
{
DataHolder::DataHolder(std::vector<int> weaponUnlockData, std::vector<int> flPowerUnlockData,
                       std::vector<int> flPowerUnlockIndicationData,
                       std::vector<int> weaponUnlockIndicationData, int weaponUnlockNumber,
                       int flPowerUnlockNumber, int rewardUnlockNumber)
    : weaponUnlockData(std::move(weaponUnlockData)),
      flPowerUnlockData(std::move(flPowerUnlockData)),
      flPowerUnlockIndicationData(std::move(flPowerUnlockIndicationData)),
      weaponUnlockIndicationData(std::move(weaponUnlockIndicationData)),
      weaponUnlockNumber(weaponUnlockNumber), flPowerUnlockNumber(flPowerUnlockNumber),
      rewardUnlockNumber(rewardUnlockNumber)
{
}

const platform::NrbfShape& DataHolder::shape()
{
    static const platform::NrbfShape shape{"DataHolder",
                                           {{"weaponUnlockData", true},
                                            {"flPowerUnlockData", true},
                                            {"flPowerUnlockIndicationData", true},
                                            {"weaponUnlockIndicationData", true},
                                            {"weaponUnlockNumber", false},
                                            {"flPowerUnlockNumber", false},
                                            {"rewardUnlockNumber", false}}};
    return shape;
}

std::string DataHolder::to_nrbf(std::string_view library_name) const
{
    return platform::nrbf_write(shape(),
                                {weaponUnlockData, flPowerUnlockData, flPowerUnlockIndicationData,
                                 weaponUnlockIndicationData, weaponUnlockNumber,
                                 flPowerUnlockNumber, rewardUnlockNumber},
                                library_name);
}

bool DataHolder::from_nrbf(std::string_view bytes, DataHolder& out, std::string& error)
{
    std::vector<platform::NrbfValue> values;
    if (!platform::nrbf_read(bytes, shape(), values, error))
        return false;
    auto list = [&](int i) { return std::get<std::vector<int>>(std::move(values[i])); };
    auto number = [&](int i) { return std::get<int>(values[i]); };
    out = DataHolder(list(0), list(1), list(2), list(3), number(4), number(5), number(6));
    return true;
}

nlohmann::json DataHolder::to_json() const
{
    return {{"weaponUnlockData", weaponUnlockData},
            {"flPowerUnlockData", flPowerUnlockData},
            {"flPowerUnlockIndicationData", flPowerUnlockIndicationData},
            {"weaponUnlockIndicationData", weaponUnlockIndicationData},
            {"weaponUnlockNumber", weaponUnlockNumber},
            {"flPowerUnlockNumber", flPowerUnlockNumber},
            {"rewardUnlockNumber", rewardUnlockNumber}};
}
} // namespace game
