/*
 * Keeps typed settings in memory and mirrors them to one JSON file through the shared disk writer.
 * Opening reads, parses and checks the file, and what went wrong there decides whether later
 * changes may be written over it. Each setter changes the map under the mutex and then calls
 * save(), which clears any damaged file out of the way, claims the folder once and queues a
 * callback that formats the whole map later. That callback points back into the store, so the
 * store must flush the writer before it goes away.
 */
#include "platform/data/settings_store.h"

#include "platform/core/assert.h"
#include "platform/core/log.h"
#include "platform/core/services.h"
#include "platform/data/disk_writer.h"
#include "platform/data/file_system.h"
#include "platform/data/notices.h"
#include "platform/data/settings_format.h"
#include "platform/data/settings_rules.h"

#include <cerrno>
#include <nlohmann/json.hpp>

namespace platform
{
using nlohmann::json;

SettingsStore::SettingsStore()
{
    disk_writer(); // made first, so that it outlives every store
}

SettingsStore::~SettingsStore()
{
    // The queued callback captures `this` and reads values_ and mutex_, so it has to be finished
    // before those members are destroyed.
    disk_writer().flush();
}

void SettingsStore::open(const std::string& folder)
{
    // What this process still has on its way to the file comes first.
    disk_writer().flush();
    // The flags are reset along with the values because they describe the previous folder's file:
    // a denied claim or a damaged file there must not carry over to this one.
    folder_ = folder;
    path_ = folder_ + "/" + std::string(settings_file_name);
    values_.clear();
    damaged_in_place_ = false;
    lock_checked_ = false;
    saving_ = true;
    const std::string path = file_path();
    // A path held earlier in this process is not read again: the store stays empty and no second
    // notice is posted.
    if (disk_writer().held(path))
        return; // said when it was first found unreadable
    std::string text;
    int read_error = read_file_retrying(path, settings_max_file_size, text);
    if (read_error == ENOENT)
        return;
    std::string problem;
    if (is_read_fault(read_error))
    {
        // The hold is recorded in the disk writer and not in this store, so another open() of the
        // same path finds it too.
        disk_writer().hold(path);
        log_error("settings file " + path + " cannot be read (" + error_text(read_error) +
                  "); it is left as it is, the game runs with default settings and saves none "
                  "over it this session");
        post_notice("Your settings could not be read: this session uses the defaults and "
                    "does not save them.");
        return;
    }
    if (read_error == EFBIG)
        problem = "larger than " + std::to_string(settings_max_file_size) + " bytes";
    else if (parse_settings(text, values_, problem))
    {
        // Parsing alone is not enough: a well-formed file with a value outside its declared range
        // takes the same path as a broken one.
        problem = setting_rule_fault(values_);
        if (problem.empty())
            return;
        // Parsing has filled the map by the time a rule fails, so it is emptied to avoid a mix of
        // good and bad values.
        values_.clear();
    }
    std::string aside = keep_aside_as_corrupt(path);
    if (aside.empty())
    {
        // The damaged file still sits at path_, so save() must move it before anything is written
        // there.
        damaged_in_place_ = true;
        log_error("settings file " + path + " is damaged (" + problem +
                  ") and could not be moved aside; starting with an empty store, which is not "
                  "saved until it can be");
        return;
    }
    log_error("settings file " + path + " is damaged (" + problem + "); kept aside as " + aside +
              "; starting with an empty store");
}

std::int32_t SettingsStore::get_int(std::string_view key) const
{
    auto it = values_.find(key);
    // get_if gives null when the key holds another type, so a float stored under the key reads as
    // 0 here and is not converted.
    const auto* value = it != values_.end() ? std::get_if<std::int32_t>(&it->second) : nullptr;
    return value ? *value : 0;
}

float SettingsStore::get_float(std::string_view key) const
{
    auto it = values_.find(key);
    const auto* value = it != values_.end() ? std::get_if<float>(&it->second) : nullptr;
    return value ? *value : 0.0f;
}

std::string SettingsStore::get_string(std::string_view key) const
{
    auto it = values_.find(key);
    const auto* value = it != values_.end() ? std::get_if<std::string>(&it->second) : nullptr;
    return value ? *value : std::string();
}

bool SettingsStore::has_key(std::string_view key) const
{
    return values_.find(key) != values_.end();
}

bool SettingsStore::set_int(std::string_view key, std::int32_t value)
{
    return set(key, value);
}
bool SettingsStore::set_float(std::string_view key, float value)
{
    return set(key, value);
}
bool SettingsStore::set_string(std::string_view key, std::string value)
{
    return set(key, std::move(value));
}

bool SettingsStore::set(std::string_view key, SettingValue value)
{
    GW_ASSERT(is_open()); // settings() opens the game's store; a test must open its own
    {
        // Held only for the change to the map. The block ends before save(), since the callback
        // queued there locks the same mutex, which is not recursive.
        std::lock_guard lock(mutex_);
        auto it = values_.find(key);
        if (it == values_.end())
            values_.emplace(std::string(key), std::move(value));
        else
            it->second = std::move(value);
    }
    return save();
}

bool SettingsStore::save()
{
    const std::string& path = path_;
    // Tried again on each save, so saving resumes with the first change after the file can be
    // moved. Until then the change lives in memory only and the setter returns false.
    if (damaged_in_place_)
    {
        std::string aside = keep_aside_as_corrupt(path);
        if (aside.empty())
        {
            log_warning("settings not saved: the damaged " + path + " still cannot be moved aside");
            return false;
        }
        damaged_in_place_ = false;
        log_info("damaged settings file kept aside as " + aside);
    }
    // The claim is made at the first save, not in open(), so a store that only reads never asks
    // for it. The answer stands until the next open().
    if (!lock_checked_)
    {
        lock_checked_ = true;
        saving_ = disk_writer().claim(folder_);
    }
    if (!saving_)
        return false;
    // Formatted when the writer gets to it: a burst of changes costs the game no formatting.
    return disk_writer().mark_changed(path_, [this] {
        std::lock_guard lock(mutex_);
        return format_settings(values_);
    });
}

nlohmann::json SettingsStore::to_json() const
{
    json out = json::object();
    for (const auto& [key, value] : values_)
        out[key] = setting_json(value);
    return out;
}

SettingsStore& Services::settings()
{
    if (!settings_)
        settings_ = std::make_shared<SettingsStore>();
    // Compared on each call, so a changed data folder reopens the same store object there;
    // references handed out before stay valid but then show the new folder's values.
    if (settings_->folder() != data_folder())
        settings_->open(data_folder());
    return *settings_;
}
} // namespace platform
