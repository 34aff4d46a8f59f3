/*
 * Works out where persistent files go and creates folders on demand. The path is computed at the
 * first request and cached in Services until set_data_folder replaces it. make_dirs reports errno
 * values, which ensure_data_folder turns into a log line and a bool.
 */
#include "platform/data/data_folder.h"

#include "platform/core/log.h"
#include "platform/core/services.h"
#include "platform/data/disk_writer.h"
#include "platform/data/file_system.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace platform
{
namespace
{
std::string trimmed(std::string path)
{
    // Stops at one character so that "/" survives; "/a//" becomes "/a".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string home_folder()
{
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return "/tmp";
}

} // namespace

std::string default_data_folder()
{
    // A relative XDG_DATA_HOME is invalid and ignored, as the base-directory rules say.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/')
        return trimmed(xdg) + "/getaway";
    return trimmed(home_folder()) + "/.local/share/getaway";
}

const std::string& Services::data_folder() const
{
    if (data_folder_.empty())
        data_folder_ = default_data_folder();
    return data_folder_;
}

void Services::set_data_folder(const std::string& path)
{
    // Waiting writes finish before the folder changes. An empty path then clears the cache, so the
    // next data_folder() call computes the default again.
    disk_writer().flush();
    data_folder_ = path.empty() ? "" : trimmed(path);
}

int make_dirs(const std::string& path)
{
    FileSystem& fs = file_system();
    if (path.empty() || fs.is_dir(path))
        return 0;
    std::string parent = parent_folder(path);
    // For "/a/b/c" with only "/a" present, the recursion makes "/a/b" first; "." and "/" end it.
    if (parent != path && parent != "." && parent != "/")
        if (int error = make_dirs(parent); error != 0)
            return error;
    int error = fs.make_dir(path, 0700);
    // Someone else may have made the folder since the check above, which counts as success.
    if (error == EEXIST && fs.is_dir(path))
        return 0;
    return error == EEXIST ? ENOTDIR : error;
}

bool Services::ensure_data_folder() const
{
    const std::string& folder = data_folder();
    if (int error = make_dirs(folder); error != 0)
    {
        log_warning("cannot create the data folder " + folder + ": " + error_text(error));
        return false;
    }
    return true;
}
} // namespace platform
