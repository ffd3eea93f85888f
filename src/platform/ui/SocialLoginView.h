#pragma once
// The social-network client's login button view: a button that logs the user
// in or out and tells its delegate which user it shows. Screens may keep one
// hidden so that the client's login state follows the app; the user never
// taps a hidden one. It is made at its default size (the button's own).

#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace platform::ui {

class SocialLoginView;

class SocialLoginViewDelegate {
public:
    virtual ~SocialLoginViewDelegate() = default;
    virtual void loginViewShowingLoggedInUser(SocialLoginView&) {}
    virtual void loginViewShowingLoggedOutUser(SocialLoginView&) {}
    virtual void loginViewHandleError(SocialLoginView&, const std::string& error) {}
};

class SocialLoginView : public View {
public:
    // The button's own size.
    static constexpr double kWidth = 218, kHeight = 46;

    SocialLoginView();
    std::string kind() const override { return "SocialLoginView"; }
    std::weak_ptr<SocialLoginViewDelegate> delegate;
    // Takes the button's own size, keeping the origin.
    void sizeToFit();
};

}  // namespace platform::ui
