// The settings store: typed values (32-bit integer, 32-bit float, text) by key, kept in one
// human-readable JSON file in the data folder; every change is handed to the disk writer. The
// game's store is its services' (Services::settings()).
#pragma once

#include "platform/data/settings_format.h"

#include <cstdint>
#include <mutex>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace platform
{
class SettingsStore
{
public:
    SettingsStore();
    ~SettingsStore(); // waits for the writer, which reads the values on its own thread
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // Reads "<folder>/settings.json". A missing file gives an empty store; a damaged one (it does
    // not parse, or a value breaks the game's declared rules) is kept aside as ".corrupt", logged
    // with its path, and the store starts empty. A file that cannot be read (after retries) stays
    // where it is, the store starts empty and nothing is written over the file this session.
    void open(const std::string& folder);
    bool is_open() const { return !folder_.empty(); }
    const std::string& folder() const { return folder_; }
    const std::string& file_path() const { return path_; }

    // A missing key, or one holding another type, reads as 0, 0.0f or "".
    std::int32_t get_int(std::string_view key) const;
    float get_float(std::string_view key) const;
    std::string get_string(std::string_view key) const;
    bool has_key(std::string_view key) const;

    // The value is kept at once and the whole store queued for the disk writer (disk faults are
    // logged there, and the next change saves again). False when this session saves nothing.
    bool set_int(std::string_view key, std::int32_t value);
    bool set_float(std::string_view key, float value);
    bool set_string(std::string_view key, std::string value);

    const SettingValues& all() const { return values_; }
    // Key -> value (integers as integers, floats as numbers, texts as strings) for the report.
    nlohmann::json to_json() const;

private:
    bool set(std::string_view key, SettingValue value);
    bool save();

    std::string folder_;
    std::string path_;
    SettingValues values_;
    // Changes on the game thread against the writer thread formatting the file; the game
    // thread's own reads need no lock, as only it changes the values.
    mutable std::mutex mutex_;
    bool lock_checked_ = false; // whether the folder's lock was asked for since open
    bool saving_ = true;
    // A damaged file that could not be moved aside: never overwrite it until it has been.
    bool damaged_in_place_ = false;
};
} // namespace platform
