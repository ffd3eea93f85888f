#pragma once
// The general pasteboard: what the user can paste into another app. It holds a
// list of items, each a set of representations by type ("text/plain",
// "image/png", "image/jpeg", ...); the string and the image are the first
// item's text and picture. Every change is recorded so the host shows it.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Image.h"

namespace platform {

inline constexpr const char* kPasteboardTypeText = "text/plain";
inline constexpr const char* kPasteboardTypePng = "image/png";
inline constexpr const char* kPasteboardTypeJpeg = "image/jpeg";

class Pasteboard {
public:
    // Type -> the representation's bytes.
    using Item = std::map<std::string, std::string>;

    // The current environment's general pasteboard.
    static Pasteboard& general();

    // The text of the first item that has one.
    std::optional<std::string> string() const;
    // Replaces the contents with one text item.
    void setString(const std::string& text);
    // The picture of the first item that has one.
    std::optional<ui::Image> image() const;
    // Replaces the contents with one picture item (PNG, JPEG or the image's own bytes).
    void setImage(const ui::Image& image);

    const std::vector<Item>& items() const { return items_; }
    void setItems(std::vector<Item> items);
    // Grows with every change of the contents.
    int changeCount() const { return changeCount_; }

private:
    void changed(const std::string& what);
    std::vector<Item> items_;
    int changeCount_ = 0;
};

}  // namespace platform
