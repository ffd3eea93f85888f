/*
 * Assembles a page call by copying the format's plain text into a marked text and putting each
 * filled value into its place, in order. Text goes in as escaped content, and secrets go in as
 * masked pieces.
 */
#include "common/PageCall.h"

#include <algorithm>
#include <cstdio>

#include "platform/text/TextPieces.h"

namespace tovimar::page_call {

platform::MarkedText build(std::string_view format, const std::vector<Filled>& values) {
    platform::MarkedText out;
    std::size_t next = 0, plain = 0;
    // The loop stops one character short of the end, so a trailing lone "%" is never a place:
    // "50%" is copied whole by the final append.
    for (std::size_t i = 0; i + 1 < format.size(); ++i) {
        if (format[i] != '%') continue;
        if (format[i + 1] == '%') {
            out.append(format.substr(plain, i + 1 - plain));  // one "%"
            plain = i + 2;
            ++i;
            continue;
        }
        Place place{};
        std::size_t length = placeAt(format.substr(i + 1), place);
        if (length == 0) continue;
        out.append(format.substr(plain, i - plain));
        if (next < values.size()) {
            const Filled& value = values[next++];
            if (place == Place::Number) {
                // A "%f" place prints the stored double, while whole-number places take the digits
                // already held in text.
                out.append(platform::formatNumber(value.number));
            } else if (value.secret) {
                out.appendSecret(value.text);
            } else {
                out.append(value.text);
            }
        }
        i += length;
        plain = i + 1;
    }
    out.append(format.substr(std::min(plain, format.size())));
    return out;
}

}  // namespace tovimar::page_call
