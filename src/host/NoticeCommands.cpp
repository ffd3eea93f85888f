// Scenario commands for the notices the system keeps while the app is not
// running: a tap on one of them launches the app with it.

#include "host/Host.h"
#include "platform/text/TextPieces.h"
#include "platform/ui/Application.h"

namespace tovimar::host {

namespace {

// Runs only before the app has launched: the host holds the launch back while
// the system shows notices as it starts, until the scenario's first line.
bool launch(Scenario& s, const Arguments& args) {
    auto& app = platform::ui::Application::shared();
    if (app.launched()) {
        s.fail(
            "the app is running: a notice launches it only as the first line of a run that starts with notices "
            "shown (open a shown notice with 'notification open N')");
        return false;
    }
    auto index = args.size() == 2 ? wholeNumber(args[1]) : std::optional<long>(0);
    const bool valid = (args.size() == 1 || args.size() == 2) && args[0] == "notice" && index && *index >= 0;
    if (!valid || !app.openShownLocalNotification(static_cast<std::size_t>(*index))) {
        s.fail(valid ? "no shown notification " + std::to_string(*index) : std::string("launch needs notice [N]"));
        return false;
    }
    settle();
    return true;
}

const HostCommands registration{
    {"launch",
     "launch notice [N]         the app is not running: the user taps shown notice N (from 0), which launches it "
     "with the notice",
     &launch},
};

}  // namespace

LinesBeforeLaunch runLinesBeforeLaunch(Scenario& scenario, std::istream& in) {
    LinesBeforeLaunch out;
    while (auto read = scenario.readLine(in)) {
        const std::string& line = *read;
        std::string word = platform::trimmed(line);
        word = word.substr(0, word.find_first_of(" \t"));
        const bool comment = word.empty() || word[0] == '#';
        if (!comment && word != "launch") {
            out.held = line;
            break;
        }
        out.failed = !scenario.runLine(line);
        if (!comment) break;
    }
    out.failed = out.failed || scenario.readFailed();
    return out;
}

}  // namespace tovimar::host
