/*
 * Shows one of two alerts for a feed that failed, each with a single Dismiss button, chosen by
 * whether the server answered.
 */
#include "feeds/UnreadableFeed.h"

#include <memory>

#include "platform/ui/Alert.h"

namespace tovimar::feeds {

namespace {

void say(const char* title, const char* message) {
    // The empty weak pointer passes no delegate, and the alert is made and shown in one step.
    platform::ui::AlertView::make(title, message, std::weak_ptr<platform::ui::AlertViewDelegate>(), "Dismiss")->show();
}

}  // namespace

void sayFeedCouldNotBeRead() {
    say("Parsing Incomplete",
        "There was an error during the parsing of this feed. Not all of the feed items could parsed.");
}

void sayFeedCouldNotBeReached() {
    say("Connection Failed", "The feed's server could not be reached. Please check your network connection.");
}

void sayFeedFailed(bool answered) {
    if (answered)
        sayFeedCouldNotBeRead();
    else
        sayFeedCouldNotBeReached();
}

}  // namespace tovimar::feeds
