// Feeds any bytes to the readers of the Graph API's and the YouTube Data API's
// replies: no crash, the YouTube lists always in step, row counts that match
// the lists, and token texts without a "|".

#include <cstdint>
#include <cstdlib>
#include <string>

#include "feeds/PageFeed.h"
#include "feeds/Youtube/YouTubeQueries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string body(reinterpret_cast<const char*>(data), size);

    // A reply with no token passes; only a token that is present is checked for a "|".
    if (auto token = tovimar::pagefeed::tokenFromReply(body); token && token->find('|') != std::string::npos)
        std::abort();
    auto page = tovimar::pagefeed::readFeedPage(body);
    int rows = tovimar::pagefeed::rowCount(page.posts);
    // Rows may be none, and at most one more than the posts: three posts allow zero to four rows.
    if (rows < 0 || rows > static_cast<int>(page.posts.size()) + 1) std::abort();
    // The results are discarded; this loop only requires that reading each post's author, message
    // and picture does not crash.
    for (const auto& post : page.posts) {
        tovimar::pagefeed::authorName(post);
        tovimar::pagefeed::message(post);
        tovimar::pagefeed::postPicture(post);
    }
    auto info = tovimar::pagefeed::readPageInfo(body);
    if (info.likes < 0) std::abort();

    for (const char* listType : {"channel", "search", "user", "playlist"}) {
        tovimar::youtube::Entries entries;
        // Both reads share one entries object, with "PL1" and then "undefined" as the third
        // argument; only the second read's token is kept.
        tovimar::youtube::readReply(body, listType, "PL1", entries);
        const std::string token =
            tovimar::youtube::readReply(body, listType, "undefined", entries).value_or(std::string());
        const std::size_t n = entries.videoIdArr.size();
        if (entries.dataArr.size() != n || entries.descArr.size() != n || entries.dateArr.size() != n ||
            entries.imgURLArr.size() != n)
            std::abort();
        // Each video id must be longer than five characters.
        for (const auto& id : entries.videoIdArr)
            if (id.size() <= 5) std::abort();
        int rowCount = tovimar::youtube::rowCount(n, token);
        // Ten entries must give ten or eleven rows, for any token.
        if (rowCount != static_cast<int>(n) && rowCount != static_cast<int>(n) + 1) std::abort();
        for (const auto& date : entries.dateArr)
            if (tovimar::youtube::dateText(date).find('T') != std::string::npos) std::abort();
    }
    return 0;
}
