// The visible side of the audio player: its five layouts (built here in code,
// one per device class), what each source kind shows, the artwork rules, the
// play list button that lays the play list over the screen, and the
// right-to-left frames.

#include <algorithm>

#include "common/ArabicFrame.h"
#include "common/SingletonClass.h"
#include "media/AVPlayerSampleViewController.h"
#include "media/AudioPlayerRules.h"
#include "media/PlayListViewController.h"
#include "platform/text/Localization.h"
#include "platform/text/TextPieces.h"
#include "platform/ui/Window.h"

namespace tovimar {

using namespace platform::ui;

namespace {

// The screen size each layout was drawn for.
struct LayoutSize {
    std::string_view nib;
    double width, height;
};
// Five entries with distinct names, so the first exact match in layoutSize is the only match.
constexpr LayoutSize kLayouts[] = {
    {"AVPlayerSampleViewController_iP4", 320, 480},   {"AVPlayerSampleViewController", 320, 568},
    {"AVPlayerSampleViewController_ip6", 375, 667},   {"AVPlayerSampleViewController_ip6p", 414, 736},
    {"AVPlayerSampleViewController_iPad", 768, 1024},
};

// A linear search by exact name. An unknown nib name falls back to 320 by 480... no: to 320 by
// 568, the size of the entry without a suffix, so buildLayout still gets a usable size.
Size layoutSize(const std::string& nib) {
    for (const auto& l : kLayouts)
        if (l.nib == nib) return {l.width, l.height};
    return {320, 568};
}

// Makes a centred white label with a system font of the given size and adds it to root. The caller
// stores the returned pointer in its outlet field.
std::shared_ptr<Label> label(View& root, const Rect& frame, const std::string& id, double fontSize) {
    auto l = std::make_shared<Label>(frame);
    l->setIdentifier(id);
    l->textAlignment = TextAlignment::Center;
    l->textColor = Color::white();
    l->font = Font::system(fontSize);
    root.addSubview(l);
    return l;
}

std::shared_ptr<Button> button(View& root, const Rect& frame, const std::string& id, const std::string& image) {
    auto b = Button::withType(ButtonType::Custom);
    b->setFrame(frame);
    b->setIdentifier(id);
    // An empty image name leaves the button without an image. The back and buy buttons are built
    // this way and get a localized title instead.
    if (!image.empty()) b->setImage(Image::named(image));
    root.addSubview(b);
    return b;
}

// `view`'s frame mirrored inside `within` for a right-to-left app.
void mirror(View& view, const Rect& within) { view.setFrame(ArabicFrame::setSupportArabic(view.frame(), within)); }

}  // namespace

// ---- the layouts ----

void AVPlayerSampleViewController::buildLayout() {
    auto root = view();
    // The size comes from the table, not from the real screen. For the 414 by 736 layout, w is 414
    // and the unit below is about 1.29.
    Size size = layoutSize(nibName());
    const double w = size.width, h = size.height;
    const double unit = w / 320;  // controls grow with the screen's width
    root->setFrame(Rect(0, 0, w, h));
    root->setBackgroundColor(Color::black());

    // Title bar: back, the app's name, buy and share.
    backtonext = button(*root, Rect(0, 20, 60, 44), "back", "");
    backtonext->setTitle(platform::localized("Back"));
    appNameLabel = label(*root, Rect(64, 20, w - 128, 44), "appName", 17 * unit);
    buyButton = button(*root, Rect(w - 104, 20, 44, 44), "buy", "");
    buyButton->setTitle(platform::localized("Buy"));
    btnShare = button(*root, Rect(w - 54, 20, 44, 44), "share", "share_inactivo.png");

    // The radio's title, the artwork with its spinner, song, artist and air state.
    titleLabel = label(*root, Rect(20, 68, w - 40, 24 * unit), "title", 15 * unit);
    // The artwork is square, using the smaller of the width less 80 units and 42 percent of the
    // height. At 320 by 480 (unit 1) that is min(240, 201.6) = 201.6. At 768 by 1024 (unit 2.4) it
    // is min(576, 430.08) = 430.08.
    const double art = std::min(w - 80 * unit, h * 0.42);
    // This leaves 4 units below the title label, which starts at 68 and is 24 units tall.
    const double artTop = 68 + 28 * unit;
    albumArtView = std::make_shared<ImageView>(Rect((w - art) / 2, artTop, art, art));
    albumArtView->setIdentifier("artwork");
    root->addSubview(albumArtView);
    // artwork_ is rebuilt around this image view. Every later download or bundle image goes to it
    // through artwork_.
    artwork_ = AlbumArtwork(albumArtView);
    m_pSpinner = std::make_shared<ActivityIndicatorView>(ActivityIndicatorStyle::WhiteLarge);
    // A 37-point spinner centred on the artwork: 18 points back from the horizontal centre and
    // from the artwork's vertical middle.
    m_pSpinner->setFrame(Rect(w / 2 - 18, artTop + art / 2 - 18, 37, 37));
    m_pSpinner->setIdentifier("spinner");
    root->addSubview(m_pSpinner);
    double y = artTop + art + 8 * unit;
    songNameLabel = label(*root, Rect(20, y, w - 40, 24 * unit), "song", 17 * unit);
    artistNameLabel = label(*root, Rect(20, y + 26 * unit, w - 40, 22 * unit), "artist", 14 * unit);
    onAirLabel = label(*root, Rect(20, y + 50 * unit, w - 40, 20 * unit), "onAir", 13 * unit);

    // Position: the current time and the slider.
    y += 74 * unit;
    currentTimeLabel = label(*root, Rect(10, y, 50 * unit, 30), "time", 13 * unit);
    currentTimeLabel->text = "0:00";
    // The slider starts 10 points past the time label's right edge (10 + 50 units) and ends 20
    // points from the right edge.
    barSlider = std::make_shared<Slider>(Rect(20 + 50 * unit, y, w - 40 - 50 * unit, 30));
    barSlider->setIdentifier("position");
    root->addSubview(barSlider);

    // Transport: previous, seek back, play, seek forward, next.
    const double row = h - 140 * unit, side = 44 * unit;
    // Slot k is centred at (k+1)/6 of the width, so five buttons sit between six equal gaps. At w
    // 320 the centres are about 53.3, 106.7, 160, 213.3 and 266.7.
    auto slot = [&](int k) { return Rect(w * (k + 1) / 6 - side / 2, row, side, side); };
    previousButton = button(*root, slot(0), "previous", "img_btn_previous.png");
    backwordButton = button(*root, slot(1), "backward", "img_btn_backward.png");
    playButton = button(*root, slot(2), "play", "play_inactivo.png");
    forwardButton = button(*root, slot(3), "forward", "img_btn_forward.png");
    nextButton = button(*root, slot(4), "next", "img_btn_next.png");

    // Volume: mute, the system volume, and the play list button.
    const double bottom = h - 70 * unit;
    muteUnmuteBtn = button(*root, Rect(16, bottom, side, side), "mute", "unmute.png");
    // The volume view leaves 8 points on each side: it starts at 16 + side + 8 and ends at w - 16
    // - side - 8, just left of the play list button.
    volumeSlider = std::make_shared<platform::VolumeView>(Rect(24 + side, bottom, w - 48 - 2 * side, side));
    volumeSlider->setIdentifier("volume");
    root->addSubview(volumeSlider);
    playlistButton = button(*root, Rect(w - 16 - side, bottom, side, side), "playlist", "img_btn_playlist.png");

    // The scrolling title: kept up to date, never placed on screen.
    albumLabel = std::make_shared<Label>(Rect(69, h - 66, 240, 52));
    albumLabel->setTag(101);
    albumLabel->numberOfLines = 2;

    // The layout's connections.
    backtonext->addTarget("back:", [this] { back(); });
    playButton->addTarget("playButtonTapped:", [this] { playButtonTapped(); });
    nextButton->addTarget("nextButtonTapped:", [this] { nextButtonTapped(); });
    previousButton->addTarget("backButtonTapped:", [this] { backButtonTapped(); });
    // Forward and backward act on touch down, and the slider on each value change. The other
    // controls use addTarget's default event.
    forwardButton->addTarget(
        "forwordButtonTappedDown:", [this] { forwordButtonTappedDown(); }, ControlEvent::TouchDown);
    backwordButton->addTarget(
        "backwordButtonTappedDown:", [this] { backwordButtonTappedDown(); }, ControlEvent::TouchDown);
    barSlider->addTarget(
        "userIsScrubbing:", [this] { userIsScrubbing(); }, ControlEvent::ValueChanged);
    muteUnmuteBtn->addTarget("muteUnmuteVolume:", [this] { muteUnmuteVolume(); });
    playlistButton->addTarget("playListButtonTapded:", [this] { playListButtonTapded(); });
    // The play list button has two targets: touch down changes its highlighted image, and the
    // default event opens the play list.
    playlistButton->addTarget(
        "playListButtonTapded2:", [this] { playListButtonTapded2(); }, ControlEvent::TouchDown);
    btnShare->addTarget("shareBtnClick:", [this] { shareBtnClick(); });
    buyButton->addTarget("buyClicked:", [this] { buyClicked(); });

    // These are taken after the frames are set, as the unmirrored originals that
    // mirrorTitleBarForRightToLeft works from.
    backtonextFrame_ = backtonext->frame();
    playlistButtonFrame_ = playlistButton->frame();
}

void AVPlayerSampleViewController::layoutForKindAtLoad() {
    // For a custom radio, this hides the seek, next, previous and play list controls and shows the
    // time and on-air labels. Other kinds hide nothing here; displayForKindAtSetUp decides later.
    if (audioType == audio::kCustomRadio) {
        for (auto* v : std::initializer_list<View*>{playlistButton.get(), barSlider.get(), forwardButton.get(),
                                                    backwordButton.get(), nextButton.get(), previousButton.get()})
            v->setHidden(true);
        currentTimeLabel->setHidden(false);
        onAirLabel->setHidden(false);
    }
    setPlayLook();
    // Each view is mirrored inside its superview's frame, or the root's frame if it has none. The
    // play list button is mirrored again, from its saved frame, on each appearance.
    for (auto* v : std::initializer_list<View*>{playlistButton.get(), appNameLabel.get(), onAirLabel.get(),
                                                artistNameLabel.get(), songNameLabel.get(), barSlider.get()})
        mirror(*v, v->superview() ? v->superview()->frame() : view()->frame());
    onAirLabel->text = platform::localized("On Air");
}

void AVPlayerSampleViewController::mirrorTitleBarForRightToLeft() {
    // From the frames as laid out, so that a second appearance gives the same frames.
    const Rect within = view()->frame();
    // Only these two buttons are redone on each appearance, inside the root's frame as it is at
    // that moment.
    backtonext->setFrame(ArabicFrame::setSupportArabic(backtonextFrame_, within));
    playlistButton->setFrame(ArabicFrame::setSupportArabic(playlistButtonFrame_, within));
}

// ---- the play button's looks ----

void AVPlayerSampleViewController::setPlayLook() {
    // Normal and highlighted images are set as a pair. showsPlayLook accepts either name.
    playButton->setImage(Image::named("play_inactivo.png"), ControlState::Normal);
    playButton->setImage(Image::named("play_activo.png"), ControlState::Highlighted);
}

void AVPlayerSampleViewController::setStopLook() {
    playButton->setImage(Image::named("stop_inactivo.png"), ControlState::Normal);
    playButton->setImage(Image::named("stop_activo.png"), ControlState::Highlighted);
}

bool AVPlayerSampleViewController::showsPlayLook() const {
    auto image = playButton->image();
    // Recognises the look by image name. The result is false when the button has no image or shows
    // any other image.
    return image && (image->name == "play_activo.png" || image->name == "play_inactivo.png");
}

bool AVPlayerSampleViewController::showsStopLook() const {
    auto image = playButton->image();
    // This is not the negation of showsPlayLook: with neither pair set, both return false.
    return image && (image->name == "stop_activo.png" || image->name == "stop_inactivo.png");
}

void AVPlayerSampleViewController::startSpinnerInFront() {
    auto root = view();
    // Re-adds the spinner if it was moved out of the root. It is then raised above views added
    // after it, such as the buy indicator.
    if (m_pSpinner->superview() != root.get()) root->addSubview(m_pSpinner);
    root->bringSubviewToFront(m_pSpinner.get());
    m_pSpinner->startAnimating();
}

// ---- what each source kind shows ----

void AVPlayerSampleViewController::displayForKindAtSetUp() {
    // Half transparency applies to every kind, even when displayForKind has no rule for it.
    albumArtView->setAlpha(0.5);
    if (auto kind = audio::displayForKind(audioType, songArray.size())) {
        if (kind->firstOfList) {
            // An empty imageUrl gives an empty list without splitting. A list such as
            // "a.jpg,b.jpg" shows a.jpg.
            allimageUrl = imageUrl.empty() ? std::vector<std::string>{} : platform::splitFields(imageUrl, ",");
            if (!allimageUrl.empty())
                artwork_.download(allimageUrl.front());
            else
                artwork_.showBundleImage(kind->defaultArtwork);
        } else if (!imageUrl.empty() && !(kind->nullIsNone && imageUrl == "null")) {
            artwork_.download(imageUrl);
        } else {
            artwork_.showBundleImage(kind->defaultArtwork);
        }
        barSlider->setHidden(!kind->seekControlsShown);
        forwardButton->setHidden(!kind->seekControlsShown);
        backwordButton->setHidden(!kind->seekControlsShown);
        currentTimeLabel->setHidden(!kind->timeShown);
        nextButton->setHidden(!kind->nextPreviousShown);
        previousButton->setHidden(!kind->nextPreviousShown);
        onAirLabel->setHidden(!kind->onAirShown);
        if (kind->aspectFit) {
            albumArtView->setContentMode(ContentMode::ScaleAspectFit);
            const auto& player = sharedPlayer();
            // Metadata is read here only if the player is already ready. The SetUpCustom site also
            // publishes the now-playing information.
            if (player && player->status() == platform::PlayerStatus::ReadyToPlay)
                readCommonMetadata(MetadataSite::SetUpCustom);
        }
        if (kind->radioTitleAndShareLook) {
            titleLabel->text = audio::trackTitle(songArrayTitle, TrackCount);
            btnShare->setImage(Image::named("share_inactivo.png"), ControlState::Normal);
            btnShare->setImage(Image::named("share_activo.png"), ControlState::Highlighted);
        }
    }
    // The app's name is set for every kind, including one that displayForKind gives nothing for.
    appNameLabel->text = appName;
}

void AVPlayerSampleViewController::artworkOfTrackLoader() {
    // With one entry, that entry is shown unless it is empty. With several, the entry at
    // TrackCount is downloaded, with sound_custom.jpg as the fallback. For example, "a,b,c" with
    // TrackCount 1 downloads b. A negative or too-large TrackCount shows the bundled image.
    allimageUrl = platform::splitFields(imageUrl, ",");
    if (allimageUrl.size() == 1) {
        if (allimageUrl.front().empty())
            artwork_.showBundleImage("sound_custom.jpg");
        else
            artwork_.download(allimageUrl.front());
    } else if (TrackCount >= 0 && static_cast<std::size_t>(TrackCount) < allimageUrl.size()) {
        artwork_.download(allimageUrl[static_cast<std::size_t>(TrackCount)], "sound_custom.jpg");
    } else {
        artwork_.showBundleImage("sound_custom.jpg");
    }
}

// ---- the play list ----

void AVPlayerSampleViewController::playListButtonTapded2() {
    // Only the highlighted image changes, so the pressed look shows while the finger is down.
    playlistButton->setImage(Image::named("img_btn_playlist_pressed.png"), ControlState::Highlighted);
}

void AVPlayerSampleViewController::playListButtonTapded() {
    // This is the real screen's height, not the layout's. It picks the overlay's nib and sets its
    // height.
    const double screenHeight = Screen::mainBounds().height();
    // A weak pointer, so the overlay's callback neither keeps this screen alive nor reaches it
    // once it is gone.
    std::weak_ptr<AVPlayerSampleViewController> player = self();
    auto overlay = std::make_shared<PlayListViewController>(PlayListViewController::Launch{
        .nibName = audio::playListNibName(screenHeight),
        .temp2 = audio::playListEntries(songArrayTitle, pubDateArray),
        .tocReturn =
            [player](std::int64_t index) {
                if (auto screen = player.lock()) screen->tocReturn(index);
            },
    });
    auto root = view();
    // The overlay covers the root's full width and the screen's height, from the top.
    overlay->showOver(*root, Rect(0, 0, root->frame().width(), screenHeight));
}

}  // namespace tovimar
