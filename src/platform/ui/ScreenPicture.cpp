/*
 * Paints the key window into a PictureCanvas the way the screen would look. ViewPainter walks the
 * view tree depth first: for each view it sets up the transform, then draws the background, clip,
 * type-specific content, layers, subviews and border. drawWindow then adds the status bar and any
 * visible action sheets and alerts on top. Each view's drawing sits inside save/restore pairs, so
 * translations and clips do not reach its siblings. drawWindowPicture returns pixels and
 * writeScreenPicture writes a PNG; both release the text caches only after their canvas has gone
 * out of scope.
 */
#include "platform/ui/ScreenPicture.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Environment.h"
#include "platform/core/Sandbox.h"
#include "platform/services/Device.h"
#include "platform/text/Locale.h"
#include "platform/text/TextPieces.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Describe.h"
#include "platform/ui/FrameView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/MapView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PictureCanvas.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Text.h"
#include "platform/ui/WebView.h"

namespace platform::ui {

namespace {

// The platform's own colours where a view leaves them unset.
const Color kSystemBlue = Color::rgb255(0, 122, 255);
const Color kSystemGreen = Color::rgb255(76, 217, 100);
const Color kLightGrey = Color::rgb255(199, 199, 204);
const Color kBarGrey = Color::rgb255(247, 247, 247);
const Color kPlaceholderGrey = Color::rgb255(199, 199, 205);
const Color kGroupedGrey = Color::rgb255(239, 239, 244);

// Where an image of `size` goes inside `bounds` by the content mode.
Rect placeImage(const Size& size, const Rect& bounds, ContentMode mode) {
    const double w = size.width, h = size.height;
    // A zero or negative image size cannot be scaled, so the whole bounds are used, as with
    // ScaleToFill.
    if (w <= 0 || h <= 0) return bounds;
    auto centred = [&](double iw, double ih) {
        return Rect(bounds.x() + (bounds.width() - iw) / 2, bounds.y() + (bounds.height() - ih) / 2, iw, ih);
    };
    switch (mode) {
        case ContentMode::ScaleToFill: return bounds;
        case ContentMode::ScaleAspectFit: {
            // Fit takes the smaller ratio so both sides stay inside: a 200x100 image in 100x100
            // bounds scales by 0.5 to 100x50, centred 25 down.
            double s = std::min(bounds.width() / w, bounds.height() / h);
            return centred(w * s, h * s);
        }
        case ContentMode::ScaleAspectFill: {
            // Fill takes the larger ratio so the bounds are covered and the overflow is centred:
            // the same 200x100 image scales by 1 and starts at x offset -50.
            double s = std::max(bounds.width() / w, bounds.height() / h);
            return centred(w * s, h * s);
        }
        // These modes keep the image's own size, so the image can overflow the bounds.
        case ContentMode::Center: return centred(w, h);
        case ContentMode::Top: return Rect(bounds.x() + (bounds.width() - w) / 2, bounds.y(), w, h);
        case ContentMode::Bottom: return Rect(bounds.x() + (bounds.width() - w) / 2, bounds.maxY() - h, w, h);
        case ContentMode::Left: return Rect(bounds.x(), bounds.y() + (bounds.height() - h) / 2, w, h);
        case ContentMode::Right: return Rect(bounds.maxX() - w, bounds.y() + (bounds.height() - h) / 2, w, h);
    }
    // Any mode not listed above falls back to the whole bounds.
    return bounds;
}

Rect inset(const Rect& r, const EdgeInsets& e) {
    // Nothing clamps the result, so insets larger than the rect give a negative width or height.
    return Rect(r.x() + e.left, r.y() + e.top, r.width() - e.left - e.right, r.height() - e.top - e.bottom);
}

// A view's background: its own colour, or the platform's where it sets none
// (tables and their cells are white, grouped tables light grey; other views clear).
OptColor backgroundOf(View& view) {
    // An explicit colour always wins, even a fully transparent one; drawView then skips the fill.
    if (auto own = view.backgroundColor()) return own;
    if (dynamic_cast<TableViewCell*>(&view)) return Color::white();
    if (auto* table = dynamic_cast<TableView*>(&view))
        return table->style() == TableViewStyle::Grouped ? kGroupedGrey : Color::white();
    return std::nullopt;
}

ControlState stateOf(const Control& c) {
    // States are ranked: disabled beats highlighted, which beats selected, so a disabled, selected
    // control resolves to Disabled.
    if (!c.enabled()) return ControlState::Disabled;
    if (c.highlighted()) return ControlState::Highlighted;
    if (c.selected()) return ControlState::Selected;
    return ControlState::Normal;
}

// `form`, or else the app's folders in `address` written as <bundle> and <home>.
AddressForm addressFormOr(const AddressForm& form) {
    // An empty std::function means no form was given.
    if (form) return form;
    return [](const std::string& address) {
        // With no current environment the address comes back unchanged.
        if (!Environment::hasCurrent()) return address;
        auto& env = Environment::current();
        return replaceAll(replaceAll(address, env.bundle().root().string(), "<bundle>"), env.sandbox().home().string(),
                          "<home>");
    };
}

// Holds the canvas by reference, so the canvas must outlive the painter; drawWindow keeps both in
// one scope.
class ViewPainter {
public:
    ViewPainter(PictureCanvas& canvas, AddressForm showAddress)
        : canvas_(canvas), showAddress_(std::move(showAddress)) {}

    void drawView(View& view) {
        // A hidden or fully transparent view draws nothing, and neither do its subviews.
        if (view.hidden() || view.alpha() <= 0) return;
        const Rect bounds = view.bounds();
        canvas_.save();
        // The transform turns the view about its centre; the frame is where it stands untransformed.
        canvas_.translate(view.frame().midX(), view.frame().midY());
        if (!view.transform().isIdentity()) canvas_.transform(view.transform());
        // Stepping back half the bounds size after moving to the frame's centre puts the local
        // origin at the view's top-left. For example, an untransformed frame (10,20,100,40) is
        // translated to (60,40), then to (10,20).
        canvas_.translate(-bounds.width() / 2, -bounds.height() / 2);
        const bool translucent = view.alpha() < 1;
        // For partial alpha, the view and its subviews go into one group, and endGroup applies the
        // alpha to that group.
        if (translucent) canvas_.beginGroup();
        const Layer& layer = view.layer();
        // Scroll views always clip their content.
        const bool clips = view.clipsToBounds() || dynamic_cast<ScrollView*>(&view);
        // The background is filled before the clip, with the corner radius passed in directly; a
        // transparent background is skipped.
        if (auto bg = backgroundOf(view); bg && bg->alpha > 0) canvas_.fillRect(bounds, *bg, layer.cornerRadius);
        // This inner save scopes the clip and the bounds-origin shift, so the border below is
        // stroked without the clip.
        canvas_.save();
        if (clips) canvas_.clip(bounds, layer.cornerRadius);
        drawContent(view, bounds);
        for (const auto& sub : layer.sublayers()) drawLayer(*sub);
        const Point origin = view.boundsOrigin();
        // Shifting by the bounds origin moves the subviews against it: with an origin of (0,100),
        // a child framed at y=150 draws at y=50.
        canvas_.translate(-origin.x, -origin.y);
        for (const auto& child : view.subviews()) {
            drawView(*child);
            // Each separator is drawn right after its cell, so later siblings can cover it.
            separatorUnder(view, *child);
        }
        // Undoing the shift puts drawOver back in the view's own coordinates.
        canvas_.translate(origin.x, origin.y);
        drawOver(view, bounds);
        canvas_.restore();
        // The border is stroked after the clip is restored, so the clip does not cut into it.
        if (layer.borderWidth > 0 && layer.borderColor)
            canvas_.strokeRect(bounds, *layer.borderColor, layer.borderWidth, layer.cornerRadius);
        if (translucent) canvas_.endGroup(view.alpha());
        canvas_.restore();
    }

private:
    // Every layer is grouped, even at full opacity. Its own fill and border use its frame in the
    // parent's coordinates, while its sublayers are drawn relative to its frame origin.
    void drawLayer(const Layer& layer) {
        if (layer.hidden || layer.opacity <= 0) return;
        canvas_.beginGroup();
        // A gradient layer draws its gradient instead of its background colour.
        if (auto* gradient = dynamic_cast<const GradientLayer*>(&layer))
            canvas_.fillGradient(layer.frame, gradient->colors, gradient->locations, gradient->startPoint,
                                 gradient->endPoint, layer.cornerRadius);
        else if (layer.backgroundColor)
            canvas_.fillRect(layer.frame, *layer.backgroundColor, layer.cornerRadius);
        if (layer.borderWidth > 0 && layer.borderColor)
            canvas_.strokeRect(layer.frame, *layer.borderColor, layer.borderWidth, layer.cornerRadius);
        canvas_.save();
        canvas_.translate(layer.frame.x(), layer.frame.y());
        for (const auto& sub : layer.sublayers()) drawLayer(*sub);
        canvas_.restore();
        canvas_.endGroup(layer.opacity);
    }

    // The line under a table's row, across the row less the table's inset.
    void separatorUnder(View& parent, View& child) {
        auto* table = dynamic_cast<TableView*>(&parent);
        if (!table || !dynamic_cast<TableViewCell*>(&child) || child.hidden() ||
            table->separatorStyle != TableViewCellSeparatorStyle::SingleLine)
            return;
        const Rect f = child.frame();
        // A half-point line centred a quarter point above the cell's bottom edge lies wholly
        // inside the cell.
        const double y = f.maxY() - 0.25;
        canvas_.line({f.x() + table->separatorInset.left, y}, {f.maxX() - table->separatorInset.right, y},
                     table->separatorColor.value_or(kLightGrey), 0.5);
    }

    void drawContent(View& view, const Rect& bounds) {
        // Exactly one branch runs at most. Views of none of these types get only background,
        // layers and subviews. Web views also receive the address form.
        if (auto* web = dynamic_cast<WebView*>(&view)) return drawWebView(canvas_, *web, bounds, showAddress_);
        if (auto* image = dynamic_cast<ImageView*>(&view)) return drawImageView(*image, bounds);
        if (auto* frames = dynamic_cast<FrameView*>(&view)) return drawFrame(*frames, bounds);
        if (auto* label = dynamic_cast<Label*>(&view)) return drawLabel(*label, bounds);
        if (auto* button = dynamic_cast<Button*>(&view)) return drawButton(*button, bounds);
        if (auto* field = dynamic_cast<TextField*>(&view)) return drawTextField(*field, bounds);
        if (auto* text = dynamic_cast<TextView*>(&view))
            return canvas_.drawText(text->text, inset(bounds, {8, 5, 8, 5}), text->font,
                                    text->textColor.value_or(Color::black()), text->textAlignment, 0, true);
        if (auto* bar = dynamic_cast<SearchBar*>(&view)) return drawSearchBar(*bar, bounds);
        if (auto* sw = dynamic_cast<Switch*>(&view)) return drawSwitch(*sw, bounds);
        if (auto* slider = dynamic_cast<Slider*>(&view)) return drawSlider(*slider, bounds);
        if (auto* segments = dynamic_cast<SegmentedControl*>(&view)) return drawSegments(*segments, bounds);
        if (auto* progress = dynamic_cast<ProgressView*>(&view)) return drawProgress(*progress, bounds);
        if (auto* pages = dynamic_cast<PageControl*>(&view)) return drawPageDots(*pages, bounds);
        if (auto* spinner = dynamic_cast<ActivityIndicatorView*>(&view)) return drawSpinner(*spinner, bounds);
        if (auto* overlay = dynamic_cast<ProgressOverlay*>(&view)) return drawOverlay(*overlay, bounds);
        if (auto* nav = dynamic_cast<NavigationBar*>(&view)) return drawNavigationBar(*nav, bounds);
        if (auto* tabs = dynamic_cast<TabBar*>(&view)) return drawTabBar(*tabs, bounds);
        if (dynamic_cast<MapView*>(&view)) return drawMap(bounds);
        if (auto* pin = dynamic_cast<PinAnnotationView*>(&view)) return drawPin(*pin, bounds);
    }

    // What lies over a view's subviews.
    void drawOver(View& view, const Rect& bounds) {
        if (auto* segments = dynamic_cast<SegmentedControl*>(&view)) drawSegmentTitles(*segments, bounds);
    }

    void drawImageView(ImageView& view, const Rect& bounds) {
        // An image view without an image draws nothing; the tint colour is passed on to the
        // canvas.
        if (const auto& img = view.image())
            canvas_.drawImage(*img, placeImage(img->size, bounds, view.contentMode()), view.tintColor);
    }

    // The frame a video shows now, placed by the view's content mode, within the view.
    void drawFrame(FrameView& view, const Rect& bounds) {
        // currentFrame is an optional callback; an unset callback, or no frame yet, leaves the
        // view blank.
        auto frame = view.currentFrame ? view.currentFrame() : std::nullopt;
        if (!frame) return;
        canvas_.save();
        // Clipped to the bounds because AspectFill or Center can place the frame outside them.
        canvas_.clip(bounds);
        canvas_.drawPixels(*frame, placeImage({static_cast<double>(frame->width), static_cast<double>(frame->height)},
                                              bounds, view.contentMode()));
        canvas_.restore();
    }

    // A label without a colour of its own is drawn in the platform's default,
    // black. It shows the lines that fit its height (at most its number of
    // lines, one at the least); the last one ends in an ellipsis when text is left.
    void drawLabel(Label& label, const Rect& bounds) {
        const double line = canvas_.lineHeight(label.font);
        // Example: bounds 50 high with a 17-point line give 50/17 ≈ 2.94, so two lines fit. The
        // 1e-6 keeps an exact fit such as 51/17 from flooring to 2. A non-positive line height
        // allows one line.
        const int fitting = line > 0 ? std::max(1, static_cast<int>(std::floor(bounds.height() / line + 1e-6))) : 1;
        // A numberOfLines of zero or less means no limit beyond what fits.
        const int lines = label.numberOfLines > 0 ? std::min(label.numberOfLines, fitting) : fitting;
        canvas_.drawText(label.text, bounds, label.font, label.textColor.value_or(Color::black()), label.textAlignment,
                         lines);
    }

    void drawButton(Button& button, const Rect& bounds) {
        const ControlState state = stateOf(button);
        // The background image fills the whole bounds, beneath the image and the title.
        if (auto bg = button.backgroundImage(state)) canvas_.drawImage(*bg, bounds);
        const Rect content = inset(bounds, button.contentEdgeInsets);
        if (auto img = button.image(state)) {
            // The image at its own size, shrunk to fit, in the middle of the content.
            Rect place = placeImage(img->size, inset(content, button.imageEdgeInsets),
                                    img->size.width > content.width() || img->size.height > content.height()
                                        ? ContentMode::ScaleAspectFit
                                        : ContentMode::Center);
            canvas_.drawImage(*img, place);
        }
        const std::string title = button.title(state);
        if (title.empty()) return;
        // The title colour falls back to the state's title colour, then the tint, then white for
        // custom buttons and system blue for the others.
        const Color standard = button.buttonType() == ButtonType::Custom ? Color::white() : kSystemBlue;
        canvas_.drawText(title, inset(content, button.titleEdgeInsets), button.titleFont,
                         button.titleColor(state).value_or(button.tintColor.value_or(standard)),
                         button.titleAlignment);
        if (button.titleUnderlined) {
            // The underline is as wide as the measured title but no wider than the content, and is
            // placed by the alignment. For example, a 60-wide title centred in 100 starts 20 in.
            // It sits half the font size below the content's middle.
            const double w = std::min(canvas_.textWidth(title, button.titleFont), content.width());
            double x = content.x();
            if (button.titleAlignment == TextAlignment::Center) x += (content.width() - w) / 2;
            if (button.titleAlignment == TextAlignment::Right) x += content.width() - w;
            const double y = content.midY() + button.titleFont.size / 2;
            canvas_.line({x, y}, {x + w, y}, button.titleColor(state).value_or(standard), 1);
        }
    }

    void drawTextField(TextField& field, const Rect& bounds) {
        const Rect inside = inset(bounds, {0, 6, 0, 6});
        // An empty field shows its placeholder, in grey unless a placeholder colour is set.
        if (field.text.empty()) {
            canvas_.drawText(field.placeholder, inside, field.font, field.placeholderColor.value_or(kPlaceholderGrey),
                             field.textAlignment);
            return;
        }
        // Secure fields show the dots from secureDots instead of the text.
        const std::string shown = field.secureTextEntry ? secureDots(field.text) : field.text;
        canvas_.drawText(shown, inside, field.font, field.textColor.value_or(Color::black()), field.textAlignment);
    }

    void drawSearchBar(SearchBar& bar, const Rect& bounds) {
        canvas_.fillRect(bounds, bar.barTintColor.value_or(Color::rgb255(201, 201, 206)));
        const double cancel = bar.showsCancelButton() ? 60 : 0;
        // A shown cancel button takes 60 points on the right, and the field is inset 8 on every
        // side of the rest. A 320x44 bar therefore gives a 244x28 field.
        const Rect field(8, 8, bounds.width() - 16 - cancel, bounds.height() - 16);
        canvas_.fillRect(field, Color::white(), 5);
        const Rect text = inset(field, {0, 8, 0, 8});
        if (bar.text.empty())
            canvas_.drawText(bar.placeholder, text, Font::system(14), kPlaceholderGrey, TextAlignment::Left);
        else
            canvas_.drawText(bar.text, text, Font::system(14), Color::black(), TextAlignment::Left);
        if (cancel > 0)
            canvas_.drawText("Cancel", Rect(bounds.width() - cancel, 0, cancel - 4, bounds.height()), Font::system(17),
                             bar.tintColor.value_or(kSystemBlue), TextAlignment::Center);
    }

    void drawSwitch(Switch& sw, const Rect& bounds) {
        // The track is always 51x31 at the bounds' top-left, whatever the bounds' size. The knob's
        // radius is 2 less than half the track height, and it sits at the right end when on and
        // the left end when off.
        const Rect track(bounds.x(), bounds.y(), 51, 31);
        const double r = track.height() / 2;
        if (sw.on)
            canvas_.fillRect(track, sw.onTintColor.value_or(kSystemGreen), r);
        else
            canvas_.strokeRect(track, Color::rgb255(229, 229, 234), 1.5, r);
        canvas_.fillCircle({sw.on ? track.maxX() - r : track.x() + r, track.midY()}, r - 2, Color::white());
    }

    void drawSlider(Slider& slider, const Rect& bounds) {
        const double span = slider.maximumValue - slider.minimumValue;
        // The share is the value's place in the range, clamped to 0–1; an empty range counts as 0.
        // For example, range 0–10 with value 2.5 in a 224-wide bar gives x0 12, x1 212 and a thumb
        // at 62.
        const double share = span != 0 ? std::clamp((slider.value - slider.minimumValue) / span, 0.0, 1.0) : 0;
        const double y = bounds.midY(), x0 = bounds.x() + 12, x1 = bounds.maxX() - 12;
        const double at = x0 + (x1 - x0) * share;
        canvas_.line({x0, y}, {x1, y}, Color::rgb255(183, 183, 183), 2);
        canvas_.line({x0, y}, {at, y}, slider.tintColor.value_or(kSystemBlue), 2);
        // A thumb image is centred on the position at its own size; without one, a white circle of
        // radius 12 is drawn.
        if (slider.thumbImage)
            canvas_.drawImage(*slider.thumbImage,
                              Rect(at - slider.thumbImage->size.width / 2, y - slider.thumbImage->size.height / 2,
                                   slider.thumbImage->size.width, slider.thumbImage->size.height));
        else
            canvas_.fillCircle({at, y}, 12, Color::white());
    }

    // Whether segment `i` has a view of its own with a colour (screens colour them by position).
    static bool segmentColoured(const SegmentedControl& control, int i) {
        const auto& parts = control.subviews();
        // An index past the subviews counts as uncoloured.
        return static_cast<std::size_t>(i) < parts.size() && parts[static_cast<std::size_t>(i)]->backgroundColor();
    }

    // Under the segment views: the chosen segment in the tint, unless its view has a colour.
    void drawSegments(SegmentedControl& control, const Rect& bounds) {
        const int n = control.numberOfSegments();
        const int chosen = control.selectedSegmentIndex();
        // Nothing is filled with no segments, no selection (a negative index), or when the chosen
        // segment's own view has a colour, since that view draws its own background.
        if (n == 0 || chosen < 0 || segmentColoured(control, chosen)) return;
        // Segments share the width equally: three segments in 300 points are 100 each, and segment
        // 2 fills from x=200.
        const double w = bounds.width() / n;
        canvas_.fillRect(Rect(w * chosen, 0, w, bounds.height()), control.tintColor.value_or(kSystemBlue));
    }

    // Over the segment views: the titles and the outline.
    void drawSegmentTitles(SegmentedControl& control, const Rect& bounds) {
        const int n = control.numberOfSegments();
        if (n == 0) return;
        const Color tint = control.tintColor.value_or(kSystemBlue);
        const double w = bounds.width() / n;
        for (int i = 0; i < n; ++i) {
            const bool chosen = i == control.selectedSegmentIndex();
            auto colour = control.titleColor(chosen ? ControlState::Selected : ControlState::Normal);
            canvas_.drawText(control.titleForSegmentAtIndex(i), Rect(w * i, 0, w, bounds.height()), Font::system(13),
                             colour.value_or(chosen && !segmentColoured(control, i) ? Color::white() : tint),
                             TextAlignment::Center);
        }
        // The outline is stroked after the titles and segment views, with a corner radius of 4.
        canvas_.strokeRect(bounds, tint, 1, 4);
    }

    void drawProgress(ProgressView& progress, const Rect& bounds) {
        const double y = bounds.midY();
        canvas_.line({bounds.x(), y}, {bounds.maxX(), y}, Color::rgb255(183, 183, 183), 2);
        // Progress is clamped to 0–1 before it scales the filled length.
        canvas_.line({bounds.x(), y}, {bounds.x() + bounds.width() * std::clamp(static_cast<double>(progress.progress), 0.0, 1.0), y},
                     progress.tintColor.value_or(kSystemBlue), 2);
    }

    void drawPageDots(PageControl& pages, const Rect& bounds) {
        // No dots are drawn for a page count of zero or less, or for a single page when
        // hidesForSinglePage is set.
        if (pages.numberOfPages <= 0 || (pages.hidesForSinglePage && pages.numberOfPages == 1)) return;
        // Dots are 16 apart and centred as a row: with 5 pages, the first sits 32 left of the
        // middle.
        const double step = 16, start = bounds.midX() - step * (pages.numberOfPages - 1) / 2;
        for (int i = 0; i < pages.numberOfPages; ++i)
            canvas_.fillCircle({start + step * i, bounds.midY()}, 3.5,
                               i == pages.currentPage ? Color::white() : Color::white(1, 0.35));
    }

    void drawSpinner(ActivityIndicatorView& spinner, const Rect& bounds) {
        // A stopped spinner is still drawn unless hidesWhenStopped is set.
        if (!spinner.isAnimating() && spinner.hidesWhenStopped) return;
        const Color colour =
            spinner.color.value_or(spinner.style() == ActivityIndicatorStyle::Gray ? Color::white(0.5) : Color::white());
        const double r = std::min(bounds.width(), bounds.height()) / 2;
        for (int i = 0; i < 12; ++i) {
            // Twelve spokes 30 degrees apart run from half to 95% of the radius, each a sixth of
            // the radius wide.
            const double a = i * M_PI / 6, c = std::cos(a), s = std::sin(a);
            Color spoke = colour;
            // Alpha rises from 30% of the colour's alpha on spoke 0 to its full alpha on spoke 11.
            spoke.alpha *= 0.3 + 0.7 * i / 11.0;
            canvas_.line({bounds.midX() + c * r * 0.5, bounds.midY() + s * r * 0.5},
                         {bounds.midX() + c * r * 0.95, bounds.midY() + s * r * 0.95}, spoke, r / 6);
        }
    }

    void drawOverlay(ProgressOverlay& overlay, const Rect& bounds) {
        const Rect box(bounds.midX() - 70, bounds.midY() - 50, 140, 100);
        canvas_.fillRect(box, Color::white(0, 0.8), 10);
        canvas_.drawText(overlay.labelText, Rect(box.x() + 8, box.maxY() - 36, box.width() - 16, 20),
                         Font::boldSystem(16), Color::white(), TextAlignment::Center);
    }

    void drawNavigationBar(NavigationBar& bar, const Rect& bounds) {
        canvas_.fillRect(bounds, bar.barTintColor.value_or(kBarGrey));
        // The title gets the width between 80-point margins on each side, leaving room for the
        // side texts.
        canvas_.drawText(bar.title, Rect(80, 0, bounds.width() - 160, bounds.height()), Font::boldSystem(17),
                         Color::black(), TextAlignment::Center);
        const Color tint = bar.tintColor.value_or(kSystemBlue);
        // A non-empty back title wins over the left item and is shown with a "< " prefix; with
        // neither, the left side is empty.
        std::string left = !bar.backTitle.empty() ? "< " + bar.backTitle : bar.left ? bar.left->label() : "";
        canvas_.drawText(left, Rect(8, 0, 100, bounds.height()), Font::system(17), tint, TextAlignment::Left);
        if (bar.right)
            canvas_.drawText(bar.right->label(), Rect(bounds.width() - 108, 0, 100, bounds.height()), Font::system(17),
                             tint, TextAlignment::Right);
    }

    void drawTabBar(TabBar& bar, const Rect& bounds) {
        canvas_.fillRect(bounds, bar.barTintColor.value_or(kBarGrey));
        if (bar.items.empty()) return;
        // Items share the width equally; the selected item is found by comparing pointers.
        const double w = bounds.width() / static_cast<double>(bar.items.size());
        for (std::size_t i = 0; i < bar.items.size(); ++i) {
            const bool chosen = bar.items[i].get() == bar.selectedItem();
            const Rect place(w * static_cast<double>(i), 0, w, bounds.height());
            if (const auto& img = bar.items[i]->image)
                canvas_.drawImage(*img, placeImage(img->size, Rect(place.x(), 4, place.width(), 28),
                                                   ContentMode::ScaleAspectFit));
            canvas_.drawText(bar.items[i]->title, Rect(place.x(), place.maxY() - 16, place.width(), 14),
                             Font::system(10), chosen ? bar.tintColor.value_or(kSystemBlue) : Color::white(0.55),
                             TextAlignment::Center);
        }
    }

    void drawMap(const Rect& bounds) {
        // No map tiles here: a plain land colour with a grid of streets.
        canvas_.fillRect(bounds, Color::rgb255(233, 229, 220));
        // Streets start 40 in and repeat every 80 points along each axis.
        for (double x = 40; x < bounds.width(); x += 80)
            canvas_.line({x, 0}, {x, bounds.height()}, Color::white(), 3);
        for (double y = 40; y < bounds.height(); y += 80)
            canvas_.line({0, y}, {bounds.width(), y}, Color::white(), 3);
    }

    void drawPin(PinAnnotationView& pin, const Rect& bounds) {
        static const Color colours[] = {Color::rgb255(255, 59, 48), Color::rgb255(76, 217, 100),
                                        Color::rgb255(175, 82, 222)};
        // The pin colour's enum value picks one of the three colours by position.
        const Color colour = colours[static_cast<int>(pin.pinColor)];
        // The stem runs from 40% of the height to the bottom. The head is a circle at a quarter of
        // the height, with a third of the smaller side as its radius.
        canvas_.line({bounds.midX(), bounds.height() * 0.4}, {bounds.midX(), bounds.maxY()}, Color::white(0.3), 2);
        canvas_.fillCircle({bounds.midX(), bounds.height() * 0.25}, std::min(bounds.width(), bounds.height()) / 3,
                           colour);
    }

    PictureCanvas& canvas_;
    // Built by addressFormOr in drawWindow, so it is set even when the caller passes no form.
    AddressForm showAddress_;
};

// The status bar over the top of the screen: the time and the battery.
void drawStatusBar(PictureCanvas& canvas, double width) {
    // The battery level is clamped to 0–1. A clamped level of 0, including any negative reading,
    // draws the bar full.
    const double level = std::clamp(static_cast<double>(Device::current().batteryLevel()), 0.0, 1.0);
    canvas.drawText(formatDateWithPattern(currentDate(), "h:mm a"), Rect(0, 0, width, 20), Font::boldSystem(12),
                    Color::black(), TextAlignment::Center);
    const Rect battery(width - 34, 6, 24, 10);
    canvas.strokeRect(battery, Color::black(), 1, 2);
    // The fill is inset 2 inside the 24x10 outline, so a level of 0.5 fills 10 of its 20 points.
    canvas.fillRect(Rect(battery.x() + 2, battery.y() + 2, (battery.width() - 4) * (level > 0 ? level : 1), 6),
                    Color::black());
}

// A box of buttons in the middle of the screen (an alert) or at its foot (an
// action sheet). Its title and message take the lines they need, within the
// screen's height less what the buttons take; a button's title that does not
// fit ends in an ellipsis.
void drawChoiceBox(PictureCanvas& canvas, const Size& screen, const std::string& title, const std::string& message,
                   const std::vector<std::string>& buttons, bool atFoot) {
    constexpr double kMargin = 10, kButtonHeight = 44;
    // Dims the whole screen under the box.
    canvas.fillRect(Rect(0, 0, screen.width, screen.height), Color::white(0, 0.4));
    // Action sheets span the screen less 8 on each side; alerts are always 270 wide.
    const double width = atFoot ? screen.width - 16 : 270;
    const double textWidth = width - 32;
    const Font titleFont = Font::boldSystem(atFoot ? 13 : 17), messageFont = Font::system(13);
    const double buttonsHeight = kButtonHeight * static_cast<double>(buttons.size());
    // The room for text is the screen height less the buttons and four margins, floored at zero.
    // For example, a 480-high screen with two buttons leaves 480-20-88-20 = 352.
    double room = std::max(0.0, screen.height - 2 * kMargin - buttonsHeight - 2 * kMargin);
    const double titleHeight = std::min(room, canvas.textHeight(title, textWidth, titleFont));
    room -= titleHeight;
    // The 4-point gap appears only when both title and message are present, and never exceeds the
    // room left after the title.
    const double gap = title.empty() || message.empty() ? 0 : std::min(room, 4.0);
    const double messageHeight = std::min(room - gap, canvas.textHeight(message, textWidth, messageFont));
    const double textHeight = titleHeight + gap + messageHeight + 2 * kMargin;
    const double height = textHeight + buttonsHeight;
    const double x = (screen.width - width) / 2;
    // Sheets end 8 above the bottom edge; alerts are centred vertically.
    const double y = atFoot ? screen.height - height - 8 : (screen.height - height) / 2;
    canvas.fillRect(Rect(x, y, width, height), Color::white(0.97), 13);
    canvas.drawText(title, Rect(x + 16, y + kMargin, textWidth, titleHeight), titleFont,
                    atFoot ? Color::white(0.55) : Color::black(), TextAlignment::Center, 0, true);
    canvas.drawText(message, Rect(x + 16, y + kMargin + titleHeight + gap, textWidth, messageHeight), messageFont,
                    Color::black(), TextAlignment::Center, 0, true);
    double at = y + textHeight;
    for (const auto& button : buttons) {
        // Each button gets a half-point separator line above its 44-high row.
        canvas.line({x, at}, {x + width, at}, kLightGrey, 0.5);
        canvas.drawText(button, Rect(x + 8, at, width - 16, kButtonHeight), Font::system(17), kSystemBlue,
                        TextAlignment::Center);
        at += kButtonHeight;
    }
}

void drawWindow(PictureCanvas& canvas, Window& window, const AddressForm& form) {
    ViewPainter painter(canvas, addressFormOr(form));
    // Areas of the window that no view covers show black.
    canvas.fillRect(Rect(0, 0, window.frame().width(), window.frame().height()), Color::black());
    // The window stands at the origin of the screen whatever its frame says.
    canvas.save();
    // Negating the frame origin cancels the translation drawView applies for the window's own
    // frame, so the window draws from (0,0).
    canvas.translate(-window.frame().x(), -window.frame().y());
    painter.drawView(window);
    canvas.restore();
    auto& app = Application::shared();
    const Size screen = window.frame().size;
    // The overlays go on in this order: status bar, action sheets, then alerts, so alerts cover
    // sheets.
    if (!app.isStatusBarHidden()) drawStatusBar(canvas, screen.width);
    for (const auto& sheet : app.visibleActionSheets())
        drawChoiceBox(canvas, screen, sheet->title, "", sheet->buttonTitles(), true);
    for (const auto& alert : app.visibleAlerts())
        drawChoiceBox(canvas, screen, alert->title, alert->message, alert->buttonTitles(), false);
}

}  // namespace

Image::Pixels drawWindowPicture(Window& window, double scale, const AddressForm& form) {
    Image::Pixels pixels;
    {
        PictureCanvas canvas(window.frame().width(), window.frame().height(), scale);
        // A canvas that could not be created yields empty pixels.
        if (!canvas.ok()) return {};
        drawWindow(canvas, window, form);
        // The pixels are taken while the canvas exists; the block ends the canvas before the text
        // caches are released.
        pixels = canvas.pixels();
    }
    releaseTextCaches();
    return pixels;
}

bool writeScreenPicture(const std::string& path, std::string* error, Size* size, const AddressForm& form) {
    // With no current environment there is no application to ask, so this counts as no window.
    Window* window = Environment::hasCurrent() ? Application::shared().keyWindow() : nullptr;
    if (!window) {
        if (error) *error = "no window is shown";
        return false;
    }
    bool written = false;
    {
        // The device's scale is used here, whereas drawWindowPicture takes the scale from its
        // caller.
        PictureCanvas canvas(window->frame().width(), window->frame().height(), Device::current().scale());
        if (!canvas.ok()) {
            if (error) *error = "the window has no size to draw";
            return false;
        }
        drawWindow(canvas, *window, form);
        // The size is filled in before writing, so it is set even when writePng fails.
        if (size) *size = {static_cast<double>(canvas.pixelWidth()), static_cast<double>(canvas.pixelHeight())};
        written = canvas.writePng(path, error);
    }
    releaseTextCaches();
    return written;
}

}  // namespace platform::ui
