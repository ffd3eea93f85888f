/*
 * Builds its own title bar, Back button and table in loadView, then fills two parallel lists,
 * titles and targets, in viewDidLoad and serves them as the table's data source and delegate.
 * Choosing a row hands that row's target to the reader through the weak `test` pointer, then
 * removes the list's view from the reader's page, as Back does.
 */
#include "reading/TableOfContentViewController.h"

#include "platform/text/Localization.h"
#include "reading/EpubReaderViewController.h"
#include "reading/TableOfContents.h"

namespace tovimar {

using namespace platform::ui;

TableOfContentViewController::TableOfContentViewController(Launch launch)
    : ViewController(std::move(launch.nibName)),
      ReadPage(std::move(launch.ReadPage)),
      pathRoot(std::move(launch.pathRoot)),
      bookFolder(std::move(launch.bookFolder)),
      ncxDocument(std::move(launch.ncxDocument)),
      navDocument(std::move(launch.navDocument)),
      _strFileName(std::move(launch._strFileName)),
      test(std::move(launch.test)) {}

void TableOfContentViewController::loadView() {
    ViewController::loadView();
    auto root = view();
    const double w = root->bounds().width(), h = root->bounds().height();
    // The bar is 64 high for iPad interface files, else 44. Example: at width 320 the title spans
    // x 60 to 260, and the 30-high Back button sits at y (44 - 30) / 2 = 7.
    const double bar = nibName().ends_with("_iPad") ? 64 : 44;
    auto title = std::make_shared<Label>(Rect(60, 0, w - 120, bar));
    title->text = platform::localized("Contents");
    title->textAlignment = TextAlignment::Center;
    root->addSubview(title);
    auto back = Button::withType(ButtonType::System);
    back->setFrame(Rect(4, (bar - 30) / 2, 48, 30));
    back->setTitle(platform::localized("Back"));
    // A weak pointer keeps the button's closure from holding the controller alive. The static_cast
    // relies on that pointer being this controller.
    std::weak_ptr<ViewController> weak = weak_from_this();
    back->addTarget("Back", [weak] {
        if (auto self = weak.lock()) static_cast<TableOfContentViewController&>(*self).Back();
    });
    root->addSubview(back);
    tableView_ = std::make_shared<TableView>(Rect(0, bar, w, h - bar));
    root->addSubview(tableView_);
}

void TableOfContentViewController::viewDidLoad() {
    content_toc.clear();
    content_toc2.clear();
    // An empty `pathRoot` leaves both lists empty, so the table shows no rows.
    if (!pathRoot.empty()) {
        auto contents = reading::loadTableOfContents(bookFolder, pathRoot, {ncxDocument, navDocument});
        content_toc = std::move(contents.content_toc);
        content_toc2 = std::move(contents.content_toc2);
    }
    tableView_->rowHeight = 70;
    auto self = shared_from_this();
    // Aliasing pointers share the controller's ownership while pointing at its interface parts.
    // shared_from_this requires the controller to be owned by a shared_ptr before viewDidLoad
    // runs.
    tableView_->dataSource = std::shared_ptr<TableViewDataSource>(self, static_cast<TableViewDataSource*>(this));
    tableView_->setDelegate(std::shared_ptr<TableViewDelegate>(self, static_cast<TableViewDelegate*>(this)));
    tableView_->reloadData();
}

void TableOfContentViewController::Back() {
    // Does nothing when the view was never loaded.
    if (auto* v = viewIfLoaded()) v->removeFromSuperview();
}

int TableOfContentViewController::numberOfRowsInSection(TableView&, int) {
    return static_cast<int>(content_toc.size());
}

std::shared_ptr<TableViewCell> TableOfContentViewController::cellForRowAtIndexPath(TableView& table,
                                                                                   const IndexPath& path) {
    auto cell = table.dequeueReusableCell("Cell");
    if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::Subtitle, "Cell");
    auto label = cell->textLabel();
    label->numberOfLines = 2;
    // at() throws for a row past the titles rather than reading out of bounds.
    label->text = content_toc.at(static_cast<std::size_t>(path.row));
    return cell;
}

std::optional<double> TableOfContentViewController::heightForRowAtIndexPath(TableView&, const IndexPath&) { return 70; }

void TableOfContentViewController::didSelectRowAtIndexPath(TableView&, const IndexPath& path) {
    auto row = static_cast<std::size_t>(path.row);
    // Rows past the targets are ignored.
    if (row >= content_toc2.size()) return;
    // The list goes either way; it stays alive until the end of this call.
    auto keep = shared_from_this();
    // If the reader is gone there is no jump, but the list is still taken away.
    if (auto reader = test.lock()) reader->tocReturn(content_toc2[row]);
    Back();
}

}  // namespace tovimar
