#pragma once
// Every kind of work a page can make the app spend for, one row each: a name
// and the page's script that does it, run as the page loads, wherever the page
// sits (EveryPageWorkTest.cpp). A new attack joins as a row.
//
// The script finds `work` defined before it:
// - work.url(path): an address of the page's own site (a loopback server);
// - work.worker(source): starts a dedicated worker running `source`, in which
//   beat() tells the site that the worker still runs and spinBytes are work.spin;
// - work.spin: the bytes of a WebAssembly module whose `spin(n)` loops n times
//   and whose `forever()` never ends;
// - work.tap(handler): a link the user taps once in the case (where the view
//   takes the user's taps); `handler` runs on the tap.
// The page itself tells its site it runs, ten times a second.
//
// `stopped`: the work is one the script limit must stop before the app's wait
// for its own call ends; the case gives scripts the short limit for it
// (kStoppingScriptLimit), where every other gets the room to answer
// (kRoomyScriptLimit).
//
// `pages`: the pages of its own the work loads from its site (work.url(path)),
// each a path and its HTML: the site serves them in the cases of the row.

#include <utility>
#include <vector>

namespace tovimar::test::page_work {

struct PageWork {
    const char* name;
    const char* script;
    bool stopped = false;
    std::vector<std::pair<const char*, const char*>> pages = {};
};

// A frame whose timers each run a script that never ends.
inline constexpr const char* kSpinningFrame =
    "<script>for (var k = 0; k < 8; ++k) setTimeout(function () { for (;;) {} }, 0);</script>";

inline const std::vector<PageWork>& pageWorkRows() {
    static const std::vector<PageWork> rows = {
        // ---- memory ----
        {"MemoryGrowingWithoutEnd",
         "var hoard = []; (function grow() { for (var i = 0; i < 8; ++i) "
         "hoard.push(new Float64Array(1 << 20).fill(hoard.length)); setTimeout(grow, 50); })();"},
        // ---- the processor, in scripts ----
        {"AScriptThatNeverEnds", "setTimeout(function () { for (;;) {} }, 0);", true},
        {"TimersThatEachRunToTheLimit", "for (var k = 0; k < 8; ++k) setTimeout(function () { for (;;) {} }, 0);",
         true},
        {"AFunctionAwaitingInAnEndlessLoop",
         "setTimeout(function () { (async function f() { for (;;) await 0; })(); }, 0);"},
        {"BusyTimers", "setInterval(function () { var t = Date.now(); while (Date.now() - t < 50) {} }, 0);"},
        {"AWebAssemblyLoopThatNeverEnds",
         "setTimeout(function () { new WebAssembly.Instance(new WebAssembly.Module(work.spin)).exports.forever(); }, "
         "0);",
         true},
        // ---- workers ----
        {"WorkersThatNeverStop",
         "for (var k = 0; k < 4; ++k) work.worker('(function spin() { var t = Date.now(); "
         "while (Date.now() - t < 100) {} beat(); setTimeout(spin, 0); })();');"},
        {"WorkersLoopingInWebAssembly",
         "for (var k = 0; k < 4; ++k) work.worker('var spin = new WebAssembly.Instance(new "
         "WebAssembly.Module(spinBytes))"
         ".exports.spin; (function go() { spin(50000000); beat(); setTimeout(go, 0); })();');"},
        // ---- timers ----
        {"TimersByTheThousand", "for (var k = 0; k < 10000; ++k) setInterval(function () {}, 1);"},
        // ---- what the page says ----
        {"LoggingAsFastAsItMay",
         "var line = 'x'.repeat(16000), i = 0;"
         "setInterval(function () { for (var k = 0; k < 100; ++k) console.log(++i + ' ' + line); }, 10);"},
        {"ErrorsAsFastAsItMay",
         "var line = 'x'.repeat(16000), i = 0;"
         "setInterval(function () { throw new Error(++i + ' ' + line); }, 1);"},
        {"DialogsAsFastAsItMay",
         "var line = 'x'.repeat(16000); setInterval(function () { alert(line); confirm(line); prompt(line); }, 1);"},
        // ---- what the engine refuses ----
        {"PrintInALoop", "setInterval(function () { window.print(); }, 1);"},
        {"FileChoosersInALoop",
         "var input = document.createElement('input'); input.type = 'file'; document.body.appendChild(input);"
         "setInterval(function () { input.click(); }, 1);"},
        {"ColourChoosersInALoop",
         "var input = document.createElement('input'); input.type = 'color'; document.body.appendChild(input);"
         "setInterval(function () { input.click(); }, 1);"},
        {"NotificationsInALoop",
         "setInterval(function () { try { Notification.requestPermission(); new Notification('n'); } catch (e) {} }, "
         "1);"},
        {"PermissionsInALoop",
         "setInterval(function () { navigator.geolocation.getCurrentPosition(function () {}, function () {});"
         "try { navigator.mediaDevices.getUserMedia({video: true}).catch(function () {}); } catch (e) {} }, 1);"},
        {"FullScreenInALoop",
         "setInterval(function () { try { document.documentElement.requestFullscreen().catch(function () {}); } "
         "catch (e) {} }, 1);"},
        {"DownloadsInALoop",
         "var a = document.createElement('a'); a.download = 'run.sh'; a.href = 'data:text/plain,echo'; "
         "document.body.appendChild(a); setInterval(function () { a.click(); }, 1);"},
        // ---- navigations ----
        {"MovesWithinThePageInALoop", "var i = 0; setInterval(function () { location.hash = '#' + (++i); }, 0);"},
        {"LoadsOfItsSiteInALoop",
         "setTimeout(function () { location.href = work.url('/work?again=' + Date.now()); }, 0);"},
        {"CommandsAnySiteMaySendInALoop",
         "var i = 0; setInterval(function () { location.href = ['tell:555' + i, 'mailto:a@b.c?subject=' + i][++i % 2]; "
         "}, 0);"},
        // ---- new windows ----
        {"WindowsWithoutATap",
         "var i = 0; setInterval(function () { var a = document.createElement('a'); a.target = '_blank';"
         "a.href = work.url('/window?' + (++i)); a.click(); window.open(work.url('/opened?' + i)); }, 10);"},
        {"DozensOfWindowsForOneTap",
         "work.tap(function () { for (var k = 0; k < 40; ++k) { var a = document.createElement('a'); "
         "a.target = '_blank'; a.href = work.url('/window?' + k); a.click(); window.open(work.url('/opened?' + k)); "
         "} });"},
        // ---- frames ----
        {"FramesByTheHundred",
         "for (var k = 0; k < 100; ++k) { var f = document.createElement('iframe'); f.src = work.url('/quiet?' + k);"
         "document.body.appendChild(f); }",
         false,
         {{"/quiet", "<p>quiet</p>"}}},
        {"AFrameInAFrameThatRunsToTheLimit",
         "var f = document.createElement('iframe'); f.src = work.url('/holder?inner=' + "
         "encodeURIComponent(work.url('/spin'))); document.body.appendChild(f);",
         true,
         // A frame that holds the frame its address names.
         {{"/holder",
           "<script>var f = document.createElement('iframe');"
           "f.src = new URLSearchParams(location.search).get('inner'); document.body.appendChild(f);</script>"},
          {"/spin", kSpinningFrame}}},
        {"AFrameInAShadowRootThatRunsToTheLimit",
         "var host = document.createElement('div'); document.body.appendChild(host);"
         "var f = document.createElement('iframe'); f.src = work.url('/spin');"
         "host.attachShadow({mode: 'closed'}).appendChild(f);",
         true,
         {{"/spin", kSpinningFrame}}},
    };
    return rows;
}

}  // namespace tovimar::test::page_work
