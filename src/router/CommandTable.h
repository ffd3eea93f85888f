#pragma once
// The page commands: one table, in the order the router tests them. Each row
// names the command's scheme (one row takes five), where its payload comes
// from, the separator of its fields, how many fields it needs at least (and,
// for a few commands, a further shape rule) and its area.
//
// Handlers live in the file of their command area (DeviceCommands.cpp,
// FeedCommands.cpp, ...), which offers them by command name in its `handlers()`
// list; the registry of those lists (AreaHandlers) gives each row its handler,
// so a new handler is added in its area file alone. The table names no area
// file: the area files build on it, the registry on them. A row whose handler
// is not built yet still refuses its URL, so a command URL never loads a page;
// it does nothing else.
//
// Deciding a URL is pure: `findCommand` compares the scheme with the rows one
// after the other, `parseCommand` cuts the payload and fields and says whether
// they have the command's shape. Running the handler is the router's step.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/WebView.h"

namespace tovimar::router {

class CommandContext;

// Where a command's payload comes from.
enum class PayloadSource {
    None,           // the command reads no payload
    Marker,         // the text after the first marker, up to a second one
    BlankedMarker,  // the same, after every "%20" of the whole URL became a blank
    WholeUrl,       // the whole absolute string
    WholeUrlAscii,  // the whole absolute string, percent-decoded as ASCII
};

// What a command does, by area (each area's handlers live together; the screen
// commands are split further by the subsystem whose screen they open).
enum class CommandArea {
    Device,
    Notifications,
    Sharing,
    Directory,
    Screens,
    Reading,
    Website,
    Maps,
    Ads,
    Appointments,
    Payments
};
const char* areaName(CommandArea area);

// A command URL cut into its parts, as its row says.
struct ParsedCommand {
    std::string payload;              // empty for commands that read none
    std::vector<std::string> fields;  // the payload split at the separator (one field without one)
};

// Whether the fields have the shape the command reads (beyond the least count).
using FieldRule = bool (*)(const ParsedCommand& parsed);

// What a handler gets.
struct CommandRequest {
    platform::ui::WebView& webView;
    const platform::ui::URLRequest& request;
    platform::ui::NavigationType type;
    std::string_view absolute;  // the URL's absolute string
    std::string_view scheme;
    const ParsedCommand& parsed;
    // Field `i` (callers have checked the count).
    const std::string& field(std::size_t i) const { return parsed.fields.at(i); }
    const std::string& payload() const { return parsed.payload; }
};

// What a command brings up in front of the user, from a generated URL of its
// row in the tests' world (a walk of the app holds every row to it): a screen
// (a composer, a sheet, a player... now or a moment later on its own), an alert
// alone, or nothing.
enum class Brings { Nothing, Screen, Alert };

// A handler works on the main screen through the narrow context.
using CommandHandler = void (*)(CommandContext& main, const CommandRequest& command);

struct CommandRow {
    int number;                             // position in the test order, from 1
    std::vector<std::string_view> schemes;  // one, or the five of the messaging apps
    PayloadSource source;
    std::string_view marker;     // for Marker and BlankedMarker
    std::string_view separator;  // "" when the payload is one field
    std::size_t minFields;       // least number of fields (0: none needed)
    FieldRule rule;              // further shape rule, or none
    CommandArea area;
    std::string_view does;  // one line: what the command does
    Brings brings = Brings::Nothing;

    bool matches(std::string_view scheme) const;
    std::string_view name() const { return schemes.front(); }
};

// A handler that an area file offers, by the name of its command (the row's
// first scheme).
struct NamedHandler {
    std::string_view command;
    CommandHandler handler;
};

// The table, in test order (87 rows).
std::span<const CommandRow> commandTable();

// The first row whose scheme equals `scheme` exactly (letter case included).
const CommandRow* findCommand(std::string_view scheme);

// The payload and fields of `absolute` for `row`; no value when the URL lacks
// the marker, its decoding fails, or it has fewer fields than the row needs.
std::optional<ParsedCommand> parseCommand(const CommandRow& row, std::string_view absolute);

}  // namespace tovimar::router
