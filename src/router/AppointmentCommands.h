#pragma once
// Handlers of the appointment and sign-up commands, which send the page's
// appointment and registration forms to the builder's server: `apointment`,
// `uploadmultiplefilesappointment`, `uploadsignup`.

#include <span>

#include "router/CommandTable.h"

namespace tovimar::router::appointments {

// This area's handlers by command name; the command table takes them from here.
std::span<const NamedHandler> handlers();

}  // namespace tovimar::router::appointments
