#pragma once
// The memory of the engine's page processes, watched from a thread of the
// program's own. The engine's own monitor of a page process's memory measures
// in that process, on its main thread, between the page's tasks: a page that
// keeps that thread busy (a script that fills memory without yielding, the
// engine freeing what it can at its thresholds, a machine so busy that the
// thread waits its turn) goes on taking memory for as long as it does. This
// watch reads each page process's memory every kLookEvery from outside it,
// and ends a process the moment it holds more than its limit: what a page
// process holds past its limit is what it can take between two looks, which
// nothing the page does puts off (on a busy machine, only the time the
// watch's thread waits for a core is added).
//
// Each page process names itself as a page comes into it (the page guard's
// "page-process" message): a process is watched only when it is one of the
// engine's page processes below this program, so a process that names
// another is never ended by it.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

namespace platform::ui::webkit {

// What a process holds of its own in bytes, from the text of its
// /proc/PID/status: its anonymous memory and its shared memory (RssAnon and
// RssShmem), without the files it maps (the engine's libraries, shared with
// every process), as the engine's own limit counts its anonymous memory.
// Nothing when the text has no RssAnon line (a process that ended, a short read).
std::optional<std::size_t> heldBytes(std::string_view status);

// The name (cut at 15 letters) and the parent's id of a process, read from
// the text of its /proc/PID/stat; nothing for text that is not one.
struct ProcessStat {
    std::string_view name;
    int parent = 0;
};
std::optional<ProcessStat> processStat(std::string_view stat);

class PageMemoryWatch {
public:
    // How often each watched process's memory is read.
    static constexpr std::chrono::milliseconds kLookEvery{10};

    PageMemoryWatch() = default;
    ~PageMemoryWatch();
    PageMemoryWatch(const PageMemoryWatch&) = delete;
    PageMemoryWatch& operator=(const PageMemoryWatch&) = delete;

    // Watches process `pid` against `limitBytes` (0: none) from now until it
    // ends, when it is one of the engine's page processes below this program
    // (one already watched keeps its first limit: a process serves one
    // context). Whether it is watched.
    bool watch(int pid, std::size_t limitBytes);
    // Whether the watch ended process `pid` past its limit (every view of the
    // process asks; a process of the same id watched later is not it).
    bool endedPastLimit(int pid);

private:
    struct Watched {
        int pid = 0;
        int handle = -1;  // the process's descriptor, which signals it and no other
        int status = -1;  // its /proc/PID/status, open: read again at each look
        std::size_t limit = 0;
    };
    void run();
    void look();
    static void forget(Watched& w);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<Watched> watched_;
    // The processes it ended past their limit, the latest last (a few: each
    // view of one asks as soon as the engine reports the end).
    std::deque<int> ended_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace platform::ui::webkit
