#include "platform/core/ModuleFolder.h"

namespace platform {

// The build names its modules folder here alone, so that no other source's
// compile line (and compiler cache entry) depends on where the build is.
const char* moduleFolder() { return TOVIMAR_MODULE_DIR; }

}  // namespace platform
