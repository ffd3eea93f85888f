/*
 * Two ways to find one UTF-8 text inside another. containsIgnoringCaseAndDiacritics runs ICU's
 * string search with a root-locale collator at primary strength, kept one per thread.
 * containsIgnoringCase lower-cases both texts through foldedForSearch, puts them in NFC and then
 * does a plain byte search. Each path gives false for input that is not valid UTF-8.
 */
#include "platform/text/TextSearch.h"

#include <memory>

#include <unicode/coll.h>
#include <unicode/normalizer2.h>
#include <unicode/stsearch.h>
#include <unicode/tblcoll.h>
#include <unicode/unistr.h>

#include "platform/net/Url.h"

namespace platform {

namespace {

// One collator per thread (opening one costs more than a search).
icu::RuleBasedCollator* primaryCollator() {
    // The lambda runs once per thread. If opening the collator fails, the pointer stays null for
    // that thread and every later call returns null without trying again.
    thread_local std::unique_ptr<icu::Collator> collator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Collator> c(icu::Collator::createInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status)) return std::unique_ptr<icu::Collator>();
        c->setStrength(icu::Collator::PRIMARY);
        return c;
    }();
    // StringSearch needs a RuleBasedCollator. The cast gives null when the instance is not one,
    // and the caller then finds nothing.
    return dynamic_cast<icu::RuleBasedCollator*>(collator.get());
}

}  // namespace

bool containsIgnoringCaseAndDiacritics(std::string_view haystack, std::string_view needle) {
    // Any length up to 2^28 bytes (268,435,456) fits in the int32_t that the UTF-16 conversion
    // casts to.
    constexpr std::size_t kLongest = 1u << 28;
    if (needle.empty() || haystack.empty() || haystack.size() > kLongest || needle.size() > kLongest) return false;
    if (!isValidUtf8(haystack) || !isValidUtf8(needle)) return false;
    auto* collator = primaryCollator();
    if (!collator) return false;
    auto utf16 = [](std::string_view s) {
        return icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
    };
    icu::UnicodeString text = utf16(haystack);
    icu::UnicodeString pattern = utf16(needle);
    UErrorCode status = U_ZERO_ERROR;
    icu::StringSearch search(pattern, text, collator, nullptr, status);
    if (U_FAILURE(status)) return false;
    // first() gives the index of the first match, or USEARCH_DONE when there is none.
    int32_t at = search.first(status);
    return U_SUCCESS(status) && at != USEARCH_DONE;
}

std::optional<std::string> foldedForSearch(std::string_view text) {
    if (!isValidUtf8(text)) return std::nullopt;
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    u.toLower(icu::Locale::getRoot());
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) return std::nullopt;
    icu::UnicodeString normal = nfc->normalize(u, status);
    if (U_FAILURE(status)) return std::nullopt;
    std::string out;
    normal.toUTF8String(out);
    return out;
}

// An empty needle folds to "", and find("") returns 0, so it is found in any valid text, unlike
// the collator search.
bool containsIgnoringCase(std::string_view haystack, std::string_view needle) {
    auto h = foldedForSearch(haystack);
    auto n = foldedForSearch(needle);
    return h && n && h->find(*n) != std::string::npos;
}

}  // namespace platform
