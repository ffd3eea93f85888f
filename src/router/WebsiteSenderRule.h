#pragma once
// Which commands a web view may send. Both web views that reach the router can
// end up showing outside pages: the website view by design, the page web view
// when a page follows a link out (the container's access list may allow any
// origin). A command is honoured only while the view that sends it shows a page
// of the app's bundle, a code page the app loaded into that view itself, or a
// page of the builder's service host. From any other page (a "data:" page
// included) only a few harmless commands pass: new-tab links (handled before
// any command), `mailto`, `tell` and `removewebsite`. Everything else is
// refused and ignored.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/WebView.h"

namespace tovimar::router {

class WebsiteSenderRule {
public:
    // The commands any page may send.
    static bool honouredFromAnySite(std::string_view command);
    // The schemes of every other command. A live engine lets only pages of
    // files start them, whichever frame the page is in: an outside page, or a
    // frame inside one (a frame in one of the app's pages), never reaches the
    // router with them (it cannot say which frame a navigation comes from).
    static std::vector<std::string> commandsOfTrustedPages();

    // Whether `command` from `sender` is honoured now.
    bool allows(std::string_view command, const platform::ui::WebView& sender) const;
    // Whether the page `view` shows is one of the app's own (bundle page, the
    // app's own code page in that view, builder's service host). Never while
    // the view is loading another page.
    bool showsTrustedPage(const platform::ui::WebView& view) const;

    // The app loads a code page (HTML text without a base address) into `view`:
    // while that view shows exactly that text, its commands are the app's.
    void codePageLoaded(const platform::ui::WebView& view, const std::string& html) {
        codePage_ = html;
        codePageView_ = &view;
    }
    void forgetCodePage() {
        codePage_.reset();
        codePageView_ = nullptr;
    }
    // The code page it trusts, by its length (empty: none).
    std::string whatItKeeps() const {
        return codePage_ ? "a code page of " + std::to_string(codePage_->size()) + " bytes" : std::string();
    }

private:
    std::optional<std::string> codePage_;
    // Compared only, never dereferenced.
    const platform::ui::WebView* codePageView_ = nullptr;
};

// Whether `url` is a file of the app's bundle: a local file URL (no host, or
// "localhost") whose path, links resolved, lies inside the bundle folder.
bool isBundlePage(const platform::Url& url);

}  // namespace tovimar::router
