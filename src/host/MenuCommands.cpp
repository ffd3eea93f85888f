// Scenario commands of the menu screens and the notification inbox:
// `appstore live URL|absent|down` says what the App Store look-up answers.
// It scripts the same loopback server `serve appstore.lookupUrl /lookup`
// starts (one is started when the scenario has none), so a scenario can use
// either form.

#include <string>

#include <nlohmann/json.hpp>

#include "common/AppSettings.h"
#include "host/Host.h"

namespace tovimar::host {

namespace {

bool appstore(Scenario& s, const Arguments& args) {
    const std::string& what = args[0];
    int status = 200;
    std::string body;
    if (what == "live" && args.size() == 2 && !args[1].empty()) {
        nlohmann::json reply = {{"resultCount", 1}, {"results", {{{"trackViewUrl", args[1]}}}}};
        body = reply.dump();
    } else if (what == "absent" && args.size() == 1) {
        body = R"({"resultCount":0,"results":[]})";
    } else if (what == "down" && args.size() == 1) {
        status = 503;  // no JSON: the app takes it as no answer
    } else {
        s.fail("appstore needs live URL, absent or down");
        return false;
    }
    if (!serveReply(s, settings::kAppStoreLookupUrl, "/lookup", status, body)) return false;
    s.out() << "  the App Store look-up answers: " << (what == "live" ? "live at " + args[1] : what) << "\n";
    return true;
}

const HostCommands registration{
    {"appstore", "appstore live URL|absent|down  what the App Store look-up answers (the app's store page, none, no answer)",
     &appstore},
};

}  // namespace

}  // namespace tovimar::host
