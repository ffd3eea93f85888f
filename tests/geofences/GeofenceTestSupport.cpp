#include "GeofenceTestSupport.h"

#include <gtest/gtest.h>

#include "app/MainViewController.h"
#include "platform/services/Device.h"
#include "platform/services/Location.h"
#include "platform/text/Locale.h"

namespace tovimar::test {

std::string fenceXml(const Fence& f) {
    auto el = [](const std::string& name, const std::string& value) {
        return "<" + name + ">" + value + "</" + name + ">";
    };
    std::string out = "<fencingData>" + el("latitudeFence", f.lat) + el("longitudeFence", f.lon) +
                      el("distanceType", f.unit) + el("fenceRadius", f.radius) + el("fenceMessage", f.message);
    if (f.anyTime) {
        out += el("scheduleType", "anyTime");
    } else {
        out += el("scheduleType", "weekly");
        for (const char* day : {"pushScheduleMon", "pushScheduleTue", "pushScheduleWed", "pushScheduleThur",
                                "pushScheduleFri", "pushScheduleSat", "pushScheduleSun"}) {
            auto it = f.windows.find(day);
            out += el(day, it == f.windows.end() ? "" : it->second);
        }
        out += el("pushScheduleDate", f.dateStart) + el("pushScheduleDateEnd", f.dateEnd);
    }
    out += el("fenceMsgInternalUrl", f.internal) + el("fenceMsgUrl", f.web) + el("fenceMsgImage", f.image) +
           el("fenceMsgSound", f.sound) + "</fencingData>";
    return out;
}

void parseFences(TestApp& t, const std::vector<Fence>& fences) {
    std::string elements = "<appName>Fence App</appName><fence>true</fence>";
    for (const auto& f : fences) elements += fenceXml(f);
    t.writeHomeFile("Documents/Tovimar.xml",
                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<app>\n" + elements + "\n</app>\n");
    t.mainScreen().loadDataFromXML();
    t.runUntilIdle();
}

void setDate(const std::string& text) {
    auto date = platform::dateFromStringWithPattern(text, "yyyy-MM-dd HH:mm:ss");
    ASSERT_TRUE(date) << text;
    platform::setCurrentDate(*date);
}

TestAppOptions locationApp() {
    TestAppOptions o;
    o.sampleBundle = false;
    return o;
}

void allowLocation() {
    platform::Device::current().setTimeZone("UTC");
    auto& sim = platform::LocationSimulator::current();
    sim.setServicesEnabled(true);
    if (!sim.mayLocate()) sim.setStatus(platform::AuthorizationStatus::AuthorizedAlways);
}

std::string beaconEntry(const std::string& uuid, int major, int minor, const std::string& status,
                        const std::string& message, const std::string& coupon, const std::string& page,
                        const std::string& hours) {
    return uuid + "@@" + std::to_string(major) + "@@" + std::to_string(minor) + "@@" + status + "@@" + message +
           "@@" + coupon + "@@" + page + "@@" + hours;
}

}  // namespace tovimar::test
