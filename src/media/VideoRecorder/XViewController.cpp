#include "media/VideoRecorder/XViewController.h"

#include <filesystem>

#include "media/MediaScreenParts.h"
#include "media/PlayVideoViewController.h"
#include "media/VideoRecorder/VideoTakes.h"
#include "platform/core/FileWrites.h"
#include "platform/core/Log.h"
#include "platform/core/Sandbox.h"
#include "platform/media/AudioRecorder.h"
#include "platform/text/Locale.h"
#include "platform/text/Localization.h"
#include "platform/ui/Image.h"

namespace tovimar {

namespace fs = std::filesystem;
using namespace platform::ui;
using namespace media_screen;
using platform::localized;

using video_takes::videoFolder;

XViewController::XViewController(Launch launch) : appName(std::move(launch.appName)) {}

void XViewController::loadView() {
    const double w = screenWidth(), h = screenHeight();
    const bool tablet = isTablet();
    auto root = std::make_shared<View>(rootFrame());
    root->setBackgroundColor(Color::black());
    setView(root);

    m_pImageView = std::make_shared<ImageView>(Image::named("video_recorder.png"));
    Size picture = m_pImageView->image() ? m_pImageView->image()->size : Size{};
    const double side = tablet ? 160 : 200;
    Rect pictureFrame(w / 2 - picture.width, h / 2 - picture.height, side, side);
    m_pImageView->setFrame(pictureFrame);

    titlebar = makeTitleBar(tablet ? Rect(0, 0, 768, 51) : Rect(0, 0, w, 44));
    pbackButton = makeButton(tablet ? Rect(0, 0, 40, 51) : Rect(0, 0, 40, 44), "back1.png", "backButtonClicked",
                             [this] { backButtonClicked(); });
    auto titleLabel = makeTitleLabel(tablet ? Rect(0, 5, w, 40) : Rect(0, 5, w, 35), appName);
    m_pStartButton = makeButton(pictureFrame, "", "loadCamera", [this] { loadCamera(); });
    listViewButton = makeButton(tablet ? Rect(720, 2, 40, 40) : Rect(w - 40, 2, 40, 40), "img_btn_playlist.png",
                                "openList", [this] { openList(); });

    for (const auto& v : std::initializer_list<std::shared_ptr<View>>{titlebar, pbackButton, m_pImageView,
                                                                       m_pStartButton, listViewButton})
        root->addSubview(v);
    root->addSubview(titleLabel);
    for (View* v : {static_cast<View*>(pbackButton.get()), static_cast<View*>(listViewButton.get()),
                    static_cast<View*>(m_pStartButton.get())})
        mirrorForRightToLeft(*v);
    // Takes an earlier store could not keep in the videos folder are stored now, when it takes them.
    video_takes::storeWaitingTakes();
}

void XViewController::backButtonClicked() { dismissViewController(true); }

void XViewController::loadCamera() {
    if (!ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::Camera)) {
        AlertView::make(localized("Camera"), localized("Device does not have camera"), {}, localized("OK"))->show();
        return;
    }
    // A take that has no room does not start, as the sound recorder's: the
    // camera, which films into the app's tmp folder, opens only while the
    // device has free storage above the reserve a take leaves.
    if (auto room = platform::media::roomForTake(platform::Sandbox::current().tmp() / "take.mov"); room && *room <= 0) {
        AlertView::make(localized("Camera"), localized("There is no room left on the device to record a video."), {},
                        localized("OK"))
            ->show();
        return;
    }
    auto picker = std::make_shared<ImagePickerController>();
    picker->sourceType = ImagePickerSourceType::Camera;
    picker->mediaTypes = {kMediaTypeMovie};
    picker->allowsEditing = true;
    picker->delegate = std::weak_ptr<ImagePickerControllerDelegate>(
        std::static_pointer_cast<XViewController>(shared_from_this()));
    picker->videoMaximumDuration = kMaximumDuration;
    presentViewController(picker, true);
}

void XViewController::didFinishPickingMediaWithInfo(ImagePickerController& picker, const PickedMedia& info) {
    const bool movie = info.mediaType == kMediaTypeMovie && info.mediaUrl;
    // The take is stored the moment the camera hands it over, so that it is
    // kept whenever the app ends; the name prompt only renames it.
    if (movie) keepTake(*info.mediaUrl);
    if (!picker.presentingViewController()) {
        if (movie) askForName();
        return;
    }
    // The camera may end the take on its own (its time limit) under a screen
    // that came over it: the camera closes, and the name is asked for, once
    // it is in front again. The step runs only while the picker is there.
    std::weak_ptr<ViewController> weak = weak_from_this();
    picker.whenInFront([&picker, weak, movie] {
        picker.dismissViewController(false);
        if (auto self = std::static_pointer_cast<XViewController>(weak.lock()); self && movie) self->askForName();
    });
}

void XViewController::imagePickerControllerDidCancel(ImagePickerController& picker) {
    picker.dismissViewController(true);
}

void XViewController::askForName() {
    auto prompt = AlertView::make(localized("Enter Name"), "  ",
                                  std::weak_ptr<AlertViewDelegate>(
                                      std::static_pointer_cast<XViewController>(shared_from_this())),
                                  localized("Retake"), {localized("Use Video")});
    prompt->setStyle(AlertViewStyle::PlainTextInput);
    namePrompt_ = prompt;
    prompt->show();
    if (auto field = prompt->textFieldAtIndex(0)) field->becomeFirstResponder();
}

bool XViewController::isStorableName(const std::string& name) {
    return name.find('/') == std::string::npos && name.find('\0') == std::string::npos && name != "." &&
           name != "..";
}

void XViewController::keepTake(const platform::Url& cameraFile) {
    videoURL = cameraFile;
    // The moment of the take, as the sound recorder names its takes.
    const std::string name = takeName(platform::currentDate(), video_takes::isTaken);
    if (store(name)) return;
    platform::debugLog("The video could not be stored as %s.mov", name.c_str());
    // It waits to be stored, out of the camera's file.
    if (auto waiting = video_takes::keepWaiting(videoURL->path(), name))
        videoURL = platform::Url::fileUrl(waiting->string());
}

bool XViewController::store(const std::string& name) {
    if (!videoURL) return false;
    const fs::path folder = videoFolder();
    if (!platform::createPrivateDirectories(folder)) return false;
    // The take's file (the camera's, or the take stored under another name
    // already) is moved into place in one rename (copied only from another
    // file system), so a take of any length costs no memory; an existing video
    // of that name is replaced, and a take named as it stands stays as it is.
    const fs::path file = folder / (name + ".mov");
    if (!platform::moveFileAtomically(videoURL->path(), file)) return false;
    videoURL = platform::Url::fileUrl(file.string());
    return true;
}

void XViewController::discardTake() {
    if (!videoURL) return;
    platform::files::remove(videoURL->path());
    videoURL.reset();
}

void XViewController::alertViewClickedButtonAtIndex(AlertView& alert, int index) {
    if (namePrompt_.lock().get() != &alert) {
        // The notice of a failed store: the recording is still there to be named.
        askForName();
        return;
    }
    // A screen may have come over this one while the prompt was up: what the
    // answer opens comes up once this screen is in front again.
    if (index == 0) {
        // The user does not keep the take.
        discardTake();
        whenInFront([this] { loadCamera(); });
        return;
    }
    auto field = alert.textFieldAtIndex(0);
    std::string name = field ? field->text : "";
    if (!isStorableName(name)) {
        askForName();
        return;
    }
    if (!store(name)) {
        platform::debugLog("The video could not be stored as %s.mov", name.c_str());
        // The take waits under the name given, to be stored once the videos
        // folder takes it; the recorder is idle again.
        if (video_takes::keepWaiting(videoURL->path(), name)) {
            videoURL.reset();
            AlertView::make(localized("Error"),
                            localized("The video could not be stored. It is kept, and listed once it can be stored."),
                            {}, localized("OK"))
                ->show();
            return;
        }
        // It can wait nowhere: the user hears that it is lost unless a name
        // given again stores it.
        AlertView::make(localized("Error"),
                        localized("The video could not be stored, nor kept to store later. Try again, or it is lost."),
                        std::weak_ptr<AlertViewDelegate>(std::static_pointer_cast<XViewController>(shared_from_this())),
                        localized("OK"))
            ->show();
        return;
    }
    // Named: the take is the user's video now, no longer the one the prompt is about.
    videoURL.reset();
    openList();
}

void XViewController::openList() { presentWhenInFront(std::make_shared<PlayVideoViewController>(), true); }

}  // namespace tovimar
