#pragma once
// What a notification role takes of the main screen's page: its page calls go
// there through this function, which the role's owner hands it (the main
// screen's `evaluatePageCall`), so the role never sees the screen's class.

#include <functional>

#include "platform/core/Recorder.h"

namespace tovimar {

// Evaluates a page call in the main screen's page web view; nothing while
// there is no main screen or no page.
using PageCalls = std::function<void(const platform::MarkedText& script)>;

}  // namespace tovimar
