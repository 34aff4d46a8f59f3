/*
 * Shows and hides the quit confirmation and turns key presses into steps through it. Open or
 * closed is read from the panel object itself, so no separate flag can disagree with it.
 */
#include "flow/quit_dialog.h"

#include "flow/settings_panel.h"
#include "platform/app/runner.h"
#include "platform/core/world.h"

namespace game
{
GW_COMPONENT(QuitDialog)
{
    GW_FIELD(panel).required();
    GW_FIELD(settings);
    GW_OP(open);
    GW_OP(quit);
    GW_OP(cancel);
    GW_OP(show_settings);
}

bool QuitDialog::is_open() const
{
    return panel && panel->active_in_hierarchy();
}

void QuitDialog::update()
{
    const platform::Input& in = world().input();
    if (!in.key_down("Escape") && !in.key_down("Pad B"))
        return;
    // One press undoes one layer: settings first, then the dialog. With neither up, Escape opens
    // the dialog, while Pad B does nothing.
    if (settings && settings->is_open())
        settings->close();
    else if (is_open())
        cancel();
    else if (in.key_down("Escape"))
        open();
}

void QuitDialog::open()
{
    if (panel)
        panel->set_active(true);
}

void QuitDialog::cancel()
{
    if (panel)
        panel->set_active(false);
}

void QuitDialog::quit()
{
    platform::request_quit();
}

void QuitDialog::show_settings()
{
    if (settings)
        settings->open();
    else
        platform::report_fault(*this, "settings", "no settings panel");
}
} // namespace game
