/*
 * Describes the tab bar's items and turns taps into a selection and a delegate call. The selection
 * is held weakly, so once nothing else owns a removed item, the bar has no selection.
 */
#include "platform/ui/TabBar.h"

#include "platform/ui/Describe.h"

namespace platform::ui {

std::string TabBar::describe() const {
    std::string state = "[";
    TabBarItem* chosen = selectedItem();
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) state += " ";
        if (items[i].get() == chosen) state += "*";
        // An untitled item shows as its tag, for example #3.
        state += quoteText(items[i]->title.empty() ? "#" + std::to_string(items[i]->tag) : items[i]->title);
    }
    state += "]";
    if (barTintColor) state += " bar-tint=" + barTintColor->toString();
    return describeWith(state);
}

void TabBar::setSelectedItem(const TabBarItem* item) {
    selected_.reset();
    // Only an item that is on the bar, matched by identity, becomes selected; any other pointer,
    // or null, leaves none selected.
    for (const auto& i : items)
        if (i.get() == item) selected_ = i;
}

bool TabBar::tapItemAt(std::size_t index) {
    if (index >= items.size() || !items[index]->enabled || !receivesTouches()) return false;
    auto item = items[index];
    auto keep = weak_from_this().lock();
    selected_ = item;
    if (auto d = delegate.lock()) d->didSelectItem(*this, *item);
    return true;
}

// Titles are searched before tags, so an item titled "2" wins over another item whose tag is 2.
bool TabBar::tapItem(const std::string& titleOrTag) {
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i]->title == titleOrTag) return tapItemAt(i);
    for (std::size_t i = 0; i < items.size(); ++i)
        if (std::to_string(items[i]->tag) == titleOrTag) return tapItemAt(i);
    return false;
}

}  // namespace platform::ui
