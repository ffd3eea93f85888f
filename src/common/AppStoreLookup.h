#pragma once
// The App Store look-up of this app by its bundle identifier: a GET of the
// look-up address (setting "appstore.lookupUrl") with "bundleId=" and the
// identifier, within the look-up time-out ("appstore.lookupTimeout"), always
// asked without waiting: a screen that shows the answer fills it in when it
// comes, and an action that needs the answer to go on (Rate, Share) goes on
// then; the app answers the user meanwhile. Each screen reacts in its own way,
// so the result only says what came back.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/net/Http.h"

namespace tovimar {

struct AppStoreLookup {
    bool replied = false;                     // the reply was JSON
    bool isObject = false;                    // ... and a JSON object
    std::size_t resultCount = 0;              // entries of its "results" list (0 when it has none)
    std::optional<std::string> storeAddress;  // the first result's "trackViewUrl", when it is text
    // The reply says the app is not (yet) in the store.
    bool notInStore() const { return replied && resultCount == 0; }
};

// Asks without waiting: `done` runs on the main run loop with the result (no
// reply: `replied` false), unless the handle was cancelled first.
platform::HttpClient::Handle lookUpAppInStoreLater(std::function<void(const AppStoreLookup&)> done);

// What an action the user asked of the store (a look-up, a song search) says
// when the store gave no reply it can read: "Alert" / "Cannot connect to app
// store" / "Ok", localised.
void sayStoreCannotBeReached();

// What an action the user asked of the store says when the store does not list
// the app (yet): "Oops" / "App is still not live at iTunes", localised, with
// the button `button` (each screen words it its own way).
void sayAppNotInStore(const std::string& button);

// Reads a reply of the App Store's web services (the look-up, the song search):
// a JSON object whose "results" array lists what was found. A reply that is
// not JSON has `replied` false; one that is not an object, or has no
// "results" array, counts as a reply with no results.
AppStoreLookup readAppStoreReply(std::string_view body);

}  // namespace tovimar
