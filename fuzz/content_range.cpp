// Feeds any bytes to the segment cache's reply readers: the first line as a
// Content-Range header value, the rest as ranges (two 16-bit numbers each: a
// start and a length) added to a range map, which is checked against a plain
// map of every byte held.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/media/SegmentCache.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::size_t newline = text.find('\n');
    std::string_view header = text.substr(0, newline);
    if (auto range = platform::parseContentRange(header)) {
        check(range->first >= 0 && range->first <= range->last);
        check(range->total == -1 || range->last < range->total);
    }
    if (newline == std::string_view::npos) return 0;

    std::string_view rest = text.substr(newline + 1);
    platform::RangeMap map;
    std::vector<bool> held(65536 * 2, false);
    for (std::size_t i = 0; i + 4 <= rest.size(); i += 4) {
        auto u16 = [&](std::size_t at) {
            return static_cast<std::int64_t>(static_cast<std::uint8_t>(rest[at]) << 8 |
                                             static_cast<std::uint8_t>(rest[at + 1]));
        };
        std::int64_t begin = u16(i), length = u16(i + 2) % 4096;
        map.add(begin, begin + length);
        for (std::int64_t b = begin; b < begin + length; ++b) held[static_cast<std::size_t>(b)] = true;
    }
    // Sorted, disjoint and apart, and exactly the bytes added.
    std::int64_t previousEnd = -1, total = 0;
    for (const auto& [begin, end] : map.ranges()) {
        check(begin < end && begin > previousEnd);
        previousEnd = end;
        total += end - begin;
    }
    check(total == map.bytes());
    std::int64_t count = 0;
    for (std::size_t b = 0; b < held.size(); ++b) {
        if (!held[b]) continue;
        ++count;
        auto offset = static_cast<std::int64_t>(b);
        check(map.contiguousEnd(offset) > offset);
        auto end = static_cast<std::size_t>(map.contiguousEnd(offset));
        check(held[end - 1] && (end >= held.size() || !held[end]));
    }
    check(count == total);
    check(map.covers(0));
    check(map.covers(1) == held[0]);
    return 0;
}
