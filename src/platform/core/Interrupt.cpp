#include "platform/core/Interrupt.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

struct InterruptState {
    std::mutex mutex;
    std::function<void()> cleanup;
    bool cleanedUp = false;
    int pipe[2] = {-1, -1};
    // The signal that came, for an end that does not come from the watch.
    std::atomic<int> received{0};
};

InterruptState& interruptState() {
    static InterruptState s;
    return s;
}

// The handler only writes the signal's number into the pipe: writing is safe
// inside a handler, which removing a folder is not.
void onSignal(int signal) {
    const unsigned char number = static_cast<unsigned char>(signal);
    interruptState().received = signal;
    int saved = errno;
    [[maybe_unused]] ssize_t written = ::write(interruptState().pipe[1], &number, 1);
    errno = saved;
}

// Runs the clean-up unless it ran already; callers hold the state's mutex.
void cleanUpOnce() {
    InterruptState& s = interruptState();
    if (s.cleanedUp) return;
    s.cleanedUp = true;
    if (s.cleanup) s.cleanup();
}

// The signal again, now with its default action: the program ends as it would have.
void endBySignal(int number) {
    std::signal(number, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, number);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    ::kill(::getpid(), number);
}

void watch() {
    unsigned char number = 0;
    ssize_t got;
    do {
        got = ::read(interruptState().pipe[0], &number, 1);
    } while (got < 0 && errno == EINTR);
    if (got != 1) return;
    {
        std::lock_guard<std::mutex> lock(interruptState().mutex);
        cleanUpOnce();
    }
    endBySignal(number);
}

}  // namespace

void cleanUpAndEnd(int code, const char* why) {
    InterruptState& s = interruptState();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        cleanUpOnce();
    }
    if (int number = s.received) {
        endBySignal(number);
        // The watch may end the program first; the signal ends it meanwhile.
        for (;;) ::pause();
    }
    std::fflush(nullptr);
    if (why) std::fprintf(stderr, "%s\n", why);
    ::_exit(code);
}

void endIfInterrupted() {
    if (interruptState().received) cleanUpAndEnd(1, nullptr);
}

void cleanUpOnInterrupt(std::function<void()> cleanup) {
    InterruptState& s = interruptState();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.cleanup = std::move(cleanup);
    if (s.pipe[0] >= 0) return;
    if (::pipe2(s.pipe, O_CLOEXEC) != 0) return;
    std::thread(watch).detach();
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGINT, SIGHUP, SIGTERM, SIGQUIT}) ::sigaction(signal, &action, nullptr);
}

}  // namespace platform
