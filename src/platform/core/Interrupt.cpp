#include "platform/core/Interrupt.h"

#include <cerrno>
#include <csignal>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

struct InterruptState {
    std::mutex mutex;
    std::function<void()> cleanup;
    int pipe[2] = {-1, -1};
};

InterruptState& interruptState() {
    static InterruptState s;
    return s;
}

// The handler only writes the signal's number into the pipe: writing is safe
// inside a handler, which removing a folder is not.
void onSignal(int signal) {
    const unsigned char number = static_cast<unsigned char>(signal);
    int saved = errno;
    [[maybe_unused]] ssize_t written = ::write(interruptState().pipe[1], &number, 1);
    errno = saved;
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
        if (interruptState().cleanup) interruptState().cleanup();
    }
    // The signal again, now with its default action: the program ends as it would have.
    std::signal(number, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, number);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    ::kill(::getpid(), number);
}

}  // namespace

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
    for (int signal : {SIGINT, SIGHUP, SIGTERM}) ::sigaction(signal, &action, nullptr);
}

}  // namespace platform
