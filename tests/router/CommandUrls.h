#pragma once
// A command URL cut as the router cuts it, with no app launched: the row its
// scheme names and the payload and fields that row reads. Tests of the pure
// launch parses start from here.

#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "router/CommandTable.h"

namespace tovimar::test {

// The fields of `url` as the router reads them; none (and a test failure when
// `expectCommand` holds) when no row takes its scheme or the URL lacks the
// row's shape.
inline std::optional<router::ParsedCommand> parsedCommand(std::string_view url, bool expectCommand = true) {
    const auto colon = url.find(':');
    const router::CommandRow* row =
        colon == std::string_view::npos ? nullptr : router::findCommand(url.substr(0, colon));
    if (!row) {
        if (expectCommand) ADD_FAILURE() << "no command takes " << url;
        return std::nullopt;
    }
    auto parsed = router::parseCommand(*row, url);
    if (!parsed && expectCommand) ADD_FAILURE() << url << " is not in the shape of its command";
    return parsed;
}

}  // namespace tovimar::test
