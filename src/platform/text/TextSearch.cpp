#include "platform/text/TextSearch.h"

#include <memory>

#include <unicode/coll.h>
#include <unicode/stsearch.h>
#include <unicode/tblcoll.h>
#include <unicode/unistr.h>

#include "platform/net/Url.h"

namespace platform {

namespace {

// One collator per thread (opening one costs more than a search).
icu::RuleBasedCollator* primaryCollator() {
    thread_local std::unique_ptr<icu::Collator> collator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Collator> c(icu::Collator::createInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status)) return std::unique_ptr<icu::Collator>();
        c->setStrength(icu::Collator::PRIMARY);
        return c;
    }();
    return dynamic_cast<icu::RuleBasedCollator*>(collator.get());
}

}  // namespace

bool containsIgnoringCaseAndDiacritics(std::string_view haystack, std::string_view needle) {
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
    int32_t at = search.first(status);
    return U_SUCCESS(status) && at != USEARCH_DONE;
}

}  // namespace platform
