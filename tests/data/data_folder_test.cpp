// The data folder: where it is, and that it is made owner-only on first use.
#include "data/support.h"
#include "platform/core/services.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace
{
// Sets environment variables for one test and puts the old values back.
class Env
{
public:
    // A null value unsets the variable, which the cases keep apart from an empty one.
    void set(const char* name, const char* value)
    {
        const char* old = std::getenv(name);
        // The old value is copied before the environment changes, since the pointer from getenv
        // may not survive setenv. nullopt marks a variable that was unset, so the destructor
        // unsets it again rather than leaving it empty.
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~Env()
    {
        // Undone newest first: if one name was set twice, its oldest saved value is written last
        // and stays.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
            it->second ? ::setenv(it->first.c_str(), it->second->c_str(), 1)
                       : ::unsetenv(it->first.c_str());
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(DataFolder, FollowsXdgDataHomeThenHomeThenTheOverride)
{
    struct Case
    {
        const char* xdg;
        const char* override_dir;
        const char* expected;
    } cases[] = {
        {"/xdg/data", nullptr, "/xdg/data/getaway"},
        {"/xdg/data/", nullptr, "/xdg/data/getaway"},
        {nullptr, nullptr, "/home/player/.local/share/getaway"},
        {"", nullptr, "/home/player/.local/share/getaway"},
        {"relative/dir", nullptr, "/home/player/.local/share/getaway"}, // not absolute: ignored
        {"/xdg/data", "/tmp/run-7/", "/tmp/run-7"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected);
        // Declared inside the loop, so the variables are put back before the next case sets its
        // own.
        Env env;
        env.set("HOME", "/home/player");
        env.set("XDG_DATA_HOME", c.xdg);
        platform::Services services;
        if (c.override_dir)
            services.set_data_folder(c.override_dir);
        EXPECT_EQ(services.data_folder(), c.expected);
    }
}

TEST(DataFolder, IsCreatedOwnerOnlyWithItsParents)
{
    test::TempDir dir;
    Env env;
    // Neither a nor b exists yet, so one call has to make the whole chain.
    const std::string folder = dir.path() + "/a/b/getaway";
    platform::Services services;
    services.set_data_folder(folder);
    EXPECT_TRUE(services.ensure_data_folder());
    for (const std::string& path : {dir.path() + "/a", folder})
    {
        struct stat st
        {
        };
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        // The mask drops the file type bits that st_mode also holds; what remains must be exactly
        // rwx for the owner.
        EXPECT_EQ(st.st_mode & 0777, 0700u) << path;
    }
    EXPECT_TRUE(services.ensure_data_folder()); // and is simply there the next time
}

TEST(DataFolder, AFileInTheWayIsReported)
{
    test::TempDir dir;
    Env env;
    test::spit(dir.file("getaway"), "not a folder");
    platform::Services services;
    services.set_data_folder(dir.file("getaway"));
    test::LogCapture log;
    EXPECT_FALSE(services.ensure_data_folder());
    // One failed call logs one line, and that line must name the path.
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find(dir.file("getaway")), std::string::npos);
}
} // namespace
