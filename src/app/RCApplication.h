#pragma once
// The application object. It can become first responder, so lock-screen and
// headset remote-control events reach it, and it turns each event into one
// notification that the audio player observes.

#include <string>

#include "platform/ui/Application.h"

namespace tovimar {

// Notification names of the remote-control events (no object, no user info).
extern const char* const remoteControlPlayButtonTapped;      // "play pressed"
extern const char* const remoteControlPauseButtonTapped;     // "pause pressed"
extern const char* const remoteControlStopButtonTapped;      // "stop pressed"
extern const char* const remoteControlOtherButtonTapped;     // "other pressed"
extern const char* const remoteControlForwardButtonTapped;   // "forward pressed"
extern const char* const remoteControlBackwardButtonTapped;  // "backward pressed"

class RCApplication : public platform::ui::Application {
public:
    bool canBecomeFirstResponder() const override { return true; }
    void remoteControlReceivedWithEvent(const platform::ui::RemoteControlEvent& event) override;
    void postNotificationWithName(const std::string& name);

    // The notification name for an event subtype (toggle and unknown subtypes
    // share "other pressed").
    static const char* notificationNameForSubtype(int subtype);
};

}  // namespace tovimar
