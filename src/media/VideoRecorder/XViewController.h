#pragma once
// The video recorder: records short videos with the camera (at most 20
// seconds) and keeps them in Documents/MyFolder under a name the user types,
// as "<name>.mov"; the recorded-videos list then opens. A take is stored the
// moment the camera hands it over, under the moment it was taken (as the
// sound recorder names its takes), so it is kept however the app ends; the
// name the user types renames it, and Retake removes it. A take the videos
// folder does not take waits to be stored (VideoTakes.h), and the user is told
// so. The camera opens only while the device has room for a take. A title bar
// with back and list buttons, and a large picture that starts the camera.
// Built in code; portrait only.

#include <memory>
#include <optional>
#include <string>

#include "platform/net/Url.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ImagePicker.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace tovimar {

class XViewController : public platform::ui::ViewController,
                        public platform::ui::ImagePickerControllerDelegate,
                        public platform::ui::AlertViewDelegate {
public:
    // The longest recording the camera makes.
    static constexpr double kMaximumDuration = 20.0;

    // What the opener gives the recorder.
    struct Launch {
        std::string appName;  // the title
    };

    explicit XViewController(Launch launch);
    std::string className() const override { return "XViewController"; }
    unsigned supportedInterfaceOrientations() const override { return platform::ui::orientation_mask::Portrait; }

    void loadView() override;

    // ---- actions ----
    void backButtonClicked();
    void loadCamera();
    void openList();

    // Whether a typed name can name a file of MyFolder: no "/", no NUL byte, not "." or "..".
    static bool isStorableName(const std::string& name);

    // ---- the camera and the name prompt ----
    void didFinishPickingMediaWithInfo(platform::ui::ImagePickerController& picker,
                                       const platform::ui::PickedMedia& info) override;
    void imagePickerControllerDidCancel(platform::ui::ImagePickerController& picker) override;
    void alertViewClickedButtonAtIndex(platform::ui::AlertView& alert, int index) override;

    // ---- what tests read ----
    // The file of the take the name prompt is about, until the user names it
    // or retakes: the take stored under its default name in MyFolder, or
    // waiting to be stored when it could not be (the camera's own file when it
    // could not wait either).
    const std::optional<platform::Url>& recordingURL() const { return videoURL; }
    // The transparent button over the picture that starts the camera.
    const std::shared_ptr<platform::ui::Button>& recordButton() const { return m_pStartButton; }

private:
    std::string appName;
    std::optional<platform::Url> videoURL;
    std::shared_ptr<platform::ui::View> titlebar;
    std::shared_ptr<platform::ui::Button> pbackButton, listViewButton;
    std::shared_ptr<platform::ui::ImageView> m_pImageView;
    std::shared_ptr<platform::ui::Button> m_pStartButton;

    void askForName();
    // Stores the take the camera handed over at once, under its default name.
    void keepTake(const platform::Url& cameraFile);
    // Stores the take under `name` in MyFolder: the camera's file, or the take
    // stored under its default name already, renamed; false when it could not.
    bool store(const std::string& name);
    // The user does not keep the take: its file goes.
    void discardTake();
    std::weak_ptr<platform::ui::AlertView> namePrompt_;
};

}  // namespace tovimar
