// Engine invariants. A failed GW_ASSERT is a bug in the engine, never bad data: the process stops
// with the condition, the reason given beside it and the place.
#pragma once

namespace platform
{
[[noreturn]] void assert_failed(const char* expr, const char* reason, const char* file, int line);
}

// GW_ASSERT(cond) or GW_ASSERT(cond, "what went wrong if this fires").
#if GW_ASSERTS
#define GW_ASSERT(cond, ...)                                                                       \
    do                                                                                             \
    {                                                                                              \
        if (!(cond))                                                                               \
            ::platform::assert_failed(#cond, "" __VA_ARGS__, __FILE__, __LINE__);                  \
    } while (false)
#else
#define GW_ASSERT(cond, ...) ((void)0)
#endif
