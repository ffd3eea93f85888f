// The handlers of the appointment and sign-up commands. No handler is built
// yet; each is a function of this file offered in `handlers()` under its
// command's name, as DeviceCommands.cpp does.

#include "router/AppointmentCommands.h"

namespace tovimar::router::appointments {

std::span<const NamedHandler> handlers() { return {}; }

}  // namespace tovimar::router::appointments
