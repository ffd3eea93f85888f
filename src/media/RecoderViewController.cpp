/*
 * Builds and runs the audio-recorder screen, with a title bar, Start and Stop buttons, a picture,
 * an elapsed-time clock and a List button that opens the stored recordings. Start makes a uniquely
 * named take and ticks the clock once a second, and Stop or a take that ends by itself turns the
 * controls idle and saves the take. While a take runs, only Stop is live; Back and List are
 * disabled, so the screen cannot be left mid-take. When a take ends by itself, its final time
 * stays on the clock until the user closes the alert that explains why.
 */
#include "media/RecoderViewController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/Colors.h"
#include "media/MediaScreenParts.h"
#include "media/RecordListViewController.h"
#include "platform/core/Log.h"
#include "platform/core/UserDefaults.h"
#include "platform/text/Locale.h"
#include "platform/text/Localization.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Image.h"

namespace tovimar {

using namespace platform::ui;
using namespace media_screen;
using platform::localized;

RecoderViewController::RecoderViewController(Launch launch) : appName(std::move(launch.appName)) {}

std::string RecoderViewController::takeName(double secondsSince1970) { return media_screen::takeName(secondsSince1970); }

// Negative input is clamped to zero and fractions are dropped, so 125.7 gives 125, shown as
// "02:05". Minutes wrap at 60, so 3725 gives "02:05" as well.
std::string RecoderViewController::elapsedText(double seconds) {
    // The seconds as a moment after 1970-01-01 00:00:00 GMT, shown as "mm:ss".
    auto whole = static_cast<long long>(std::floor(std::max(0.0, seconds)));
    char text[16];
    std::snprintf(text, sizeof text, "%02lld:%02lld", whole / 60 % 60, whole % 60);
    return text;
}

void RecoderViewController::loadView() {
    // Phone layouts depend on the exact screen height: 568, 667 and 736 each get their own picture
    // or clock frame, and any other height falls back to the smallest one.
    const double w = screenWidth(), h = screenHeight();
    const bool tablet = isTablet();
    auto root = std::make_shared<View>(rootFrame());
    root->setBackgroundColor(Color::black());
    setView(root);

    auto& defaults = platform::UserDefaults::standard();
    // The three colours are hex strings read from user defaults, and colourStartAndStop reads them
    // again, so they must be loaded before it is first called.
    buttonTextColor = defaults.stringForKey("buttonTextColor");
    primaryButtonBgColor = defaults.stringForKey("primaryButtonBgColor");
    secondaryButtonBgColor = defaults.stringForKey("secondaryButtonBgColor");

    titlebar = makeTitleBar(tablet ? Rect(0, 0, 768, 51) : Rect(0, 0, w, 44));
    pbackButton = makeButton(tablet ? Rect(0, 0, 40, 51) : Rect(0, 0, 40, 44), "back1.png", "backButtonClicked",
                             [this] { backButtonClicked(); });
    titleLabel = makeTitleLabel(tablet ? Rect(290, 5, 200, 40) : Rect(90, 5, 150, 35), appName);
    m_pStartButton = makeButton(tablet ? Rect(205, 900, 118, 40) : Rect(30, h - 80, 118, 37), "",
                                "enableAudioRecording", [this] { enableAudioRecording(); });
    m_pStopButton = makeButton(tablet ? Rect(450, 900, 118, 40) : Rect(w - 150, h - 80, 118, 37), "",
                               "disableAudioRecording", [this] { disableAudioRecording(); });
    // Nothing is being recorded yet, so Stop starts out disabled.
    m_pStopButton->setEnabled(false);
    Rect picture = tablet ? Rect(302, 300, 130, 130)
                   : h == 667 ? Rect(75, 90, 220, 220)
                   : h == 736 ? Rect(75, 90, 260, 260)
                              : Rect(75, 90, 160, 160);
    Rect label = tablet ? Rect(258, 550, 250, 250)
                 : h == 568 ? Rect(50, 250, 200, 200)
                 : h == 667 ? Rect(50, 300, 270, 270)
                 : h == 736 ? Rect(60, 300, 295, 295)
                            : Rect(50, 200, 200, 200);
    m_pImageView = std::make_shared<ImageView>(picture);
    m_pImageView->setImage(Image::named("soundrecorderN.png"));
    m_pTimerLabel = std::make_shared<Label>(label);
    m_pTimerLabel->text = "00:00";
    m_pTimerLabel->font = Font::system(90);
    m_pTimerLabel->adjustsFontSizeToFitWidth = true;
    m_pTimerLabel->textAlignment = TextAlignment::Center;
    m_pTimerLabel->textColor = Color::white();
    listViewButton = makeButton(tablet ? Rect(700, 4, 53, 41) : Rect(w - 60, 2, 50, 41), "", "openList",
                                [this] { openList(); });
    listViewButton->setTitle(localized("List"));
    listViewButton->setBackgroundColor(colors::colorWithHexString(secondaryButtonBgColor, colors::HexForm::Full));
    listViewButton->setTitleColor(colors::colorWithHexString(buttonTextColor, colors::HexForm::Full));
    colourStartAndStop();

    for (const auto& v : std::initializer_list<std::shared_ptr<View>>{titlebar, pbackButton, m_pStartButton, m_pStopButton,
                                                                       m_pImageView, m_pTimerLabel, listViewButton})
        root->addSubview(v);
    // The title label is added after the title bar so that it is drawn on top of it.
    root->addSubview(titleLabel);
    // Back, List and the clock are flipped for right-to-left languages. The title and the Start
    // and Stop buttons are not.
    for (View* v : {static_cast<View*>(pbackButton.get()), static_cast<View*>(listViewButton.get()),
                    static_cast<View*>(m_pTimerLabel.get())})
        mirrorForRightToLeft(*v);
}

// This resets the titles and colours of both buttons. It runs again after every enable change,
// which keeps their look fixed whether they are enabled or not.
void RecoderViewController::colourStartAndStop() {
    m_pStartButton->setTitle(localized("Start"));
    m_pStartButton->setBackgroundColor(colors::colorWithHexString(primaryButtonBgColor, colors::HexForm::Full));
    m_pStartButton->setTitleColor(colors::colorWithHexString(buttonTextColor, colors::HexForm::Full));
    m_pStopButton->setTitle(localized("Stop"));
    m_pStopButton->setBackgroundColor(colors::colorWithHexString(secondaryButtonBgColor, colors::HexForm::Full));
    m_pStopButton->setTitleColor(colors::colorWithHexString(buttonTextColor, colors::HexForm::Full));
}

void RecoderViewController::viewWillAppear(bool) {
    // Uncovered during a take (a notice closed over it): the take goes on, its
    // clock shows its time and List stays off; only Stop ends the take.
    if (isRecording()) {
        updateCountdown();
        return;
    }
    // A take that ended by itself under a cover keeps its clock until the user
    // has read why.
    if (m_pTimerLabel) m_pTimerLabel->text = stoppedClock_.value_or("00:00");
    // List is turned back on in case it was left off, for example if a take was cut short while a
    // notice covered the screen.
    if (listViewButton && !listViewButton->enabled()) listViewButton->setEnabled(true);
}

void RecoderViewController::enableAudioRecording() {
    startDate = platform::currentDate();
    // The clock may still show where a take that ended by itself stopped.
    stoppedClock_.reset();
    m_pTimerLabel->text = "00:00";

    // Never the name of a recording there, stored or left by a take cut short.
    const std::string name = media_screen::takeName(startDate, CCRecording::isNameTaken);
    auto take = CCRecording::initWithName(name, std::string());
    // The delegate is a weak reference, so the take can report stoppedRecording without keeping
    // the screen alive.
    take->delegate =
        std::weak_ptr<CCRecordingDelegate>(std::static_pointer_cast<RecoderViewController>(shared_from_this()));
    if (!take->startRecording()) {
        // A take that cannot start does not: the screen stays idle, and the
        // user hears why at once.
        const auto& recorder = take->recorder();
        // If the recorder gives no error of its own, a write-failed code is used instead, which
        // reasonText turns into "its file could not be made".
        constexpr int kNoFile = static_cast<int>(platform::media::AudioRecorderEnd::WriteFailed);
        const Error why = recorder && recorder->error() ? *recorder->error() : Error{"AudioRecorder", kNoFile, "", ""};
        currentRecording.reset();
        AlertView::make(localized("Recording not started"), notStartedText(why), {}, localized("OK"))->show();
        return;
    }
    currentRecording = std::move(take);
    m_pStartButton->setEnabled(false);
    m_pStopButton->setEnabled(true);
    listViewButton->setEnabled(false);
    pbackButton->setEnabled(false);
    // The timer captures this, so every path that leaves the take cancels it:
    // disableAudioRecording and backButtonClicked.
    timer = platform::RunLoop::main().every(1.0, [this] { updateCountdown(); });
    colourStartAndStop();
}

namespace {

// Why a take ended by itself (`starting` false) or could not start, in the user's words.
std::string reasonText(const Error& why, bool starting) {
    using platform::media::AudioRecorderEnd;
    // Any code other than NoRoom or SizeCap, including a code that is not an AudioRecorderEnd
    // value at all, falls through to the generic file message.
    switch (static_cast<AudioRecorderEnd>(why.code)) {
        case AudioRecorderEnd::NoRoom: return localized("there is no room left on the device");
        case AudioRecorderEnd::SizeCap:
            return localized(starting ? "the largest size a recording may have leaves it no room"
                                      : "it reached the largest size a recording may have");
        default: return localized(starting ? "its file could not be made" : "it could not be written");
    }
}

}  // namespace

// The message joins the stop time, the reason and whether the take was saved. For example, 83
// seconds with NoRoom and kept=true reads "The recording stopped at …: there is no room left on
// the device. What was recorded is kept in the list."
std::string RecoderViewController::endedByItselfText(const Error& why, unsigned seconds, bool kept) {
    return localized("The recording stopped at") + " " + RecordListViewController::durationText(seconds) + ": " +
           reasonText(why, false) + ". " +
           (kept ? localized("What was recorded is kept in the list.")
                 : localized("What was recorded could not be kept."));
}

std::string RecoderViewController::notStartedText(const Error& why) {
    return localized("The recording could not start:") + " " + reasonText(why, true) + ".";
}

void RecoderViewController::stoppedRecording(const Error& why) {
    // A duplicate or late report after Stop, or one with no recorder, is ignored.
    if (!isRecording() || !currentRecording || !currentRecording->recorder()) return;
    // The take ended by itself: its clock stops where the take did, the
    // controls are idle again and the take is stored, as Stop does; then the
    // user hears why, once nothing covers the screen.
    const double recorded = currentRecording->recorder()->currentTime();
    const bool kept = disableAudioRecording();
    // This runs after disableAudioRecording, which has just reset the clock to "00:00". It puts
    // back the time at which the take ended.
    stoppedClock_ = elapsedText(recorded);
    m_pTimerLabel->text = *stoppedClock_;
    const std::string message = endedByItselfText(why, static_cast<unsigned>(std::max(0.0, recorded)), kept);
    whenInFront([this, message] {
        auto alert = AlertView::make(localized("Recording stopped"), message, {}, localized("OK"));
        // The alert may close after the screen is gone, so it holds only a weak reference.
        // Clearing stoppedClock_ lets the next viewWillAppear show "00:00".
        std::weak_ptr<ViewController> weak = weak_from_this();
        alert->onClick = [weak](int) {
            if (auto self = weak.lock()) static_cast<RecoderViewController&>(*self).stoppedClock_.reset();
        };
        alert->show();
    });
}

// The time is measured as wall-clock seconds since startDate, not as the recorder's own time, so a
// late tick still shows the right value.
void RecoderViewController::updateCountdown() { m_pTimerLabel->text = elapsedText(platform::currentDate() - startDate); }

// This returns whether the take was saved, and false when no take exists. The controls are reset
// first either way, so they become idle even then.
bool RecoderViewController::disableAudioRecording() {
    timer.cancel();
    m_pTimerLabel->text = "00:00";
    m_pStartButton->setEnabled(true);
    m_pStopButton->setEnabled(false);
    listViewButton->setEnabled(true);
    pbackButton->setEnabled(true);
    colourStartAndStop();
    if (!currentRecording) return false;
    currentRecording->stopRecording();
    platform::debugLog("%s", currentRecording->name().value_or("").c_str());
    return currentRecording->saveFile();
}

void RecoderViewController::openList() {
    presentViewController(
        std::make_shared<RecordListViewController>(RecordListViewController::Launch{.appName = appName}), true);
}

void RecoderViewController::backButtonClicked() {
    // Cancelling the timer here stops any further tick from reaching this screen after it is
    // dismissed.
    timer.cancel();
    dismissViewController(true);
}

}  // namespace tovimar
