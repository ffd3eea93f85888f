#pragma once
// How the EPUB reader lays a spine item out in pages: page scripts that
// install a style sheet putting the item's content in columns exactly one view
// wide and one view high, the page count read back from the document's scroll
// width, the scripts that scroll to one column, and the page-curl transition
// of a turn. Plain functions: the reader runs them in its web view.

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/Recorder.h"
#include "platform/ui/Transition.h"

namespace tovimar::reading {

// The script whose answer is the laid-out document's width.
inline constexpr std::string_view kScrollWidthScript = "document.documentElement.scrollWidth";
// The key the page-curl transition is kept under on the web view's layer (a
// new turn replaces the last).
inline constexpr const char* kPageCurlKey = "WebPageCurl";

// The style sheet for a web view `width` x `height` at text size `fontSize`
// (percent), in the order to evaluate them; with `night`, the night rules follow.
std::vector<platform::MarkedText> paginationScripts(double width, double height, std::int64_t fontSize, bool night);

// The ten colour rules of night mode: white on black when `on`, else black on white.
std::vector<platform::MarkedText> nightModeScripts(bool on);

// The pages of an item: the leading whole number of the page's answer to the
// scroll width, as a single-precision number, over the bounds width, truncated
// toward zero. 0 when the width is not positive (nothing laid out).
std::int64_t pageCountFromScrollWidth(std::string_view answer, double boundsWidth);

// The two scripts that show page `page` of an item laid out `boundsWidth` wide
// (the offset page x width, computed in double and handed on in single precision).
std::vector<platform::MarkedText> pageScrollScripts(std::int64_t page, double boundsWidth);

// The page curl of a turn: from the right going forward, from the left going back.
platform::ui::Transition pageCurl(bool forward);

}  // namespace tovimar::reading
