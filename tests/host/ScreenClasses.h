#pragma once
// The screen classes there are: every class of the sources that derives,
// itself or through others, from the platform's view controller, read from
// the sources' class heads. A new screen class is found without a line of any
// test; a test that reaches screens compares what it reached with these.

#include <filesystem>
#include <set>
#include <string>

namespace platform::ui {
class ViewController;
}  // namespace platform::ui

namespace tovimar::test {

// Each screen class below `sources` (its .h and .cpp files), by its qualified
// name ("tovimar::NotificationViewController", "platform::ui::MailComposer").
// platform::ui::ViewController itself is not one, nor a class that declares a
// pure virtual function (a base no screen is made of on its own).
std::set<std::string> screenClassesOfTheSources(const std::filesystem::path& sources);

// The qualified name of a screen's own class, as the sources name it
// (whatever its className() says).
std::string qualifiedClassName(const platform::ui::ViewController& screen);

}  // namespace tovimar::test
