// The handlers of the payment commands. No handler is built yet; each is a
// function of this file offered in `handlers()` under its command's name, as
// DeviceCommands.cpp does.

#include "router/PaymentCommands.h"

namespace tovimar::router::payments {

std::span<const NamedHandler> handlers() { return {}; }

}  // namespace tovimar::router::payments
