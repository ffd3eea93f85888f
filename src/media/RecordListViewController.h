#pragma once
// The recordings list: one row per CAF file of the recordings folder (the last
// listed first) with its name and duration, a mail button on every row,
// deletion by swipe or in edit mode after a confirmation, and previous,
// play/stop and next under the table. Each row's recording plays its file and
// reports its progress to this screen. Built in code; portrait only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "media/CCRecording.h"
#include "platform/ui/Controls.h"
#include "platform/ui/MailComposer.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Text.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace tovimar {

class RecordListViewController : public platform::ui::ViewController,
                                 public platform::ui::TableViewDataSource,
                                 public platform::ui::TableViewDelegate,
                                 public platform::ui::MailComposeDelegate,
                                 public CCRecordingDelegate {
public:
    // What the recorder gives the list.
    struct Launch {
        std::string appName;  // the title
    };

    explicit RecordListViewController(Launch launch);
    std::string className() const override { return "RecordListViewController"; }
    unsigned supportedInterfaceOrientations() const override { return platform::ui::orientation_mask::Portrait; }

    // The recordings folder, and a recording for each CAF file in it, in the
    // listing's order: the order they were made in (last written, then by name).
    static std::optional<std::string> recodingsDirectory();
    static std::vector<std::shared_ptr<CCRecording>> loadRecodings();

    void loadView() override;
    void viewWillAppear(bool animated) override;

    // ---- actions ----
    void updateRecordings();
    void playCurrentItemWithButton();
    void pausePlayingItemWithButton();
    void previousEntryWithButton();
    void nextEntryWithButton();
    void setupPlayButton();
    void toggleEditMode();
    void emailButtonPressed(platform::ui::Button& button);
    void showEmail(const std::string& path, const std::string& name);
    void fillDetailLabelOfCell(platform::ui::TableViewCell& cell, CCRecording& recording);
    void backButtonClicked();

    // "hh:mm:ss" of a duration in seconds.
    static std::string durationText(unsigned seconds);
    // "hh:mm:ss / " and the duration text, at `position` seconds.
    static std::string progressText(double position, const std::string& duration);

    // ---- table ----
    int numberOfRowsInSection(platform::ui::TableView&, int section) override;
    std::shared_ptr<platform::ui::TableViewCell> cellForRowAtIndexPath(platform::ui::TableView&,
                                                                     const platform::ui::IndexPath&) override;
    std::string titleForHeaderInSection(platform::ui::TableView&, int section) override;
    bool canEditRowAtIndexPath(platform::ui::TableView&, const platform::ui::IndexPath&) override { return true; }
    void commitEditingStyle(platform::ui::TableView&, platform::ui::TableViewCellEditingStyle,
                            const platform::ui::IndexPath&) override;

    // ---- the playing recording ----
    bool answersStoppedPlaying() const override { return true; }
    bool answersCurrentTime() const override { return true; }
    void currentTime(double seconds) override;
    void stoppedPlaying(bool stopped) override;

    // ---- mail ----
    void mailComposeControllerDidFinishWithResult(platform::ui::MailComposer& controller,
                                                  platform::ui::MailComposeResult result,
                                                  const std::optional<platform::ui::Error>& error) override;

    // ---- what tests read ----
    // The rows' recordings, in row order.
    const std::vector<std::shared_ptr<CCRecording>>& listedRecordings() const { return recordings; }
    // Set by the play action, cleared by pause and whenever the screen is about to show.
    bool playRequested() const { return isPlaying; }
    // The picture the play button shows: "ply.png" or "stop.png".
    const std::string& playButtonImage() const { return playImage_; }
    const std::shared_ptr<platform::ui::TableView>& table() const { return tableView; }
    const std::shared_ptr<platform::ui::Button>& previousButton() const { return prevEntryButton; }
    const std::shared_ptr<platform::ui::Button>& playStopButton() const { return playButton; }
    const std::shared_ptr<platform::ui::Button>& nextButton() const { return nextEntryButton; }

private:
    std::string appName;
    std::shared_ptr<platform::ui::TableView> tableView;
    std::shared_ptr<platform::ui::Button> editModeToggle;
    std::shared_ptr<platform::ui::View> titlebar;
    std::shared_ptr<platform::ui::Button> pbackButton;
    std::shared_ptr<platform::ui::Button> prevEntryButton, playButton, nextEntryButton;
    std::vector<std::shared_ptr<CCRecording>> recordings;
    std::shared_ptr<CCRecording> playingItem;
    bool isPlaying = false;
    bool isTableInEditMode = false;
    int rowToDelete = 0;

    void showPlayImage(const std::string& name);
    // The row that shows the playing recording (found by its name), if any.
    std::optional<int> playingRow() const;
    std::string playImage_ = "ply.png";
};

}  // namespace tovimar
