/*
 * Implements the picker screen and the ways a photo or movie reaches the delegate. pickFile() and
 * handOverFilm() each fill a PickedMedia and pass it to the delegate's
 * didFinishPickingMediaWithInfo. film(), stopVideoCapture() and the maximum-duration timer all end
 * in handOverFilm(). A take under way lives in capture_, and its presence is what
 * isCapturingVideo() reports. Failures come back as text, and on those paths the delegate hears
 * nothing. Whether a camera exists comes from the per-environment ImagePickerSimulator.
 */
#include "platform/ui/ImagePicker.h"

#include <algorithm>
#include <system_error>

#include "platform/core/Environment.h"
#include "platform/core/FileWrites.h"
#include "platform/core/Sandbox.h"
#include "platform/media/MovieFiles.h"
#include "platform/services/AudioSession.h"
#include "platform/services/Device.h"
#include "platform/services/DeviceStorage.h"
#include "platform/services/PhotoAlbum.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Image.h"
#include "platform/ui/Popover.h"
#include "platform/ui/Text.h"
#include "platform/ui/Window.h"

namespace platform::ui {

namespace fs = std::filesystem;

// The camera counts as present unless the device model name contains "Simulator";
// setCameraAvailable() can override this later.
ImagePickerSimulator::ImagePickerSimulator()
    : camera_(Device::current().model().find("Simulator") == std::string::npos) {}

ImagePickerSimulator& ImagePickerSimulator::current() { return Environment::current().service<ImagePickerSimulator>(); }

void ImagePickerControllerDelegate::imagePickerControllerDidCancel(ImagePickerController& picker) {
    picker.dismissViewController(true);
}

ImagePickerController::ImagePickerController() = default;

// Only the camera can be unavailable; the photo library and the saved album always report true.
bool ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType type) {
    if (type == ImagePickerSourceType::Camera) return ImagePickerSimulator::current().cameraAvailable();
    return true;
}

std::vector<std::string> ImagePickerController::availableMediaTypesForSourceType(ImagePickerSourceType type) {
    // For example, a Camera source without a camera gives an empty list; any other case gives both
    // types, whatever mediaTypes a picker has set.
    if (!isSourceTypeAvailable(type)) return {};
    return {kMediaTypeImage, kMediaTypeMovie};
}

void ImagePickerController::loadView() {
    auto root = std::make_shared<View>(Screen::mainBounds());
    root->setBackgroundColor(Color::black());
    titleLabel_ = std::make_shared<Label>(Rect(0, 20, root->bounds().width(), 44));
    titleLabel_->textColor = Color::white();
    titleLabel_->textAlignment = TextAlignment::Center;
    // The title is fixed when the view loads, so sourceType and mediaTypes must be set before
    // then; for example, Camera with {image, movie} shows "Camera (photo or video)".
    bool movies = std::find(mediaTypes.begin(), mediaTypes.end(), kMediaTypeMovie) != mediaTypes.end();
    if (sourceType == ImagePickerSourceType::Camera)
        titleLabel_->text = movies ? "Camera (photo or video)" : "Camera (photo)";
    else
        titleLabel_->text = movies ? "Photos and videos" : "Photos";
    root->addSubview(titleLabel_);
    auto cancelButton = Button::withType(ButtonType::System);
    cancelButton->setFrame(Rect(8, 20, 80, 44));
    cancelButton->setTitle("Cancel");
    cancelButton->addTarget("cancel", [this] { cancel(); });
    root->addSubview(cancelButton);
    setView(root);
}

// The checks run in order: existence, kind, offered type, library import, then the movie copy or
// the image fields. The delegate is told only after all of them pass.
std::optional<std::string> ImagePickerController::pickFile(const fs::path& file) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return "no file at " + file.string();
    PickedMedia info;
    std::optional<Image> image;
    // Movies are recognised before any image decode is tried, so a movie file is never decoded and
    // image stays empty for it.
    if (PhotoAlbum::isMovieFile(file)) {
        info.mediaType = kMediaTypeMovie;
    } else if ((image = Image::fromFile(file.string()))) {
        info.mediaType = kMediaTypeImage;
    } else {
        return file.filename().string() + " is neither an image nor a movie";
    }
    // For example, a movie picked in a default picker, whose mediaTypes is {image}, returns "this
    // picker offers no movies".
    if (std::find(mediaTypes.begin(), mediaTypes.end(), info.mediaType) == mediaTypes.end())
        return std::string("this picker offers no ") + (info.mediaType == kMediaTypeMovie ? "movies" : "images");

    bool fromLibrary = sourceType != ImagePickerSourceType::Camera;
    if (fromLibrary) {
        // A library pick hands over the album's copy: the reference URL comes from the asset, and
        // an image is decoded again from the asset's file.
        auto asset = PhotoAlbum::current().importFile(file);
        if (!asset) return "the photo library could not take " + file.filename().string();
        info.referenceUrl = Url::parse(asset->url);
        if (image) image = Image::fromFile(asset->file.string());
    }
    if (info.mediaType == kMediaTypeMovie) {
        // The platform hands movies over as a copy in the app's tmp folder.
        fs::path tmp = Sandbox::current().tmp();
        files::makeFolders(tmp, 0777);
        fs::path copy = tmp / file.filename();
        // The copy is skipped when the file already sits at the tmp destination, so a file is
        // never copied onto itself.
        if (fs::weakly_canonical(file, ec) != fs::weakly_canonical(copy, ec) && !files::copy(file, copy))
            return "the movie could not be copied: " + std::error_code(errno, std::generic_category()).message();
        if (!fromLibrary) {
            // The camera's recording stops at its longest.
            auto length = media::probeDurationSeconds(copy);
            // The 1 ms tolerance absorbs rounding. With a 600 s maximum, a probe of 600.0004 stays
            // uncut and 600.5 is cut. A failed probe cuts nothing.
            if (length && *length > videoMaximumDuration + 1e-3) {
                // The trim writes to a sibling "cut-" file and then renames it over the copy, so
                // mediaUrl always names the copy's path.
                fs::path cut = tmp / ("cut-" + copy.filename().string());
                std::string why;
                if (!media::trimMovie(copy, cut, videoMaximumDuration, &why)) return "the movie could not be cut: " + why;
                if (!files::rename(cut, copy))
                    return "the movie could not be cut: " + std::error_code(errno, std::generic_category()).message();
            }
        }
        info.mediaUrl = Url::fileUrl(copy.string());
    } else {
        info.originalImage = image;
        // No editing happens here, so the edited image is the original.
        if (allowsEditing) info.editedImage = image;
    }
    // The delegate may release the picker during the callback, and this keeps it alive until
    // return. shared_from_this() requires the picker to be owned by a shared_ptr.
    auto keep = shared_from_this();
    // The delegate is weak: if it has gone, nothing is told, yet the pick still returns success.
    if (auto d = delegate.lock()) d->didFinishPickingMediaWithInfo(*this, info);
    return std::nullopt;
}

// Filming needs a Camera source whose mediaTypes include movies; film() and startVideoCapture()
// both check this first.
std::optional<std::string> ImagePickerController::whyNoMovies() const {
    if (sourceType != ImagePickerSourceType::Camera) return std::string("this picker is not the camera");
    if (std::find(mediaTypes.begin(), mediaTypes.end(), kMediaTypeMovie) == mediaTypes.end())
        return std::string("this camera takes no movies");
    return std::nullopt;
}

std::optional<std::string> ImagePickerController::film(double seconds) {
    if (auto why = whyNoMovies()) return why;
    if (capture_) return std::string("the camera is filming already");
    // Written as a negation so that NaN is rejected along with zero and negative lengths.
    if (!(seconds > 0)) return std::string("a movie needs a length");
    // For example, film(900) with a 600 s maximum makes a 600-second movie.
    return handOverFilm(std::min(seconds, videoMaximumDuration));
}

namespace {

// Below this the device's storage is too full for a film (what the camera
// needs for a few seconds of it).
constexpr double kFilmRoomBytes = 1 << 20;

void tellFilmNotKept(const fs::path& movie) {
    // Free space is measured where the movie was to be written. An unknown amount counts as not
    // full and gets the generic message.
    const auto free = DeviceStorage::current().freeBytes(movie);
    const bool full = free && *free < kFilmRoomBytes;
    AlertView::make(
        "Cannot Record Video",
        full ? "There is not enough available storage to record this video." : "The video could not be recorded.", {},
        "OK")
        ->show();
}

}  // namespace

std::optional<std::string> ImagePickerController::handOverFilm(double seconds) {
    fs::path tmp = Sandbox::current().tmp();
    files::makeFolders(tmp, 0777);
    // The counter is shared by all pickers, so the files are named capture-1.mov, capture-2.mov
    // and so on.
    static int taken = 0;
    fs::path movie = tmp / ("capture-" + std::to_string(++taken) + ".mov");
    media::MovieSpec spec;
    spec.seconds = seconds;
    std::string why;
    if (!media::writeTestPatternMovie(movie, spec, &why)) {
        // The camera's own alert, as the system's camera says so: the film the
        // user took is not kept, and nothing of it is handed over.
        files::remove(movie);
        tellFilmNotKept(movie);
        return "the camera could not film: " + why;
    }
    PickedMedia info;
    info.mediaType = kMediaTypeMovie;
    info.mediaUrl = Url::fileUrl(movie.string());
    auto keep = shared_from_this();
    if (auto d = delegate.lock()) d->didFinishPickingMediaWithInfo(*this, info);
    return std::nullopt;
}

std::optional<std::string> ImagePickerController::startVideoCapture() {
    if (auto why = whyNoMovies()) return why;
    if (capture_) return std::string("the camera is filming already");
    auto& session = AudioSession::sharedInstance();
    // The category is set before the recording use begins. The start is taken from awake time, and
    // arming needs capture_ already set.
    session.setCategory(AudioCategory::PlayAndRecord);
    capture_ = std::make_unique<Capture>();
    capture_->startedAt = RunLoop::main().awakeTime();
    capture_->use = session.beginUse(AudioUse::Recording);
    armMaximumDuration();
    return std::nullopt;
}

double ImagePickerController::capturedSeconds() const {
    return capture_ ? RunLoop::main().awakeTime() - capture_->startedAt : 0;
}

// This requires capture_ to be non-null. Re-arming replaces the stored timer in capture_->maximum.
void ImagePickerController::armMaximumDuration() {
    // App time left until the longest take; the call waits while the app is
    // suspended, so on its turn it checks the time filmed again.
    double left = std::max(0.0, videoMaximumDuration - capturedSeconds());
    // The timer holds only a weak reference and gives up if the picker or its take has gone before
    // it fires.
    std::weak_ptr<ViewController> weak = weak_from_this();
    capture_->maximum = RunLoop::main().after(left, [this, weak] {
        auto keep = weak.lock();
        if (!keep || !capture_) return;
        // For example, with a 600 s maximum, a suspension of 50 s may make the timer fire at 550 s
        // filmed; it is then re-armed for the remaining 50 s.
        if (capturedSeconds() + 1e-6 < videoMaximumDuration) {
            armMaximumDuration();
            return;
        }
        // capture_ is reset before the handover, so the delegate sees no take running and may
        // start a new one.
        capture_.reset();
        handOverFilm(videoMaximumDuration);
    });
}

std::optional<std::string> ImagePickerController::stopVideoCapture() {
    if (!capture_) return std::string("the camera is not filming");
    // A stop within the same awake instant measures 0 and returns the length error. The take is
    // ended either way, because capture_ is already reset.
    double seconds = std::min(capturedSeconds(), videoMaximumDuration);
    capture_.reset();
    if (!(seconds > 0)) return std::string("a movie needs a length");
    return handOverFilm(seconds);
}

void ImagePickerController::cancel() {
    auto keep = shared_from_this();
    capture_.reset();  // a take under way is dropped
    // Inside a popover, the user's dismissal of the popover takes the place of the delegate's
    // cancel, and the delegate is not called here.
    if (auto* popover = PopoverController::containing(this)) {
        popover->dismissByUser();
        return;
    }
    if (auto d = delegate.lock()) d->imagePickerControllerDidCancel(*this);
}

// A null controller, or one that is already a child, is ignored. The pushed view is sized to the
// picker's bounds so that it covers it.
void ImagePickerController::pushViewController(std::shared_ptr<ViewController> vc, bool animated) {
    if (!vc || vc->parentViewController() == this) return;
    auto keep = shared_from_this();
    addChildViewController(vc);
    auto v = vc->view();
    v->setFrame(view()->bounds());
    bool onScreen = appearance() == Appearance::Appeared || appearance() == Appearance::Appearing;
    // Appearance is notified only while the picker is on screen: one call before the view is added
    // and one after.
    if (onScreen) vc->notifyAppearance(true, false, animated);
    view()->addSubview(v);
    if (onScreen) vc->notifyAppearance(true, true, animated);
}

std::shared_ptr<ViewController> ImagePickerController::topViewController() const {
    const auto& children = childViewControllers();
    // The last child added is the top of the stack.
    return children.empty() ? nullptr : children.back();
}

std::shared_ptr<ImagePickerController> ImagePickerController::visiblePicker() {
    return frontScreenOf<ImagePickerController>();
}

}  // namespace platform::ui
