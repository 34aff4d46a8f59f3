#include "platform/core/ref.h"

#include "platform/core/assert.h"

namespace platform
{
uint32_t HandleTable::acquire(Handled* target)
{
    if (!free_.empty())
    {
        uint32_t index = free_.back();
        free_.pop_back();
        slots_[index].target = target;
        return index;
    }
    slots_.push_back(HandleSlot{target, 1});
    return static_cast<uint32_t>(slots_.size() - 1);
}

void HandleTable::release(uint32_t index)
{
    GW_ASSERT(index > 0 && index < slots_.size()); // a handle released twice or never acquired
    HandleSlot& s = slots_[index];
    s.target = nullptr;
    // Generation 0 is never handed out, so a default RawRef never matches a live slot.
    if (++s.generation == 0)
        s.generation = 1;
    free_.push_back(index);
}

[[noreturn]] void throw_missing_reference(const char* type_name)
{
    throw MissingReference(std::string("use of a missing ") + type_name);
}
} // namespace platform
