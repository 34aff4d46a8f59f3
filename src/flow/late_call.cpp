/*
 * Runs an operation on a component known only by its registered type name. The type name is
 * resolved first, then each root object is searched depth first for an active carrier, and only
 * then is the operation looked up and called with a copy of the arguments.
 */
#include "flow/late_call.h"

#include "platform/core/world.h"

#include <string>
#include <vector>

namespace game
{
namespace
{
platform::Component* first_active(platform::Object& o, const platform::TypeInfo& type)
{
    // An inactive object ends the search of its whole branch, so nothing beneath it can be the
    // target.
    if (!o.active_in_hierarchy())
        return nullptr;
    if (platform::Component* c = o.get_component(type))
        return c;
    for (platform::Object* child : o.children())
        if (platform::Component* c = first_active(*child, type))
            return c;
    return nullptr;
}
} // namespace

bool call_on_first(platform::World& world, std::string_view type, std::string_view operation,
                   std::initializer_list<platform::Value> args)
{
    const platform::TypeInfo* info = platform::find_type(type);
    if (!info)
        return false;
    platform::Component* target = nullptr;
    for (platform::Object* root : world.roots())
        if ((target = first_active(*root, *info)))
            break;
    if (!target)
        return false;
    const platform::OpInfo* op = info->op(operation);
    if (!op)
        return false;
    std::vector<platform::Value> values(args);
    std::string error;
    if (!op->call(*target, values, error))
    {
        // Unlike the quiet false returns above, a call that fails leaves a fault against the
        // target.
        platform::report_fault(*target, operation, error);
        return false;
    }
    return true;
}
} // namespace game
