// How a web view shows in a picture of the screen: the live engine's page as
// it draws it; the recording engine lays no page out, so there the view is a
// light placeholder naming the address it shows (as the picture writes it:
// the app's folders as <bundle> and <home>, never the machine's paths).

#include <utility>

#include "platform/ui/LiveWebEngine.h"
#include "platform/ui/PictureCanvas.h"
#include "platform/ui/WebView.h"

namespace platform::ui {

void drawWebView(PictureCanvas& canvas, WebView& view, const Rect& area,
                 const std::function<std::string(const std::string&)>& showAddress) {
    if (auto page = pagePicture(view)) {
        canvas.drawPixels(Image::Pixels{page->width, page->height, std::move(page->rgba)}, area);
        return;
    }
    canvas.fillRect(area, Color::rgb255(244, 244, 244));
    canvas.strokeRect(area, Color::rgb255(208, 208, 208), 1);
    const std::string url = view.currentUrl();
    const Rect inside(area.x() + 10, area.y() + 10, area.width() - 20, area.height() - 20);
    canvas.drawText(url.empty() ? "(no page)" : showAddress(url), inside, Font::system(12), Color::rgb255(96, 96, 96),
                    TextAlignment::Center, 4);
    if (view.isLoading())
        canvas.drawText("loading", Rect(inside.x(), inside.maxY() - 16, inside.width(), 16), Font::system(11),
                        Color::rgb255(140, 140, 140), TextAlignment::Center);
}

}  // namespace platform::ui
