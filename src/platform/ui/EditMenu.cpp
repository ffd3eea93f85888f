/*
 * Keeps the per-environment edit menu's visibility and records a "menu" event only when it
 * actually changes; the animation flag is ignored.
 */
#include "platform/ui/EditMenu.h"

#include "platform/core/Environment.h"
#include "platform/core/Recorder.h"

namespace platform::ui {

EditMenu& EditMenu::shared() { return Environment::current().service<EditMenu>(); }

void EditMenu::setMenuVisible(bool visible, bool) {
    if (visible == visible_) return;
    visible_ = visible;
    record("menu", visible ? "edit menu shown" : "edit menu hidden");
}

}  // namespace platform::ui
