#pragma once
// The photo editor host screen: a zoomable picture and a tab bar of three items,
// New (pick or take a photo), Edit (the photo editor on the picture) and Save
// (the share sheet on the picture), under the settings header with the app's
// name and a back button. A picked photo opens the editor on the picker's own
// stack; only a finished edit changes the picture, which is fitted into the
// scroll view and can be zoomed until one unit of the picture covers one
// point. The screen talks nothing to the page, keeps only its picture, and
// stays in portrait.
//
// The page command `imageeditor` makes it from a Launch with the nib
// "ViewController" and the app name, and presents it.

#include <memory>
#include <optional>
#include <string>

#include "photos/theme/SettingsHeader.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Alert.h"
#include "platform/ui/ImagePicker.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PhotoEditor.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace tovimar {

class ViewController : public platform::ui::ViewController,
                       public platform::ui::PhotoEditorDelegate,
                       public platform::ui::ImagePickerControllerDelegate,
                       public platform::ui::TabBarDelegate,
                       public platform::ui::ActionSheetDelegate,
                       public platform::ui::ScrollViewDelegate {
public:
    // The tags of the tab bar's items.
    enum Tab { New = 0, Edit = 1, Save = 2 };

    // What the opener gives the screen.
    struct Launch {
        std::string nibName = "ViewController";
        std::string appName;  // the header's title
        // The header's inputs; the router sets none of them.
        std::optional<std::string> appUpdate, updateButton, updateAvailable, appUpdateAvailable, noUpdateAbailable,
            m_pAutoUpdateValue, enableShare, rateNow, shareNow, m_pLoginAvailable;
    };

    explicit ViewController(Launch launch);
    std::string className() const override { return "ViewController"; }

    // ---- the screen ----
    // The nib: scroll view, the picture's container and image view, tab bar.
    void loadView() override;
    // The header, the first picture fitted, the right-to-left pass.
    void viewDidLoad() override;
    // The settings header (the editor's variant).
    void createHeader();
    void backButtonClicked();
    bool shouldAutorotate() const override { return false; }
    unsigned supportedInterfaceOrientations() const override;
    bool shouldAutorotateToInterfaceOrientation(platform::Orientation o) const override;

    // ---- tabs ----
    // Deselects the item 0.2 seconds later (so each tap is a selection), then
    // runs New, Edit or Save by its tag.
    void didSelectItem(platform::ui::TabBar& tabBar, platform::ui::TabBarItem& item) override;
    void deselectTabBarItem(platform::ui::TabBar& tabBar);
    // New: the source sheet ("Camera", "Photo Library", "Cancel").
    void pushedNewBtn();
    // Edit: the editor on the picture, presented; New without a picture.
    void pushedEditBtn();
    // Save: the share sheet on the picture; New without a picture.
    void pushedSaveBtn();

    // ---- picking and editing ----
    // The picker on the chosen source (the library when the camera is missing).
    // The choice opens its picker once the sheet has gone: until then this
    // screen is presenting the sheet and presents nothing else.
    void actionSheetDidDismissWithButtonIndex(platform::ui::ActionSheet& sheet, int index) override;
    // The editor on the picked photo, pushed onto the picker's stack.
    void didFinishPickingMediaWithInfo(platform::ui::ImagePickerController& picker,
                                       const platform::ui::PickedMedia& info) override;
    // The edited picture becomes the picture; the editor (and a picker under it) closes.
    void photoEditorDidFinishWithImage(platform::ui::PhotoEditorViewController& editor,
                                       const platform::ui::Image& image) override;

    // ---- the picture ----
    void refreshImageView();
    // Fits the image view into the scroll view, keeping the aspect ratio.
    void resetImageViewFrame();
    // Content size, zoom limits (1 to where one unit of the picture covers one
    // point), zoom back to 1, centred.
    void resetZoomScaleWithAnimate(bool animated);
    platform::ui::View* viewForZoomingInScrollView(platform::ui::ScrollView& scrollView) override;
    // Centres the picture's container in the visible area.
    void scrollViewDidZoom(platform::ui::ScrollView& scrollView) override;

    // ---- what the screen shows ----
    // The settings header (titlebar, titleImage, pbackButton, bgImage, bgColor,
    // themeView, overlayView, updateHeading and the rest of the update panel).
    const theme::SettingsHeader& header() const { return header_; }
    // The scroll view, the picture's container (the only zoomed view) and its
    // image view, and the tab bar.
    const std::shared_ptr<platform::ui::ScrollView>& scrollView() const { return _scrollView; }
    const std::shared_ptr<platform::ui::View>& pictureContainer() const { return pictureContainer_; }
    const std::shared_ptr<platform::ui::ImageView>& imageView() const { return _imageView; }
    const std::shared_ptr<platform::ui::TabBar>& tabBar() const { return tabBar_; }

private:
    std::string appName;
    std::optional<std::string> appUpdate, updateButton, updateAvailable, appUpdateAvailable, noUpdateAbailable,
        m_pAutoUpdateValue, enableShare, rateNow, shareNow, m_pLoginAvailable;
    theme::SettingsHeader header_;

    // ---- the nib's views ----
    std::shared_ptr<platform::ui::ScrollView> _scrollView;
    std::shared_ptr<platform::ui::View> pictureContainer_;  // the only zoomed view
    std::shared_ptr<platform::ui::ImageView> _imageView;
    std::shared_ptr<platform::ui::TabBar> tabBar_;

    template <class Delegate>
    std::shared_ptr<Delegate> as() {
        return std::shared_ptr<Delegate>(shared_from_this(), static_cast<Delegate*>(this));
    }
    std::optional<platform::ui::Image> picture() const;
    platform::TimerGroup deselections_;
    std::shared_ptr<platform::ui::ActionSheet> sourceSheet_;
};

}  // namespace tovimar
