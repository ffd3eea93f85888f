// The e-book reader on the live engine: the page count comes from the real
// layout of the chapter in columns one view wide, and a page turn scrolls the
// page to its column.

#include <string>

#include <gtest/gtest.h>

#include "VirtualDisplay.h"
#include "platform/core/Sandbox.h"
#include "platform/ui/LiveWebEngine.h"
#include "platform/ui/WebView.h"
#include "reading/BookFixtures.h"
#include "reading/EpubReaderViewController.h"
#include "reading/Pagination.h"
#include "support/TestApp.h"

namespace tovimar::test {
namespace {

TEST(LiveReader, CountsThePagesOfTheRealLayoutAndTurnsToTheirColumns) {
    std::string why;
    ASSERT_TRUE(haveDisplay(&why)) << why;
    TestAppOptions options;
    options.settings[platform::ui::kWebEngineSetting] = platform::ui::kLiveWebEngine;
    TestApp t(options);
    // A chapter of many paragraphs spans several columns; the others are short.
    auto entries = books::epubEntries(3);
    entries[4].data = books::chapterXhtml(1, 120);
    for (const auto& entry : entries)
        if (!entry.name.ends_with("/"))
            writeFile(t.env().sandbox().documents() / "Downloads/book" / entry.name, entry.data);

    t.navigate("epubreader:book:page_number:0");
    auto* reader = dynamic_cast<EpubReaderViewController*>(t.topScreen());
    ASSERT_NE(reader, nullptr);
    auto& view = *reader->webview();
    ASSERT_TRUE(t.env().runLoop().runUntil([&] { return !view.isLoading() && reader->pagesInItem() > 0; }, kLiveWaitSeconds));
    double width = view.bounds().width();
    std::string scrollWidth = view.runPageScript(std::string(reading::kScrollWidthScript)).value;
    EXPECT_EQ(reader->pagesInItem(), static_cast<std::int64_t>(std::stoi(scrollWidth) / width));
    EXPECT_GT(reader->pagesInItem(), 2);

    reader->gotoNextPage();
    t.runUntilIdle();
    EXPECT_EQ(view.runPageScript("window.scrollX").value, std::to_string(static_cast<int>(width)));

    // The next chapter is short: one page.
    while (reader->pageInItem() + 1 < reader->pagesInItem()) reader->gotoNextPage();
    reader->gotoNextPage();
    ASSERT_TRUE(t.env().runLoop().runUntil(
        [&] { return !view.isLoading() && view.currentUrl().find("two.xhtml") != std::string::npos; }, kLiveWaitSeconds));
    t.runUntilIdle();
    EXPECT_EQ(reader->pagesInItem(), 1);
}

}  // namespace
}  // namespace tovimar::test
