/*
 * Collects the text of each XML element and hands it to a subclass when the element ends.
 * parseFile sets this reader as the parser's delegate and limits the reported elements to
 * keptElements() before parsing. The callbacks then run in order: the start empties the shared
 * buffer, the characters add to it, and the end either applies the value or reports it as too
 * long. The parse's outcome is stored in `read`, with the parser's error when the file was not
 * read whole.
 */
#include "app/ConfigurationReader.h"

#include "platform/core/Log.h"
#include "platform/core/UserDefaults.h"

namespace tovimar {

// Each call writes one key. Callers read it back through the same standard store.
void storeDefault(const std::string& key, const std::string& value) {
    platform::UserDefaults::standard().setString(value, key);
}

bool ConfigurationReader::parseFile(const std::filesystem::path& file, ConfigurationRead* read) {
    platform::XmlParser parser(platform::XmlFile{file});
    parser.setDelegate(this);
    parser.setReportedElements(keptElements());
    const bool whole = parser.parse();
    // A whole read stores no error, so `read->error` is empty exactly when parseFile returns true.
    if (read) *read = ConfigurationRead{file, whole ? std::nullopt : std::optional(parser.parserError())};
    return whole;
}

void ConfigurationReader::didStartElement(platform::XmlParser&, const platform::XmlName&,
                                          const platform::XmlAttributes&) {
    // The overlong flag resets at every start, so a too-long value only drops the element whose
    // text went past the ceiling. The next element is collected normally.
    text_.clear();
    overlong_ = false;
}

void ConfigurationReader::foundCharacters(platform::XmlParser&, std::string_view text) {
    if (overlong_) return;
    // The test adds the incoming piece before comparing. With 60 KiB kept and a 5 KiB piece, the
    // total passes 64 KiB, so the whole piece is dropped rather than cut.
    if (text_.size() + text.size() > kConfigurationValueCeiling) {
        // Nothing more is kept of this value; it will not be applied.
        overlong_ = true;
        return;
    }
    text_.append(text);
}

void ConfigurationReader::didEndElement(platform::XmlParser&, const platform::XmlName& element) {
    if (overlong_) {
        platform::debugLog("configuration: the value of %.*s is too long; not applied",
                           static_cast<int>(element.localName.size()), element.localName.data());
        // The subclass gets the name only. The partial text stays in the buffer until the next
        // element start empties it.
        skipOverlong(element.localName);
        return;
    }
    apply(element.localName, text_);
}

}  // namespace tovimar
