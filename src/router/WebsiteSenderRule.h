#pragma once
// Which commands the website view may send. The website view shows outside
// sites; a command from it is honoured only while it shows a page of the app's
// bundle, a code page the app loaded into it itself, or a page of the builder's
// service host. From any other page only a few harmless commands pass: new-tab
// links (handled before any command), `mailto`, `tell` and `removewebsite`.
// Everything else is refused and ignored. The page web view shows the app's own
// pages and is not subject to this rule.

#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/WebView.h"

namespace tovimar::router {

class WebsiteSenderRule {
public:
    // The commands any page in the website view may send.
    static bool honouredFromAnySite(std::string_view command);

    // Whether `command` from `website` (the website view) is honoured now.
    bool allows(std::string_view command, const platform::ui::WebView& website) const;
    // Whether the page `website` shows is one of the app's own (bundle page,
    // the app's own code page, builder's service host). Never while the view
    // is loading another page.
    bool showsTrustedPage(const platform::ui::WebView& website) const;

    // The app loads a code page (HTML text without a base address) into the
    // website view: while the view shows exactly that text, its commands are the app's.
    void codePageLoaded(const std::string& html) { codePage_ = html; }
    void forgetCodePage() { codePage_.reset(); }

private:
    std::optional<std::string> codePage_;
};

}  // namespace tovimar::router
