#pragma once
// Handlers of the directory and form-builder commands, which upload the page's
// forms to the builder's server or offer a directory entry for sharing:
// `directoryaddupdatelisting`, `dirctoryform`, `sharedirectory`, `savesetting`,
// `requestservice`, `formbuilder`.
//
// Each upload's request is first a value made from the command's fields alone
// (the builders below), then sent.

#include <span>
#include <string>
#include <vector>

#include "router/CommandTable.h"
#include "router/FormUpload.h"

namespace tovimar::router::directory {

// This area's handlers by command name; the command table takes them from here.
std::span<const NamedHandler> handlers();

using Fields = std::vector<std::string>;

// `directoryaddupdatelisting`: a listing with its pictures (field 31).
FormUpload listingUpload(const Fields& fields, const ServiceKeys& keys);
// `dirctoryform`: an entry with a media kind.
FormUpload entryUpload(const Fields& fields, const ServiceKeys& keys);
// `savesetting`: a profile with its one picture.
FormUpload profileUpload(const Fields& fields, const ServiceKeys& keys);
// `requestservice`: a service request with its pictures and their file names.
FormUpload serviceRequestUpload(const Fields& fields, const ServiceKeys& keys);
// `formbuilder`: a form to be mailed, to the builder's own service host.
FormUpload formBuilderUpload(const Fields& fields, const std::string& appName);

// `sharedirectory`: the text offered on the share sheet for an entry.
std::string directoryShareText(const Fields& fields);

}  // namespace tovimar::router::directory
