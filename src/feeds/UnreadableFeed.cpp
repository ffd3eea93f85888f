#include "feeds/UnreadableFeed.h"

#include <memory>

#include "platform/ui/Alert.h"

namespace tovimar::feeds {

void sayFeedCouldNotBeRead() {
    platform::ui::AlertView::make(
        "Parsing Incomplete",
        "There was an error during the parsing of this feed. Not all of the feed items could parsed.",
        std::weak_ptr<platform::ui::AlertViewDelegate>(), "Dismiss")
        ->show();
}

}  // namespace tovimar::feeds
