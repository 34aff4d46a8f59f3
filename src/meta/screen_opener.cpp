/*
 * Opening instantiates the template under its own parent, or at the top level when it has none,
 * and `opened` is the link by which a later close finds the copy to destroy.
 */
#include "meta/screen_opener.h"

#include "platform/core/registry.h"
#include "platform/core/world.h"

namespace game
{
GW_COMPONENT(ScreenOpener)
{
    GW_FIELD(screen).required();
    GW_FIELD(opened);
    GW_OP(open);
    GW_OP(close);
}

void ScreenOpener::open()
{
    // Comes before the template check, so even a failed open closes the previous copy.
    close();
    if (!screen)
    {
        platform::report_fault(*this, "screen", "no screen to open");
        return;
    }
    platform::Object* parent = screen->parent();
    platform::Object& copy =
        parent ? world().instantiate(*screen, *parent) : world().instantiate(*screen);
    copy.name = screen->name; // scripts and clicks find the screen by its own name
    copy.set_active(true);
    opened = &copy;
}

void ScreenOpener::close()
{
    if (opened)
    {
        opened->set_active(false);
        world().destroy(*opened);
    }
    opened.reset();
}
} // namespace game
