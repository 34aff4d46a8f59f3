// The app's persistent data folder: $XDG_DATA_HOME/getaway, else ~/.local/share/getaway, or the
// folder the command line names. Created (owner-only) the first time something is written there.
#pragma once

#include <string>

namespace platform
{
// The folder path without a trailing slash; nothing is created.
const std::string& data_folder();
// --data-dir; an empty path goes back to the default. Waits for the disk writer first.
void set_data_folder(const std::string& path);
// Creates the folder and its missing parents with mode 0700. Logs and returns false when it cannot.
bool ensure_data_folder();
// Creates `path` and its missing parents with mode 0700; 0 or the errno of the failing level.
int make_dirs(const std::string& path);
} // namespace platform
