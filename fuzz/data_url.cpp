// Feeds any bytes to the page web view as a "data:" URL and reads the page's
// title back, as the app does. The first byte picks the form: the bytes as the
// rest of the URL, the bytes as an HTML page (percent-escaped), or the bytes as
// a Base64 page. Loading must end in a page or a failure, never a crash; the
// title is one line without runs of blanks; a page in text comes back as given.

#include <cstdint>
#include <memory>
#include <string>

#include "FuzzWorld.h"
#include "platform/net/Url.h"
#include "platform/text/Crypto.h"
#include "platform/ui/WebView.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::World world("data-url");
    if (size == 0) return 0;
    const int form = data[0] % 3;
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string url;
    if (form == 0)
        url = "data:" + bytes;
    else if (form == 1)
        url = "data:text/html;charset=utf-8," + platform::percentEscapeComponent(bytes);
    else
        url = "data:text/html;base64," + platform::crypto::base64Encode(bytes);

    auto view = std::make_shared<platform::ui::WebView>();
    view->loadRequest(platform::ui::URLRequest::withString(url));
    world.env().runLoop().runUntilIdle();
    fuzz::check(!view->isLoading());
    if (form == 1 && platform::isValidUtf8(bytes)) fuzz::check(view->content() == bytes);
    if (form == 2) fuzz::check(view->content() == bytes);

    const std::string title = view->stringByEvaluatingJavaScriptFromString("document.title");
    fuzz::check(title.empty() || (title.front() != ' ' && title.back() != ' '));
    for (std::size_t i = 0; i < title.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(title[i]);
        fuzz::check(c != '\n' && c != '\r' && c != '\t' && c != '\f' && c != '\v');
        fuzz::check(!(c == ' ' && i + 1 < title.size() && title[i + 1] == ' '));
    }
    world.env().recorder().clear();
    return 0;
}
