/*
 * Turns remote-control events into named notifications. Each event's subtype maps to one of six
 * fixed names, which is then posted on the default notification center for observers to handle.
 */
#include "app/RCApplication.h"

#include "platform/core/NotificationCenter.h"

namespace tovimar {

const char* const remoteControlPlayButtonTapped = "play pressed";
const char* const remoteControlPauseButtonTapped = "pause pressed";
const char* const remoteControlStopButtonTapped = "stop pressed";
const char* const remoteControlOtherButtonTapped = "other pressed";
const char* const remoteControlForwardButtonTapped = "forward pressed";
const char* const remoteControlBackwardButtonTapped = "backward pressed";

const char* RCApplication::notificationNameForSubtype(int subtype) {
    switch (subtype) {
        case 100: return remoteControlPlayButtonTapped;
        case 101: return remoteControlPauseButtonTapped;
        case 102: return remoteControlStopButtonTapped;
        case 104: return remoteControlForwardButtonTapped;
        case 105: return remoteControlBackwardButtonTapped;
        // Unlisted subtypes share one name, so for example 103 and 106 both post "other pressed"
        // and observers cannot tell them apart.
        default: return remoteControlOtherButtonTapped;  // toggle (103) and anything else
    }
}

void RCApplication::remoteControlReceivedWithEvent(const platform::ui::RemoteControlEvent& event) {
    // Only the subtype is used; the event's other fields are dropped.
    postNotificationWithName(notificationNameForSubtype(event.subtype));
}

void RCApplication::postNotificationWithName(const std::string& name) {
    platform::NotificationCenter::defaultCenter().post(name);
}

}  // namespace tovimar
