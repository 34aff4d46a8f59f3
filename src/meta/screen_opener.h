// ScreenOpener: opens a menu screen as a fresh copy of its hidden template, so every opening
// lays the screen out and runs it from the start, and closes it again. Bound to menu buttons.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace game
{
class ScreenOpener final : public platform::Component
{
public:
    platform::Ref<platform::Object> screen; // the hidden template of the screen
    platform::Ref<platform::Object> opened; // the open copy, none while closed

    void open(); // closes an open copy first
    void close();
};
} // namespace game
