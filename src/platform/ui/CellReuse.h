#pragma once
// What table and collection views share: index paths, and the queue of cells
// that scrolled away (or were on screen before a reload) waiting to be handed
// out again under their reuse identifier, with the factories that stand for
// the interface files cells are loaded from.

#include <compare>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform::ui {

struct IndexPath {
    int section = 0;
    int row = 0;  // the item, in a collection view
    int item() const { return row; }
    auto operator<=>(const IndexPath&) const = default;
    std::string toString() const { return std::to_string(section) + "." + std::to_string(row); }
};

template <class Cell>
class CellReuseQueue {
public:
    using Factory = std::function<std::shared_ptr<Cell>()>;

    // A factory makes new cells for `identifier` (an interface file or a cell class).
    void registerFactory(const std::string& identifier, Factory factory) {
        factories_[identifier] = std::move(factory);
    }
    bool hasFactory(const std::string& identifier) const { return factories_.count(identifier) != 0; }

    void enqueue(const std::string& identifier, std::shared_ptr<Cell> cell) {
        if (cell) waiting_[identifier].push_back(std::move(cell));
    }
    // A waiting cell for `identifier` (prepared for reuse), else none.
    std::shared_ptr<Cell> dequeue(const std::string& identifier) {
        auto it = waiting_.find(identifier);
        if (it == waiting_.end() || it->second.empty()) return nullptr;
        auto cell = std::move(it->second.back());
        it->second.pop_back();
        cell->prepareForReuse();
        return cell;
    }
    // A waiting cell, else a new one from the registered factory, else none.
    std::shared_ptr<Cell> dequeueOrMake(const std::string& identifier) {
        if (auto cell = dequeue(identifier)) return cell;
        auto f = factories_.find(identifier);
        return f == factories_.end() ? nullptr : f->second();
    }
    std::size_t waitingCount() const {
        std::size_t n = 0;
        for (const auto& [id, cells] : waiting_) n += cells.size();
        return n;
    }

private:
    std::map<std::string, Factory> factories_;
    std::map<std::string, std::vector<std::shared_ptr<Cell>>> waiting_;
};

}  // namespace platform::ui
