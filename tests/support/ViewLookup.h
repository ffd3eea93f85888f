#pragma once
// A view of a screen found by its identifier, as the host finds what a user
// taps: tests tap the control or read the label they find, without reaching
// into the screen's members.

#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/ui/View.h"

namespace tovimar::test {

// `root` or the first of its descendants (depth first) that is a `T` named `id`; none when there is none.
template <class T = platform::ui::View>
T* findViewNamed(platform::ui::View& root, std::string_view id) {
    if (root.identifier() == id)
        if (auto* found = dynamic_cast<T*>(&root)) return found;
    for (const auto& sub : root.subviews())
        if (auto* found = findViewNamed<T>(*sub, id)) return found;
    return nullptr;
}

// The same, for a view the test needs: throws (failing the test) when there is none.
template <class T = platform::ui::View>
T& viewNamed(platform::ui::View& root, std::string_view id) {
    if (auto* found = findViewNamed<T>(root, id)) return *found;
    throw std::runtime_error("no view named " + std::string(id));
}

}  // namespace tovimar::test
