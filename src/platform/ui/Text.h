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
    OptColor shadowColor;
    Size shadowOffset{0, -1};
};

class TextField;

// What a text field asks and tells while it is edited. Every answer is yes
// unless a delegate says otherwise.
class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(TextField&) { return true; }
    virtual void textFieldDidBeginEditing(TextField&) {}
    virtual bool textFieldShouldEndEditing(TextField&) { return true; }
    virtual void textFieldDidEndEditing(TextField&) {}
    virtual bool textFieldShouldReturn(TextField&) { return true; }
};

class TextField : public Control {
public:
    using Control::Control;
    std::string kind() const override { return "TextField"; }
    std::string describe() const override;
    bool canBecomeFirstResponder() const override { return enabled(); }
    std::string text;
    std::string placeholder;
    // The placeholder's colour (an attributed placeholder); none: the platform's.
    OptColor placeholderColor;
    bool secureTextEntry = false;
    Font font = Font::system(17);
    OptColor textColor = Color::black();
    TextAlignment textAlignment = TextAlignment::Natural;
    int keyboardType = 0;
    int returnKeyType = 0;
    // A picture behind the field (an interface file's field background).
    std::string backgroundImageName;
    std::weak_ptr<TextFieldDelegate> delegate;
    // The user types: the field takes the focus (when the delegate lets it
    // begin), then the text is replaced and EditingChanged sent. Typing into a
    // field that will not begin editing changes nothing.
    void type(const std::string& newText);
    // Optional hook asked before a typed change is accepted.
    std::function<bool(const std::string& newText)> shouldChange;
    // Return key: the delegate and then the hook answer whether to go on; then
    // EditingDidEndOnExit is sent and the field gives up the focus.
    std::function<bool()> shouldReturn;
    void pressReturn();

protected:
    bool shouldBeginEditing() override;
    void didBeginEditing() override;
    bool shouldEndEditing() override;
    void didEndEditing() override;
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
