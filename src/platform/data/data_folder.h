// The app's persistent data folder is the services' (Services::data_folder()): the folder the
// command line names, else $XDG_DATA_HOME/getaway, else ~/.local/share/getaway. Created
// (owner-only) the first time something is written there.
#pragma once

#include <string>

namespace platform
{
// The folder a run uses when none is named, from the environment; nothing is created.
std::string default_data_folder();
// Creates `path` and its missing parents with mode 0700; 0 or the errno of the failing level.
int make_dirs(const std::string& path);
} // namespace platform
