/*
 * Starts an Xvfb server for the test program when DISPLAY is unset or empty, then sets DISPLAY to
 * it. As a googletest global environment, SetUp runs before the first test and TearDown after the
 * last. The child gets the pipe's write end, on which Xvfb writes its display number. The parent
 * blocks reading that number. On any failure why_ keeps the reason and DISPLAY stays unset, which
 * haveDisplay then reports.
 */
#include "VirtualDisplay.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace tovimar::test {

namespace {

class VirtualDisplay : public ::testing::Environment {
public:
    void SetUp() override {
        if (const char* display = std::getenv("DISPLAY"); display && *display) return;
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            why_ = std::string("no pipe for Xvfb: ") + std::strerror(errno);
            return;
        }
        pid_t parent = ::getpid();
        pid_ = ::fork();
        if (pid_ == 0) {
            // Xvfb goes when this program goes, however it ends.
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            // If the parent died before prctl took effect, no signal would ever come, so the child
            // leaves at once instead of starting Xvfb.
            if (::getppid() != parent) ::_exit(1);
            ::close(fds[0]);
            ::fcntl(fds[1], F_SETFD, 0);  // Xvfb writes its display number here
            int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, 0);
            ::dup2(null, 1);
            ::dup2(null, 2);
            std::string fd = std::to_string(fds[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                     "-noreset", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        if (pid_ < 0) {
            why_ = std::string("Xvfb could not start: ") + std::strerror(errno);
            ::close(fds[0]);
            return;
        }
        // Xvfb says its display number once it accepts connections.
        std::string number;
        // Each byte must come within 30 s of the last; a timeout, a poll or read error, the end of
        // the pipe or a newline ends the number.
        pollfd wait{fds[0], POLLIN, 0};
        char c;
        while (::poll(&wait, 1, 30000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(fds[0]);
        if (number.empty()) {
            why_ = "Xvfb did not start (is the xvfb package installed?)";
            stop();
            return;
        }
        ::setenv("DISPLAY", (":" + number).c_str(), 1);
    }

    void TearDown() override { stop(); }

    std::string why_;

private:
    void stop() {
        // pid_ is not positive when no child was started or fork failed, so nothing is killed
        // then. It is reset after the wait, so a second call does nothing.
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

    pid_t pid_ = -1;
};

VirtualDisplay* const display =
    static_cast<VirtualDisplay*>(::testing::AddGlobalTestEnvironment(new VirtualDisplay));

}  // namespace

bool haveDisplay(std::string* why) {
    const char* current = std::getenv("DISPLAY");
    if (current && *current) return true;
    if (why) *why = display->why_.empty() ? "no display" : display->why_;
    return false;
}

}  // namespace tovimar::test
