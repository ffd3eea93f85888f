#pragma once
// The image picker: a screen that takes a photo or a video with the camera or
// picks one from the photo library, for a delegate. Here the user's answer
// comes from the host (`pick FILE`, `pick cancel`) or a test: pickFile() hands
// an image or a movie file over as if the user had taken or chosen it, cancel()
// is the Cancel button. Whether the device has a camera is switchable.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/RunLoop.h"
#include "platform/net/Url.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace platform::ui {

// Media types of the picker: images and movies.
inline constexpr const char* kMediaTypeImage = "image";
inline constexpr const char* kMediaTypeMovie = "movie";

enum class ImagePickerSourceType { PhotoLibrary, Camera, SavedPhotosAlbum };

// What the user took or chose.
struct PickedMedia {
    std::string mediaType;               // kMediaTypeImage or kMediaTypeMovie
    std::optional<Image> originalImage;  // images: the picture as taken or chosen
    std::optional<Image> editedImage;    // images, when the picker allows editing
    std::optional<Url> mediaUrl;         // movies: a file URL in the app's tmp folder
    std::optional<Url> referenceUrl;     // picks from the library: the album asset's URL
};

class ImagePickerController;

class ImagePickerControllerDelegate {
public:
    virtual ~ImagePickerControllerDelegate() = default;
    virtual void didFinishPickingMediaWithInfo(ImagePickerController& picker, const PickedMedia& info) = 0;
    // The user's Cancel. Unless the delegate takes it, the picker closes itself
    // (dismissed, animated), as the platform's picker does.
    virtual void imagePickerControllerDidCancel(ImagePickerController& picker);
};

// Device state the picker depends on (one per environment).
class ImagePickerSimulator {
public:
    ImagePickerSimulator();
    static ImagePickerSimulator& current();
    // Devices have a camera, simulators do not, unless a test or the host says otherwise.
    bool cameraAvailable() const { return camera_; }
    void setCameraAvailable(bool available) { camera_ = available; }

private:
    bool camera_;
};

class ImagePickerController : public ViewController {
public:
    ImagePickerController();
    std::string className() const override { return "ImagePickerController"; }

    static bool isSourceTypeAvailable(ImagePickerSourceType type);
    // Every media type the source offers (images and movies), none when it is unavailable.
    static std::vector<std::string> availableMediaTypesForSourceType(ImagePickerSourceType type);

    ImagePickerSourceType sourceType = ImagePickerSourceType::PhotoLibrary;
    std::vector<std::string> mediaTypes{kMediaTypeImage};  // images only by default
    bool allowsEditing = false;
    // The camera stops a video recording after this many seconds.
    double videoMaximumDuration = 600;
    std::weak_ptr<ImagePickerControllerDelegate> delegate;

    void loadView() override;

    // The user takes or chooses `file`: images by their content (PNG, JPEG, GIF,
    // BMP), movies by their extension (.mov, .mp4, .m4v, .3gp). Movies are copied
    // to the app's tmp folder; picks from the library become album assets. Gives
    // an error text (and tells the delegate nothing) when the file is missing,
    // is neither, or is of a media type the picker does not offer.
    // A movie taken with the camera is cut at videoMaximumDuration.
    std::optional<std::string> pickFile(const std::filesystem::path& file);
    // The camera films a test pattern for `seconds` (at most
    // videoMaximumDuration) and hands the movie over as a QuickTime file of
    // the app's tmp folder. An error text when this picker is no camera that
    // takes movies or the movie cannot be made.
    std::optional<std::string> film(double seconds);
    // The camera's record button: filming starts, with sound, as on the
    // device: the audio session is set to play and record and the camera holds
    // a recording use while it films, so in the background the take keeps the
    // app running under that category. It films on the app's own time
    // (nothing while the app is suspended) until stopVideoCapture() or
    // videoMaximumDuration, then hands the movie over as film() does. An error
    // text when this picker is no camera that takes movies or films already.
    std::optional<std::string> startVideoCapture();
    // The record button again: the movie filmed so far is handed over. An
    // error text when nothing is being filmed.
    std::optional<std::string> stopVideoCapture();
    bool isCapturingVideo() const { return capture_ != nullptr; }
    // Seconds the running take has filmed (0 when none runs).
    double capturedSeconds() const;
    // The user's Cancel. In a popover there is no Cancel button: the user taps
    // outside and the popover closes.
    void cancel();

    // The picker is a navigation stack of its own: a screen pushed onto it (an
    // editor for the picked photo) covers the picker's view and is its child,
    // so closing it from the pushed screen closes the picker with it.
    void pushViewController(std::shared_ptr<ViewController> vc, bool animated);
    // The screen last pushed, if any.
    std::shared_ptr<ViewController> topViewController() const;

    // The picker the user sees: the topmost presented screen of the key window,
    // or else the newest popover's content, when it is a picker.
    static std::shared_ptr<ImagePickerController> visiblePicker();

private:
    // Why this picker cannot film movies, if it cannot.
    std::optional<std::string> whyNoMovies() const;
    // Makes a test-pattern movie of `seconds` in the app's tmp folder and hands it over.
    std::optional<std::string> handOverFilm(double seconds);
    // Stops the take at videoMaximumDuration of filmed time.
    void armMaximumDuration();

    struct Capture {
        double startedAt = 0;       // the run loop's awake time at the record button
        std::shared_ptr<void> use;  // the audio session's recording use
        ScopedTimer maximum;        // the stop at videoMaximumDuration
    };
    std::shared_ptr<Label> titleLabel_;
    std::unique_ptr<Capture> capture_;
};

}  // namespace platform::ui
