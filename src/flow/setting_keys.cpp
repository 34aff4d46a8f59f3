// What each settings key may hold, as the game uses it: a stored value outside these is not one
// the game wrote, so the store treats the file holding it as damaged.
#include "game_types.h"
#include "platform/data/settings_rules.h"

#include <limits>

namespace game
{
namespace
{
using platform::SettingRule;
using platform::SettingType;

constexpr double kIntMax = std::numeric_limits<int>::max();
constexpr double kIntMin = std::numeric_limits<int>::min();
constexpr double kLastWeapon = 3;  // weapon numbers 0..3
constexpr double kLastFLPower = 2; // FL power numbers 0..2
// Ranks far past any ladder, so that the opponent range around one cannot overflow.
constexpr double kRankLimit = 1e9;
// A run time whose whole minutes still fit the clock's integer.
constexpr double kLongestTime = 1e9;
constexpr double kLongestFrameCap = 1000; // frames per second

constexpr SettingRule kRules[] = {
    {"coinCount", SettingType::Int, 0, kIntMax},
    {"volume", SettingType::Int, 0, 1},
    {"vibration", SettingType::Int, 0, 1},
    {"loopCount", SettingType::Int, 1, kIntMax},
    {"sliderPercentCounter", SettingType::Int, 0, kIntMax},
    {"sceneNumber", SettingType::Int, kIntMin, kIntMax}, // the loader resets what it cannot open
    {"BestTime", SettingType::Float, 0, kLongestTime},
    {"WeaponIndex", SettingType::Int, 0, kLastWeapon},
    {"FLPower", SettingType::Int, 0, kLastFLPower},
    {"PlayerRank", SettingType::Int, -kRankLimit, kRankLimit},
    {"lastRewardedRank", SettingType::Int, -kRankLimit, kRankLimit},
    {"PlayerRankReward", SettingType::Int, 1, 3},
    {"AiName", SettingType::Text},
    {"AiFaceNumber", SettingType::Int, 0, kIntMax},
    {"OpponentRank", SettingType::Int, kIntMin, kIntMax},
    // Ours: the settings panel.
    {"master_volume", SettingType::Int, 0, 100}, // percent
    {"fullscreen", SettingType::Int, 0, 1},
    {"vsync", SettingType::Int, 0, 1},
    {"frame_cap", SettingType::Int, 0, kLongestFrameCap},
    {"show_fps", SettingType::Int, 0, 1},
};
} // namespace

void declare_game_settings()
{
    platform::declare_setting_rules(kRules);
}
} // namespace game
