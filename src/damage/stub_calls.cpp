/*
 * Counts a call on its receiver's record and logs the first of each kind, with describe_vec as a
 * helper for writing vectors into the arguments.
 */
#include "damage/stub_calls.h"

#include "platform/core/format.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"

#include <set>

namespace game
{
void note_stub_call(const platform::Component& receiver, StubCalls& record, std::string_view op,
                    std::string args)
{
    ++record.calls;
    record.last = std::string(op) + "(" + args + ")";
    // One set serves all receivers and leaves out the arguments, so a second object of the same
    // type adds no log line.
    static std::set<std::string, std::less<>> told;
    std::string kind = receiver.type().name + "." + std::string(op);
    if (told.insert(kind).second)
        platform::log_info(kind + " is not built yet; first call on " + receiver.object().path() +
                           ": " + record.last);
}

std::string describe_vec(float x, float y, float z)
{
    return "(" + platform::format_general(x) + ", " + platform::format_general(y) + ", " +
           platform::format_general(z) + ")";
}
} // namespace game
