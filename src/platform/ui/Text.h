#pragma once
// Text widgets: labels, one-line text fields and text views.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Controls.h"
#include "platform/ui/View.h"

namespace platform::ui {

class Label : public View {
public:
    using View::View;
    std::string kind() const override { return "Label"; }
    std::string describe() const override;
    std::string text;
    Font font = Font::system(17);
    OptColor textColor = Color::black();
    TextAlignment textAlignment = TextAlignment::Natural;
    int numberOfLines = 1;
    bool adjustsFontSizeToFitWidth = false;
};

class TextField : public Control {
public:
    using Control::Control;
    std::string kind() const override { return "TextField"; }
    std::string describe() const override;
    bool canBecomeFirstResponder() const override { return enabled(); }
    std::string text;
    std::string placeholder;
    bool secureTextEntry = false;
    Font font = Font::system(17);
    OptColor textColor = Color::black();
    TextAlignment textAlignment = TextAlignment::Natural;
    int keyboardType = 0;
    int returnKeyType = 0;
    // The user types: replaces the text and sends EditingChanged.
    void type(const std::string& newText);
    // Optional hook asked before a typed change is accepted.
    std::function<bool(const std::string& newText)> shouldChange;
    // Return key: EditingDidEndOnExit; the hook answers whether to end editing.
    std::function<bool()> shouldReturn;
    void pressReturn();
};

class TextView : public View {
public:
    using View::View;
    std::string kind() const override { return "TextView"; }
    std::string describe() const override;
    bool canBecomeFirstResponder() const override { return editable; }
    std::string text;
    Font font = Font::system(12);
    OptColor textColor = Color::black();
    TextAlignment textAlignment = TextAlignment::Natural;
    bool editable = true;
    bool selectable = true;
    bool scrollEnabled = true;
    std::uint32_t dataDetectorTypes = 0;
};

}  // namespace platform::ui
