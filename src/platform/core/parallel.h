// Start-up work that splits into independent pieces (glyph distance fields, sprite cells) run on
// a few threads. Not for frames: it starts and joins its threads on every call.
#pragma once

#include <cstddef>
#include <functional>

namespace platform
{
// Calls job(i) once for each i in [0, count), spread over up to eight threads (the caller's
// among them), and returns when all are done. Jobs must not touch each other's data.
void run_in_parallel(size_t count, const std::function<void(size_t)>& job);
} // namespace platform
