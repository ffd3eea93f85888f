#include "reading/PdfEngineFolder.h"

namespace tovimar::reading {

// The build names its modules folder here alone, so that no other source's
// compile line (and compiler cache entry) depends on where the build is.
const char* pdfEngineFolder() { return TOVIMAR_MODULE_DIR; }

}  // namespace tovimar::reading
