/*
 * Sends each message to standard error, then to the log file if one is open, then to the recorder.
 * All of them live in one state object made on first use, so logging also works while other
 * statics are being built. The loggers are spdlog's single-threaded kind and the state has no
 * lock, so calls must not overlap between threads. A broken invariant goes around all this and
 * ends the process.
 */
#include "platform/core/log.h"

#include "platform/core/assert.h"

#include <cstdio>
#include <cstdlib>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

namespace platform
{
namespace
{
struct LogState
{
    std::shared_ptr<spdlog::logger> console;
    std::shared_ptr<spdlog::logger> file;
    LogRecorder recorder;
    bool quiet = false;
    bool in_recorder = false;

    LogState()
    {
        console = spdlog::stderr_color_st("getaway");
        console->set_pattern("%^%l%$ %v");
    }
};

LogState& state()
{
    static LogState s;
    return s;
}

spdlog::level::level_enum to_spd(LogLevel level)
{
    switch (level)
    {
    case LogLevel::Info:
        return spdlog::level::info;
    case LogLevel::Warning:
        return spdlog::level::warn;
    case LogLevel::Error:
        return spdlog::level::err;
    }
    return spdlog::level::info;
}
} // namespace

void log(LogLevel level, std::string_view text)
{
    LogState& s = state();
    // Quiet holds back Info lines on the console only; the file and the recorder still get them.
    if (!s.quiet || level != LogLevel::Info)
        s.console->log(to_spd(level), "{}", text);
    if (s.file)
    {
        // The text goes in as an argument, so braces inside a message are not read as a format.
        s.file->log(to_spd(level), "{}", text);
        s.file->flush();
    }
    // A recorder that logs must not recurse into itself.
    if (s.recorder && !s.in_recorder)
    {
        s.in_recorder = true;
        s.recorder(level, text);
        s.in_recorder = false;
    }
}

void set_log_recorder(LogRecorder recorder)
{
    state().recorder = std::move(recorder);
}

void set_log_file(const std::string& path)
{
    LogState& s = state();
    if (s.file)
    {
        // spdlog keeps loggers by name and throws on a name already in use, so the old one must
        // leave its registry before the next file opens.
        spdlog::drop(s.file->name());
        s.file.reset();
    }
    if (path.empty())
        return;
    try
    {
        s.file = spdlog::basic_logger_st("getaway-file", path);
        s.file->set_pattern("[%Y-%m-%d %H:%M:%S.%e] %l %v");
    }
    catch (const spdlog::spdlog_ex& e)
    {
        // s.file is still empty here, so logging goes on without a file.
        s.console->warn("cannot open the log file {}: {}", path, e.what());
    }
}

void set_log_quiet(bool quiet)
{
    state().quiet = quiet;
}

[[noreturn]] void assert_failed(const char* expr, const char* reason, const char* file, int line)
{
    // An empty reason is left out of the line; a null one is not allowed, as it is read here.
    if (*reason)
        std::fprintf(stderr, "engine invariant broken: %s (%s) at %s:%d\n", reason, expr, file,
                     line);
    else
        std::fprintf(stderr, "engine invariant broken: %s at %s:%d\n", expr, file, line);
    std::abort();
}
} // namespace platform
