#pragma once
// The tab bar: a row of items (title, image, tag); the user's tap selects an
// item and tells the delegate. Code may clear or set the selected item
// without telling the delegate.

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Image.h"
#include "platform/ui/View.h"

namespace platform::ui {

class TabBar;

struct TabBarItem {
    std::string title;
    std::optional<Image> image;
    int tag = 0;
    std::string badgeValue;
    bool enabled = true;
};

class TabBarDelegate {
public:
    virtual ~TabBarDelegate() = default;
    virtual void didSelectItem(TabBar&, TabBarItem& item) {}
};

class TabBar : public View {
public:
    using View::View;
    std::string kind() const override { return "TabBar"; }
    std::string describe() const override;

    std::weak_ptr<TabBarDelegate> delegate;
    std::vector<std::shared_ptr<TabBarItem>> items;
    TabBarItem* selectedItem() const { return selected_.lock().get(); }
    // From code (no item: none selected); an item not on the bar selects none.
    void setSelectedItem(const TabBarItem* item);
    OptColor barTintColor;

    // The user taps the item with this title (or, failing that, this tag). False
    // when there is none or it is disabled.
    bool tapItem(const std::string& titleOrTag);
    bool tapItemAt(std::size_t index);

private:
    std::weak_ptr<TabBarItem> selected_;
};

}  // namespace platform::ui
