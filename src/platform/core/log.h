// The log: one line per message to standard error, to a log file in the data folder once one is
// opened, and to any recorder a test or the report installs.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace platform
{
enum class LogLevel
{
    Info,
    Warning,
    Error
};

void log(LogLevel level, std::string_view text);
inline void log_info(std::string_view text)
{
    log(LogLevel::Info, text);
}
inline void log_warning(std::string_view text)
{
    log(LogLevel::Warning, text);
}
inline void log_error(std::string_view text)
{
    log(LogLevel::Error, text);
}

// Receives every line after it is written. One recorder at a time; set an empty one to remove.
using LogRecorder = std::function<void(LogLevel, std::string_view)>;
void set_log_recorder(LogRecorder recorder);

// Also writes every later line to this file (appending). Empty path closes it.
void set_log_file(const std::string& path);
// Quiet keeps standard error for warnings and errors only (tests, benchmarks).
void set_log_quiet(bool quiet);
} // namespace platform
