#pragma once
// The links of a page's HTML, for the recording web engine, which shows pages
// without running them: a user's tap on an element becomes the link it
// follows, as far as the HTML says.

#include <optional>
#include <string>

namespace platform::ui {

// The href of the first <a> element of `html` that `selector` names, its
// entities decoded. A selector here is one compound: an element name, "#id",
// ".class" and attribute tests ([name], [name=value], value quoted or not),
// in any number ("a#buy.big[target=_self]"). Nothing for a selector of any
// other form, for no such element, and for an element that is not a link.
std::optional<std::string> findLinkTarget(const std::string& html, const std::string& selector);

// `href` as an absolute address, read against the page's address `base`
// (scheme, host, path and "." and ".." steps as a browser reads them).
std::string resolveLink(const std::string& base, const std::string& href);

}  // namespace platform::ui
