// Engine invariants. A failed GW_ASSERT is a bug in the engine, never bad data.
#pragma once

namespace platform
{
[[noreturn]] void assert_failed(const char* expr, const char* file, int line);
}

#if GW_ASSERTS
#define GW_ASSERT(cond)                                                                            \
    do                                                                                             \
    {                                                                                              \
        if (!(cond))                                                                               \
            ::platform::assert_failed(#cond, __FILE__, __LINE__);                                  \
    } while (false)
#else
#define GW_ASSERT(cond) ((void)0)
#endif
