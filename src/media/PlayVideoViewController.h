#pragma once
// The recorded-videos list: the entries of Documents/MyFolder, a video played
// full screen when its row is tapped, and a share button on every row that
// hands the video to WhatsApp or attaches it to a mail. Play and share take
// the file of the row's name, so a row swiped away (it leaves the list, not
// the folder) changes nothing for the rows below it. Built in code; portrait
// only.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/RunLoop.h"
#include "platform/net/Url.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DocumentInteraction.h"
#include "platform/ui/MailComposer.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Text.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace tovimar {

class PlayVideoViewController : public platform::ui::ViewController,
                                public platform::ui::TableViewDataSource,
                                public platform::ui::TableViewDelegate,
                                public platform::ui::MailComposeDelegate,
                                public platform::ui::DocumentInteractionControllerDelegate {
public:
    PlayVideoViewController();
    std::string className() const override { return "PlayVideoViewController"; }
    unsigned supportedInterfaceOrientations() const override { return platform::ui::orientation_mask::Portrait; }

    void loadView() override;

    // ---- actions ----
    void backButtonClicked();
    void emailButtonPressedforVideoupload(const std::shared_ptr<platform::ui::Button>& button);
    void playVideoFromTableView(int row);
    void canShareVideoWithWhatsApp();
    void withMail();
    void displayText(const std::string& text);
    std::shared_ptr<platform::ui::DocumentInteractionController> setupControllerWithURL(
        const platform::Url& fileUrl,
        std::weak_ptr<platform::ui::DocumentInteractionControllerDelegate> delegate);

    // ---- table ----
    int numberOfRowsInSection(platform::ui::TableView&, int section) override;
    std::shared_ptr<platform::ui::TableViewCell> cellForRowAtIndexPath(platform::ui::TableView&,
                                                                     const platform::ui::IndexPath&) override;
    bool canEditRowAtIndexPath(platform::ui::TableView&, const platform::ui::IndexPath&) override { return true; }
    void commitEditingStyle(platform::ui::TableView&, platform::ui::TableViewCellEditingStyle,
                            const platform::ui::IndexPath&) override;
    void didSelectRowAtIndexPath(platform::ui::TableView&, const platform::ui::IndexPath&) override;

    // ---- mail ----
    void mailComposeControllerDidFinishWithResult(platform::ui::MailComposer& controller,
                                                  platform::ui::MailComposeResult result,
                                                  const std::optional<platform::ui::Error>& error) override;

    // ---- what tests read ----
    // The rows: the names of the folder's entries, read at load.
    const std::vector<std::string>& listedNames() const { return videoFileUrl; }
    const std::shared_ptr<platform::ui::TableView>& table() const { return listTableView; }

private:
    std::shared_ptr<platform::ui::DocumentInteractionController> documentationInteractionController;
    std::vector<std::string> videoFileUrl;
    std::shared_ptr<platform::ui::TableView> listTableView;
    std::shared_ptr<platform::ui::Button> selectedBtn;
    std::shared_ptr<platform::ui::Label> Name;
    std::shared_ptr<platform::ui::View> titlebar;
    std::shared_ptr<platform::ui::Button> pbackButton;

    // The stored file of the row's entry, when there is one.
    std::optional<std::filesystem::path> fileOfRow(int row) const;
    std::optional<std::filesystem::path> fileOfSelectedButton() const;
    platform::TimerGroup timers_;
};

}  // namespace tovimar
