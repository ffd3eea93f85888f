#pragma once
// What both parses of the configuration file share: the text of each element,
// collected the same way (emptied at every element start, its pieces joined,
// acted on at the element's end); the ceiling on a value's length; the lookup of
// element names in a table; and the one user-defaults write of a value.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/XmlParser.h"

namespace tovimar {

// The longest configuration value that is applied. The builder's values are
// colours, names, labels and addresses; text beyond this comes from a broken or
// hostile file (an entity repeated thousands of times) and is not stored.
inline constexpr std::size_t kConfigurationValueCeiling = 64 * 1024;

// Writes one configuration value to the user-defaults store. The store reaches
// the disk at the end of the run-loop turn, in one write for the whole parse.
void storeDefault(const std::string& key, const std::string& value);

// Rows looked up by element name (each row has a `std::string_view element`):
// a small open-addressed hash table on the name's length and its first and last
// letters, sparse enough that a name in no row (most of a configuration's
// elements) usually meets an empty slot at once, and a name in a row is
// compared once.
template <class Row>
class ElementTable {
public:
    explicit ElementTable(std::vector<Row> rows) : rows_(std::move(rows)) {
        std::size_t size = 16;
        while (size < rows_.size() * 4) size *= 2;
        slots_.assign(size, 0);
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            std::size_t s = slotOf(rows_[i].element);
            while (slots_[s] != 0) s = (s + 1) & (slots_.size() - 1);
            slots_[s] = static_cast<std::uint32_t>(i + 1);
        }
    }
    // The rows' element names, in row order.
    std::vector<std::string_view> elements() const {
        std::vector<std::string_view> out;
        out.reserve(rows_.size());
        for (const Row& row : rows_) out.push_back(row.element);
        return out;
    }
    const Row* find(std::string_view element) const {
        for (std::size_t s = slotOf(element); slots_[s] != 0; s = (s + 1) & (slots_.size() - 1)) {
            const Row& row = rows_[slots_[s] - 1];
            if (row.element == element) return &row;
        }
        return nullptr;
    }

private:
    std::size_t slotOf(std::string_view e) const {
        std::size_t h = e.size() * 131;
        if (!e.empty()) h += static_cast<unsigned char>(e.front()) * 31u + static_cast<unsigned char>(e.back());
        return h & (slots_.size() - 1);
    }
    std::vector<Row> rows_;
    std::vector<std::uint32_t> slots_;  // index + 1 into rows_; 0 is empty
};

// What a parse of a configuration file met: the file, and the error it
// stopped on (none when it read the file whole).
struct ConfigurationRead {
    std::filesystem::path file;
    std::optional<platform::XmlError> error;
};

// The XML parser delegate of a configuration parse. A subclass acts on each
// element's end through `apply`.
class ConfigurationReader : public platform::XmlParserDelegate {
public:
    // Collects each element's text in a buffer of its own.
    ConfigurationReader() : text_(ownText_) {}
    // Collects each element's text in `text` (a property the screen shows).
    explicit ConfigurationReader(std::string& text) : text_(text) {}

    // Reads and parses `file`, streaming it; false when it is missing or stops
    // on an error (what was applied before the error stays applied). `read`,
    // when given, gets the file and the error.
    bool parseFile(const std::filesystem::path& file, ConfigurationRead* read = nullptr);

    void didStartElement(platform::XmlParser& parser, const platform::XmlName& element,
                         const platform::XmlAttributes& attributes) override;
    void foundCharacters(platform::XmlParser& parser, std::string_view text) override;
    void didEndElement(platform::XmlParser& parser, const platform::XmlName& element) final;

protected:
    // The elements this reader acts on, when it acts on a few only: the parse
    // then reports just those and what they hold (a value is the text since the
    // last element start, its own or that of its last descendant, so their
    // values stay the same), and the rest of the file reaches none of this
    // reader's callbacks. Empty: every element.
    virtual std::vector<std::string_view> keptElements() const { return {}; }
    // An element ended; `value` is its text (never longer than the ceiling).
    virtual void apply(std::string_view element, const std::string& value) = 0;
    // An element ended whose text was longer than the ceiling: not applied.
    virtual void skipOverlong(std::string_view element) {}

private:
    std::string ownText_;
    std::string& text_;
    bool overlong_ = false;
};

}  // namespace tovimar
