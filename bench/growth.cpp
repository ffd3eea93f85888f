// How the app's steps grow with the user's data: each step timed over a small
// and a large store of items, filled in its own format (GrowthTiming.h prints
// the two times and their ratio). The items grow tenfold (threefold for the
// page search), so a step linear in its data shows a ratio near 10 (3), one
// that grows with the square of it near 100 (9). The steps:
// - the page search over pages that are all of one type (a catalogue, a blog),
//   from the search screen's first search: the index, the folded contents, the
//   search for a word every entry holds and the rows; with the memory it peaks at;
// - bookmarks deleted all in one command, and the bookmarks listed;
// - the region set-up for the fences of the configuration at the first launch;
// - a push over a stored push history;
// - local notices that come due together, delivered by the system's stand-in;
// - the notification inbox, the recordings list and the RSS list opened.

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "FenceApp.h"
#include "GrowthTiming.h"
#include "LaunchedApp.h"
#include "ProcessMemory.h"
#include "app/MainViewController.h"
#include "feeds/RSSViewController.h"
#include "media/CCRecording.h"
#include "media/RecordListViewController.h"
#include "menu/PageSearch.h"
#include "notifications/NotificationViewController.h"
#include "platform/core/FileWrites.h"
#include "platform/core/UserDefaults.h"
#include "platform/net/Url.h"
#include "platform/services/LocalNotifications.h"
#include "platform/services/Location.h"
#include "platform/services/PushService.h"
#include "platform/text/Locale.h"
#include "platform/ui/WebView.h"
#include "reading/DBManager.h"
#include "support/LoopbackServer.h"
#include "support/ScratchEnvironment.h"
#include "support/TempFiles.h"

namespace fs = std::filesystem;

namespace {

// Items joined by `separator`, item i made by `item(i)`.
template <class Item>
std::string joined(std::size_t n, const std::string& separator, Item item) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) {
        if (i) out += separator;
        out += item(i);
    }
    return out;
}

// A command URL handed to the main screen as its page's link would be, and the turn run out.
void navigate(bench::LaunchedApp& app, const std::string& url) {
    auto& main = app.main();
    main.shouldStartLoadWithRequest(*main.webView(), platform::ui::URLRequest::withString(url),
                                    platform::ui::NavigationType::LinkClicked);
    app.env->runLoop().runUntilIdle();
}

// What the main screen presents now (none: nothing).
template <class Screen>
Screen* presented(bench::LaunchedApp& app) {
    return dynamic_cast<Screen*>(app.main().presentedViewController().get());
}

// Closes what the main screen presents.
bool closePresented(bench::LaunchedApp& app, bool ok) {
    app.main().dismissViewController(false);
    app.env->runLoop().runUntilIdle();
    return ok;
}

// ---- the page search ----

// `pages` pages, all text pages, each with its entry: every entry holds "market".
std::string oneTypeConfiguration(std::size_t pages) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<app><pageNewid>" +
           joined(pages, ",", [](std::size_t i) { return "Page " + std::to_string(i); }) + "</pageNewid><pageid>" +
           joined(pages, ",", [](std::size_t) { return std::string("textpage"); }) + "</pageid>\n" +
           joined(pages, "\n",
                  [](std::size_t i) {
                      return "<TextPage><title>Entry " + std::to_string(i) +
                             "</title><text>Opening hours and prices of the market, stall " + std::to_string(i) +
                             "</text></TextPage>";
                  }) +
           "\n</app>\n";
}

void BM_PageSearchOneType(benchmark::State& state) {
    const tovimar::PageTypeTable table = tovimar::PageTypeTable::standard();
    constexpr std::size_t kLarge = 3000;
    double peakRise = 0, peak = 0;
    std::size_t rows = 0;
    bench::timeGrowth(
        state, 1000, kLarge, 4.5,
        [](std::size_t n) {
            auto dir = std::make_unique<tovimar::test::TempDir>("tovimar-bench");
            tovimar::test::writeFile(dir->path() / "Tovimar.xml", oneTypeConfiguration(n));
            return dir;
        },
        [&](const std::unique_ptr<tovimar::test::TempDir>& dir, std::size_t n) {
            if (n == kLarge) bench::resetPeakMemory();
            const double before = bench::statusMegabytes("VmRSS:");
            const fs::path file = dir->path() / "Tovimar.xml";
            tovimar::PageIndexBuilder index(table);
            index.build(file);
            const tovimar::FoldedPageIndex folded(index.searchPageNameArr, index.pageIDArr,
                                                  platform::xmlDictionaryFromFile(file));
            rows = tovimar::resultRows(folded.search("market")).searchPageName.size();
            if (n == kLarge) {
                peak = bench::statusMegabytes("VmHWM:");
                peakRise = peak - before;
            }
        },
        [&](const auto&, std::size_t n) { return rows == n; });
    state.counters["large_peak_rise_mb"] = peakRise;
    state.counters["large_peak_mb"] = peak;
}
BENCHMARK(BM_PageSearchOneType)->Iterations(5)->Unit(benchmark::kMillisecond);

// ---- bookmarks ----

// The bookmark store holding `n` bookmarks of the book "Book", one per spine
// item, written in one transaction.
bool fillBookmarks(std::size_t n) {
    const auto& path = tovimar::DBManager::getSharedInstance().databasePath();
    sqlite3* db = nullptr;
    bool ok = platform::openSqliteStore(path, &db, SQLITE_OPEN_READWRITE) == SQLITE_OK &&
              sqlite3_exec(db, "begin; delete from EpubDetail", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_stmt* insert = nullptr;
    ok = ok && sqlite3_prepare_v2(db, "insert into EpubDetail (pgno,name,Bname,Cpgno) values(?,'Book',?,0)", -1,
                                  &insert, nullptr) == SQLITE_OK;
    for (std::size_t i = 0; ok && i < n; ++i) {
        const std::string mark = "Mark " + std::to_string(i);
        sqlite3_bind_int64(insert, 1, static_cast<sqlite3_int64>(i));
        sqlite3_bind_text(insert, 2, mark.c_str(), -1, SQLITE_TRANSIENT);
        ok = sqlite3_step(insert) == SQLITE_DONE && sqlite3_reset(insert) == SQLITE_OK;
    }
    sqlite3_finalize(insert);
    ok = ok && sqlite3_exec(db, "commit", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

void BM_BookmarksDeletedInOneCommand(benchmark::State& state) {
    bench::LaunchedApp app("bookmarks");
    bench::timeGrowth(
        state, 1000, 10000, 15,
        [](std::size_t n) {
            return fillBookmarks(n) ? "databasedeletebookmark:" + joined(n, "@$@$",
                                                                         [](std::size_t i) {
                                                                             return "Book:page_number:" +
                                                                                    std::to_string(i) +
                                                                                    ":current_page_number:0";
                                                                         })
                                    : std::string();
        },
        [&](const std::string& command, std::size_t) { navigate(app, command); },
        [](const std::string& command, std::size_t) {
            return !command.empty() && !tovimar::DBManager::getSharedInstance().findAllDAta();
        });
}
BENCHMARK(BM_BookmarksDeletedInOneCommand)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_BookmarksListed(benchmark::State& state) {
    bench::LaunchedApp app("bookmarks");
    bench::timeGrowth(
        state, 1000, 10000, 15, [](std::size_t n) { return fillBookmarks(n); },
        [&](bool, std::size_t) { navigate(app, "epubdatabase:"); },
        [&](bool filled, std::size_t n) {
            const auto calls = app.env->recorder().texts("call");
            return filled && !calls.empty() && calls.back().starts_with("successBookmark('") &&
                   calls.back().find("Mark " + std::to_string(n - 1) + "===") != std::string::npos;
        });
}
BENCHMARK(BM_BookmarksListed)->Iterations(5)->Unit(benchmark::kMillisecond);

// ---- fences ----

void BM_FenceSetUpAtFirstLaunch(benchmark::State& state) {
    bench::timeGrowth(
        state, 1000, 10000, 15, [](std::size_t n) { return std::make_unique<bench::FenceApp>(static_cast<int>(n)); },
        [](const std::unique_ptr<bench::FenceApp>& app, std::size_t) { app->parse(); },
        [](const std::unique_ptr<bench::FenceApp>&, std::size_t n) {
            return platform::LocationSimulator::current().monitoredRegions().size() == n;
        });
}
BENCHMARK(BM_FenceSetUpAtFirstLaunch)->Iterations(5)->Unit(benchmark::kMillisecond);

// ---- a push over the stored history ----

constexpr const char* kHistoryKeys[] = {"text", "date", "image", "web", "local"};

void BM_PushOverStoredHistory(benchmark::State& state) {
    bench::LaunchedApp app("push");
    int pushes = 0;
    bench::timeGrowth(
        state, 1000, 10000, 15,
        [&](std::size_t n) {
            // A history as a restored backup or an older build may leave it.
            auto& defaults = platform::UserDefaults::standard();
            for (const char* key : kHistoryKeys) {
                std::vector<std::string> list;
                for (std::size_t i = 0; i < n; ++i) list.push_back(std::string(key) + " " + std::to_string(i));
                defaults.setStringArray(list, key);
            }
            return "Bench push " + std::to_string(++pushes);
        },
        [](const std::string& text, std::size_t) {
            platform::PushService::current().deliver({{"aps", {{"alert", text}}}});
        },
        [](const std::string& text, std::size_t) {
            const auto texts = platform::UserDefaults::standard().stringArrayForKey("text");
            return texts && texts->size() == 20 && texts->back() == text;
        });
}
BENCHMARK(BM_PushOverStoredHistory)->Iterations(5)->Unit(benchmark::kMillisecond);

// ---- local notices, in the system's stand-in ----

// Notices a second apart, all kept by the system (no app runs), and then the
// device's clock set past every one of them: all come due at once, and the
// system shows them.
void BM_LocalNoticesDelivered(benchmark::State& state) {
    bench::timeGrowth(
        state, 1000, 10000, 15,
        [](std::size_t n) {
            auto scratch = std::make_unique<tovimar::test::ScratchEnvironment>();
            auto& notices = platform::LocalNotificationService::current();
            for (std::size_t i = 0; i < n; ++i) {
                platform::LocalNotification notice;
                notice.fireDate = static_cast<double>(i + 1);
                notice.alertBody = "Notice " + std::to_string(i);
                notices.schedule(notice);
            }
            scratch->loop().runUntilIdle();
            return scratch;
        },
        [](const std::unique_ptr<tovimar::test::ScratchEnvironment>& scratch, std::size_t n) {
            platform::setCurrentDate(platform::currentDate() + static_cast<double>(n + 1));
            scratch->loop().runUntilIdle();
        },
        [](const std::unique_ptr<tovimar::test::ScratchEnvironment>&, std::size_t n) {
            const auto& notices = platform::LocalNotificationService::current();
            return notices.scheduled().empty() && notices.shown().size() == n &&
                   notices.shown().back().alertBody == "Notice " + std::to_string(n - 1);
        });
}
BENCHMARK(BM_LocalNoticesDelivered)->Iterations(5)->Unit(benchmark::kMillisecond);

// ---- the lists ----

void BM_InboxOpened(benchmark::State& state) {
    bench::LaunchedApp app("inbox");
    bench::timeGrowth(
        state, 1000, 10000, 15,
        [](std::size_t n) {
            auto list = [n](const std::string& item) { return joined(n, ",", [&](std::size_t) { return item; }); };
            return "notificationpage:" +
                   joined(n, ",", [](std::size_t i) { return "Message%20" + std::to_string(i); }) + "@$@" +
                   list("1%20Jan") + "@$@" + list("0") + "@$@" + list("0") + "@$@" + list("0") + "@$@" +
                   joined(n, ",", [](std::size_t i) { return "n" + std::to_string(i); });
        },
        [&](const std::string& command, std::size_t) { navigate(app, command); },
        [&](const std::string&, std::size_t n) {
            auto* inbox = presented<tovimar::NotificationViewController>(app);
            return closePresented(app, inbox && inbox->launch().lists.rows() == n);
        });
}
BENCHMARK(BM_InboxOpened)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_RecordingsListed(benchmark::State& state) {
    bench::LaunchedApp app("recordings");
    bench::timeGrowth(
        state, 1000, 10000, 15,
        [](std::size_t n) {
            const fs::path folder = tovimar::CCRecording::recodingsDirectory().value_or("");
            fs::remove_all(folder);
            fs::create_directories(folder);
            for (std::size_t i = 0; i < n; ++i) std::ofstream(folder / ("Take " + std::to_string(i) + ".CAF")) << "caff";
            return n;
        },
        [&](std::size_t, std::size_t) {
            app.main().presentViewController(
                std::make_shared<tovimar::RecordListViewController>(tovimar::RecordListViewController::Launch{"Bench"}),
                false);
            app.env->runLoop().runUntilIdle();
        },
        [&](std::size_t, std::size_t n) {
            auto* list = presented<tovimar::RecordListViewController>(app);
            return closePresented(app, list && list->listedRecordings().size() == n);
        });
}
BENCHMARK(BM_RecordingsListed)->Iterations(5)->Unit(benchmark::kMillisecond);

// An RSS feed of `items` items with their dates, titles, links and summaries.
std::string feed(std::size_t items) {
    return "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>Bench</title>\n" +
           joined(items, "\n",
                  [](std::size_t i) {
                      const std::string n = std::to_string(i);
                      return "<item><title>Story " + n + "</title><link>http://site.test/" + n +
                             "</link><pubDate>Mon, 02 Mar 2015 " + std::to_string(10 + i % 12) + ":" +
                             std::to_string(10 + i % 50) + ":00 GMT</pubDate><description>Story " + n +
                             " of the day, with more text here.</description></item>";
                  }) +
           "</channel></rss>\n";
}

void BM_RssListed(benchmark::State& state) {
    bench::LaunchedApp app("rss");
    tovimar::test::LoopbackServer server;
    bench::timeGrowth(
        state, 1000, 10000, 15,
        [&](std::size_t n) {
            const std::string path = "/feed-" + std::to_string(n) + ".xml";
            server.reply(path, tovimar::test::ServerReply{200, feed(n), "application/rss+xml", {}});
            return "rssfeed:" + platform::percentEscapeComponent(server.url(path) + "###Bench");
        },
        [&](const std::string& command, std::size_t n) {
            navigate(app, command);
            app.env->runLoop().runUntil(
                [&] {
                    auto* list = presented<tovimar::RSSViewController>(app);
                    return list && list->parsedItemsList().size() == n && !list->spinner()->isAnimating();
                },
                60);
        },
        [&](const std::string&, std::size_t n) {
            auto* list = presented<tovimar::RSSViewController>(app);
            return closePresented(app, list && list->parsedItemsList().size() == n);
        });
}
BENCHMARK(BM_RssListed)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
