#pragma once
// The live web engine's processes of this program (its page processes and its
// network processes, children of the program that runs the engine), read from
// /proc: how much memory each holds and how much processor time it has had.
// And a watch that follows their memory, and the program's own, while a test
// runs, with a bound no engine process may pass: one that passes it is ended
// at once (the test fails on it), so that a page that fills memory without end
// cannot take the machine's.

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tovimar::test {

struct EngineProcess {
    int pid = 0;
    std::string name;  // as the system names it ("WebKitWebProces", cut at 15 letters)
    // What it holds of its own, in MB: its resident memory less the files it
    // maps (the engine's libraries, shared with every other process, about
    // 140 MB), which is what the engine's memory limit of a page process counts.
    double residentMB = 0;
    double cpuSeconds = 0;  // user and system time so far
};

// The engine's processes that run now (descendants of this program; one that
// ended and is not yet reaped is not counted).
std::vector<EngineProcess> engineProcesses();
// The ids of those of them that run pages.
std::set<int> pageProcesses();
// The resident memory of this program, in MB, less what a sanitizer's
// allocator holds that the program no longer uses (the freed memory it keeps
// in quarantine to catch a use after free, and its free lists): the memory
// the program itself holds, with or without the sanitizers.
double ownResidentMB();
// The processor seconds process `pid` has had so far; nothing when it has ended.
std::optional<double> cpuSecondsOf(int pid);

// Follows, on a thread of its own, the peak memory of this program and of each
// engine process from its start to stop() (or its end). An engine process that
// holds more than `engineBoundMB` is ended at once.
class MemoryWatch {
public:
    explicit MemoryWatch(double engineBoundMB);
    ~MemoryWatch();
    MemoryWatch(const MemoryWatch&) = delete;
    MemoryWatch& operator=(const MemoryWatch&) = delete;

    struct Peaks {
        double ownMB = 0;  // this program's peak
        // Each engine process's peak (pid and name), and those the watch ended.
        std::map<int, EngineProcess> engine;
        std::vector<EngineProcess> ended;
    };
    // What it saw so far (the watch goes on).
    Peaks peaks() const;
    void stop();

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace tovimar::test
