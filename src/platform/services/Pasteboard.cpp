/*
 * Holds the general pasteboard as a list of items, each a map from type to bytes. Each setter
 * replaces every item, raises the change count by one and records what changed. Each getter
 * searches the items in order for the first entry it can use.
 */
#include "platform/services/Pasteboard.h"

#include "platform/core/Environment.h"
#include "platform/core/Recorder.h"
#include "platform/core/Sandbox.h"
#include "platform/ui/Describe.h"
#include "platform/ui/Image.h"

namespace platform {

namespace {

bool startsWith(const std::string& bytes, const char* magic, std::size_t n) {
    // False when bytes is shorter than n; exactly n bytes are compared, so zero bytes in the magic
    // are fine.
    return bytes.size() >= n && bytes.compare(0, n, magic, n) == 0;
}

}  // namespace

Pasteboard& Pasteboard::general() { return Environment::current().service<Pasteboard>(); }

std::optional<std::string> Pasteboard::string() const {
    for (const auto& item : items_)
        if (auto it = item.find(kPasteboardTypeText); it != item.end()) return it->second;
    return std::nullopt;
}

void Pasteboard::setString(const std::string& text) {
    items_ = {Item{{kPasteboardTypeText, text}}};
    changed("string " + ui::quoteText(text));
}

std::optional<ui::Image> Pasteboard::image() const {
    // Within each item PNG is tried before JPEG, and an entry that fails to decode is skipped.
    for (const auto& item : items_)
        for (const char* type : {kPasteboardTypePng, kPasteboardTypeJpeg})
            if (auto it = item.find(type); it != item.end())
                if (auto img = ui::Image::fromData(it->second)) return img;
    return std::nullopt;
}

void Pasteboard::setImage(const ui::Image& image) {
    std::string bytes;
    // Inline data wins over the path; an unreadable path gives empty bytes.
    if (image.data)
        bytes = *image.data;
    else if (!image.path.empty())
        bytes = readFile(image.path).value_or("");
    // Anything without the PNG signature, empty bytes included, is stored as JPEG.
    std::string type = startsWith(bytes, "\x89PNG", 4) ? kPasteboardTypePng : kPasteboardTypeJpeg;
    items_ = {Item{{type, bytes}}};
    changed("image " + ui::formatNumber(image.size.width) + "x" + ui::formatNumber(image.size.height));
}

void Pasteboard::setItems(std::vector<Item> items) {
    items_ = std::move(items);
    // For example "1 item" or "3 items".
    changed(std::to_string(items_.size()) + (items_.size() == 1 ? " item" : " items"));
}

void Pasteboard::changed(const std::string& what) {
    // The count rises on every setter call, even when the content is unchanged.
    ++changeCount_;
    record("pasteboard", what);
}

}  // namespace platform
