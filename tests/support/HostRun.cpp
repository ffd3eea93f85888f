#include "support/HostRun.h"

#include <cstdlib>

#include <sys/wait.h>

#include "support/TempFiles.h"

namespace tovimar::test {

namespace {
std::string quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        if (c == '\'')
            out += "'\\''";
        else
            out.push_back(c);
    }
    return out + "'";
}
}  // namespace

HostRun runHostCommand(const std::string& args, const std::string& input) {
    TempDir dir("tovimar-host-run");
    writeFile(dir.path() / "in.txt", input);
    std::string cmd = quoted(TOVIMAR_HOST_BINARY) + " " + args + " < " + quoted((dir.path() / "in.txt").string()) +
                      " > " + quoted((dir.path() / "out.txt").string()) + " 2> " +
                      quoted((dir.path() / "err.txt").string());
    HostRun r;
    int status = std::system(cmd.c_str());
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = readFileOrEmpty(dir.path() / "out.txt");
    r.err = readFileOrEmpty(dir.path() / "err.txt");
    return r;
}

HostRun runHostScenario(const std::filesystem::path& bundle, const std::filesystem::path& home,
                        const std::string& scenario, const std::string& extraArgs) {
    std::string args = "run --virtual-clock --bundle " + quoted(bundle.string()) + " --home " + quoted(home.string());
    if (!extraArgs.empty()) args += " " + extraArgs;
    return runHostCommand(args, scenario);
}

std::filesystem::path sampleBundle() { return std::filesystem::path(TOVIMAR_SOURCE_DIR) / "examples" / "bundle"; }

}  // namespace tovimar::test
