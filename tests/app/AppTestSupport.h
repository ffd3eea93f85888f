#pragma once
// Small helpers of the app's tests: configuration documents and test apps
// whose bundle carries one.

#include <ostream>
#include <string>

#include "platform/ui/Geometry.h"
#include "support/TestApp.h"

namespace platform::ui {
// Frames and points as "(x, y, w, h)" and "(x, y)" in test failures.
inline void PrintTo(const Rect& r, std::ostream* os) { *os << r.toString(); }
inline void PrintTo(const Point& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }
}  // namespace platform::ui

namespace tovimar::test {

// A configuration document with `elements` inside its root element.
inline std::string configXml(const std::string& elements) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<app>\n" + elements + "\n</app>\n";
}

// Options for a test app on the named device.
inline TestAppOptions onDevice(const std::string& device) {
    TestAppOptions o;
    o.device = device;
    return o;
}

// Options for a test app whose bundle copy of the configuration is `xml`.
inline TestAppOptions withBundleConfig(const std::string& xml, const std::string& device = "iphone6") {
    TestAppOptions o;
    o.device = device;
    o.bundleFiles["www/tovimar.xml"] = xml;
    return o;
}

// Options for a later launch: the Documents copy is `xml` and the first launch is over.
inline TestAppOptions withDocumentsConfig(const std::string& xml, const std::string& device = "iphone6") {
    TestAppOptions o;
    o.device = device;
    o.homeFiles["Documents/Tovimar.xml"] = xml;
    o.defaults["HasLaunchedOnce"] = true;
    o.defaults["firsttime"] = "defined";
    return o;
}

}  // namespace tovimar::test
