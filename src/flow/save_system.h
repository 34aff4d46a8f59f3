// SaveSystem: the unlock progress in "/gmD" (and the tutorial's in "/tuD") in the data folder,
// written atomically, read strictly; a damaged file is kept aside and rebuilt from the game.
#pragma once

#include "flow/data_holder.h"

#include <optional>
#include <string>

namespace platform
{
class Services;
}

namespace game
{
// Where a save record comes from: the game controller in play, a fixed record in tests.
class SaveSource
{
public:
    virtual DataHolder save_record() const = 0;
    // Whether a decoded record is one this source can play from; false with what is wrong. A
    // record it refuses is treated as a damaged file.
    virtual bool accepts(const DataHolder&, std::string& /*problem*/) const { return true; }

protected:
    ~SaveSource() = default;
};

// The files are in the data folder of the services given.
class SaveSystem
{
public:
    // Queues the whole record of `match` for the disk writer; false when this session saves
    // nothing there (the file could not be read, or another game owns the data folder).
    static bool SaveGMData(const platform::Services& services, const SaveSource& match);
    // The record in the save file. A missing file is first written from `current` (the game
    // controller of the moment) and that record returned. One that was read whole but does not
    // decode, or that `current` does not accept, is damaged: kept aside as ".corrupt", logged,
    // and treated as missing. One that cannot be read (after retries) stays where it is: the
    // game plays from `current`'s record and saves nothing over it this session.
    static std::optional<DataHolder> LoadGMData(const platform::Services& services,
                                                const SaveSource& current);
    static bool SaveTutorialData(const platform::Services& services, const SaveSource& match);
    static std::optional<DataHolder> LoadTutorialData(const platform::Services& services,
                                                      const SaveSource& current);

    static std::string gm_path(const platform::Services& services);       // data folder + "/gmD"
    static std::string tutorial_path(const platform::Services& services); // data folder + "/tuD"
    // What a save file holds, with no side effects: none when it is missing or unreadable.
    static std::optional<DataHolder> peek(const std::string& path);

private:
    static bool save(const std::string& path, const SaveSource& match);
    static std::optional<DataHolder> load(const std::string& path, const SaveSource& current);
};
} // namespace game
