#pragma once
// Page calls: JavaScript statements sent to the page, built from a format
// string whose "%@" places take text values and whose "%d"/"%ld"/"%i" places
// take numbers. Every text value is escaped as JavaScript string-literal
// content, so a value can never end its string and run as script, whichever
// quote the format puts around it. This is the one place page calls are built.
//
// The format is checked against the argument types when the call is compiled:
// a text place takes text (or a secret), a whole-number place takes a whole
// number, "%f" any number, and the number of places and arguments agree. A text
// can never land unquoted in a number place.
//
// A value wrapped in `secret(...)` (a push token, a password, card data, a key)
// reaches the page whole but is masked wherever the call is recorded.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/Recorder.h"
#include "platform/text/TextEscape.h"

namespace tovimar {

// Escapes text for use inside a JavaScript string literal delimited by ' or ".
using platform::escapeJsString;

// A text value that is a secret: sent to the page, masked in the record.
struct Secret {
    std::string value;
};
inline Secret secret(std::string value) { return Secret{std::move(value)}; }

namespace page_call {

enum class Place { Text, WholeNumber, Number };
enum class Value { Text, Secret, WholeNumber, Number, Unsupported };

template <class T>
constexpr Value valueKind() {
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<U, Secret>)
        return Value::Secret;
    else if constexpr (std::is_convertible_v<const U&, std::string_view>)
        return Value::Text;
    else if constexpr (std::is_same_v<U, bool> || std::is_same_v<U, char> || std::is_same_v<U, signed char> ||
                       std::is_same_v<U, unsigned char> || std::is_same_v<U, char8_t> || std::is_same_v<U, char16_t> ||
                       std::is_same_v<U, char32_t> || std::is_same_v<U, wchar_t>)
        return Value::Unsupported;  // a truth value or a character is not a number
    else if constexpr (std::is_integral_v<U>)
        return Value::WholeNumber;
    else if constexpr (std::is_floating_point_v<U>)
        return Value::Number;
    else
        return Value::Unsupported;
}

// The place that starts `rest` (the text just after a "%") and its length; 0
// when the "%" starts no place (an unknown conversion stays as written).
constexpr std::size_t placeAt(std::string_view rest, Place& place) {
    struct Spec {
        std::string_view text;
        Place place;
    };
    constexpr Spec specs[] = {{"@", Place::Text},         {"lld", Place::WholeNumber}, {"ld", Place::WholeNumber},
                              {"lu", Place::WholeNumber}, {"d", Place::WholeNumber},   {"i", Place::WholeNumber},
                              {"f", Place::Number}};
    for (const auto& spec : specs)
        if (rest.starts_with(spec.text)) {
            place = spec.place;
            return spec.text.size();
        }
    return 0;
}

constexpr bool fits(Place place, Value value) {
    switch (place) {
        case Place::Text: return value == Value::Text || value == Value::Secret;
        case Place::WholeNumber: return value == Value::WholeNumber;
        case Place::Number: return value == Value::WholeNumber || value == Value::Number;
    }
    return false;
}

// Whether `format` takes exactly `values`, in order, each in a place it fits.
template <std::size_t N>
constexpr bool formatAccepts(std::string_view format, const Value (&values)[N], std::size_t count) {
    std::size_t next = 0;
    for (std::size_t i = 0; i + 1 < format.size(); ++i) {
        if (format[i] != '%') continue;
        if (format[i + 1] == '%') {
            ++i;
            continue;
        }
        Place place{};
        std::size_t length = placeAt(format.substr(i + 1), place);
        if (length == 0) continue;
        if (next >= count || !fits(place, values[next])) return false;
        ++next;
        i += length;
    }
    return next == count;
}

template <class... Args>
constexpr bool accepts(std::string_view format) {
    const Value values[sizeof...(Args) + 1] = {valueKind<Args>()..., Value::Unsupported};
    return formatAccepts(format, values, sizeof...(Args));
}

// Never defined: calling it where a constant is needed stops the compilation
// with its name in the message.
void formatDoesNotMatchItsArguments();

// A format checked against the types of its arguments at compile time.
template <class... Args>
class Format {
public:
    template <class S>
    requires std::convertible_to<const S&, std::string_view>
    consteval Format(const S& format) : text_(format) {
        if (!accepts<Args...>(text_)) formatDoesNotMatchItsArguments();
    }
    constexpr std::string_view text() const { return text_; }

private:
    std::string_view text_;
};

// One argument ready for its place: escaped text, or a number.
struct Filled {
    std::string text;   // escaped text, or a whole number's digits
    double number = 0;  // for "%f" places
    bool secret = false;
};

inline Filled fill(std::string_view text) { return {escapeJsString(text), 0, false}; }
inline Filled fill(const Secret& s) { return {escapeJsString(s.value), 0, true}; }
inline Filled fill(double number) { return {"", number, false}; }
template <std::integral T>
Filled fill(T number) {
    return {std::to_string(number), static_cast<double>(number), false};
}

template <class T>
Filled fillValue(const T& value) {
    if constexpr (valueKind<T>() == Value::Text)
        return fill(std::string_view(value));
    else if constexpr (std::is_floating_point_v<T>)
        return fill(static_cast<double>(value));
    else
        return fill(value);
}

// Puts the filled values into their places (the format has been checked).
platform::MarkedText build(std::string_view format, const std::vector<Filled>& values);

}  // namespace page_call

// Fills `format`: "%@" takes the next argument escaped as string content,
// "%d", "%i", "%ld", "%lld" and "%lu" take the next argument as a whole number,
// "%f" as a number with six decimals, "%%" is a percent sign.
template <class... Args>
platform::MarkedText pageCall(page_call::Format<std::type_identity_t<Args>...> format, const Args&... args) {
    return page_call::build(format.text(), {page_call::fillValue(args)...});
}

}  // namespace tovimar
