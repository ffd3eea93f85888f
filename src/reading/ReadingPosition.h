#pragma once
// The reading position of a book: two user-defaults integers, the spine index
// under the book name itself and the page within that item under the book name
// followed by "###Check". The reader writes them; the router's reading
// commands read them back to reopen a book where it was left.
//
// Book names come from pages, and the name itself is the key: a name that is
// one of the app's own user-defaults keys ("appName", "HasLaunchedOnce"...)
// would overwrite that setting with a number, so such names are refused.

#include <cstdint>
#include <string>
#include <string_view>

namespace tovimar::reading {

// The key of the page within the item: the book name followed by "###Check".
std::string pageKey(std::string_view bookName);

// False when the name, or its page key, is one of the app's own keys.
bool isUsableBookName(std::string_view bookName);

struct ReadingPosition {
    std::int64_t spineIndex = 0;
    std::int64_t pageInSpine = 0;
};

// The stored position; 0 for what was never stored, and for a refused name.
ReadingPosition storedReadingPosition(std::string_view bookName);

// Store one half of the position and flush the store. False, writing nothing,
// for a refused name.
bool storeSpineIndex(std::string_view bookName, std::int64_t spineIndex);
bool storePageInSpine(std::string_view bookName, std::int64_t pageInSpine);

}  // namespace tovimar::reading
