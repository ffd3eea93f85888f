#pragma once
// The book's table of contents, laid over the reader's page (not presented as
// a screen of its own): one row per entry of the book's NCX file (or, for a
// book without one, of its navigation document), in document order, wherever
// in the book the package names them. Choosing a
// row jumps the reader to the spine item the entry points to and takes the list
// away; Back takes it away without a jump.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"

namespace tovimar {

class EpubReaderViewController;

class TableOfContentViewController : public platform::ui::ViewController,
                                     public platform::ui::TableViewDataSource,
                                     public platform::ui::TableViewDelegate {
public:
    // What the reader gives the list.
    struct Launch {
        std::string nibName;                            // one of the interface files interfaceFileBySide names
        std::weak_ptr<platform::ui::WebView> ReadPage;  // passed on by the reader; not used here
        std::string pathRoot;                           // the reader's package folder, ending with "/"
        std::filesystem::path bookFolder;               // the book's folder, which the documents stay inside
        std::optional<std::string> ncxDocument;         // the NCX the package names
        std::optional<std::string> navDocument;         // the package's nav document, read without an NCX
        std::string _strFileName;                       // passed on by the reader; not used here
        std::weak_ptr<EpubReaderViewController> test;   // the reader that receives the jump
    };

    explicit TableOfContentViewController(Launch launch);
    std::string className() const override { return "TableOfContentViewController"; }

    // The interface file's views: a title bar with Back and the table.
    void loadView() override;
    // Reads the contents of `ncxDocument`, else of the first NCX file below
    // `pathRoot`, else of `navDocument`; never of a file outside `bookFolder`.
    void viewDidLoad() override;
    // Takes the list off the reader's view.
    void Back();

    // ---- the table ----
    int numberOfRowsInSection(platform::ui::TableView&, int section) override;
    std::shared_ptr<platform::ui::TableViewCell> cellForRowAtIndexPath(platform::ui::TableView& table,
                                                                       const platform::ui::IndexPath& path) override;
    std::optional<double> heightForRowAtIndexPath(platform::ui::TableView&, const platform::ui::IndexPath&) override;
    void didSelectRowAtIndexPath(platform::ui::TableView&, const platform::ui::IndexPath& path) override;

    // ---- what the list shows ----
    // The entries' titles and targets, row i of each forming row i.
    const std::vector<std::string>& titles() const { return content_toc; }
    const std::vector<std::string>& targets() const { return content_toc2; }
    const std::shared_ptr<platform::ui::TableView>& tableView() const { return tableView_; }

private:
    std::weak_ptr<platform::ui::WebView> ReadPage;
    std::string pathRoot;
    std::filesystem::path bookFolder;
    std::optional<std::string> ncxDocument;
    std::optional<std::string> navDocument;
    std::string _strFileName;
    std::weak_ptr<EpubReaderViewController> test;
    std::vector<std::string> content_toc;   // titles, row i
    std::vector<std::string> content_toc2;  // targets, paired with the titles
    std::shared_ptr<platform::ui::TableView> tableView_;
};

}  // namespace tovimar
