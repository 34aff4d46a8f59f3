/*
 * Builds and throws the exception for using a missing reference.
 */
#include "platform/core/ref.h"

namespace platform
{
[[noreturn]] void throw_missing_reference(const char* type_name)
{
    throw MissingReference(std::string("use of a missing ") + type_name);
}
} // namespace platform
