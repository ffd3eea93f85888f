// The host program: runs an app bundle headless and prints what a user would see.

#include <iostream>

#include "host/CommandLine.h"
#include "platform/ui/LiveWebEngine.h"

int main(int argc, char** argv) {
    const int code = tovimar::host::runCommandLine(argc, argv, std::cin, std::cout, std::cerr);
    std::cout.flush();
    if (platform::ui::liveWebEngineStarted()) platform::ui::endProgramWithLiveWebEngine(code);
    return code;
}
