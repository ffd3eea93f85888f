#include "support/TestPaths.h"

namespace tovimar::test {

// The build gives this file, and no other, the paths as definitions.
const char* sourceDirectory() { return TOVIMAR_TEST_SOURCE_PATH; }
const char* fixturesDirectory() { return TOVIMAR_TEST_FIXTURES_PATH; }
const char* hostBinary() { return TOVIMAR_TEST_HOST_PATH; }
const char* buildDirectory() { return TOVIMAR_TEST_BUILD_PATH; }

}  // namespace tovimar::test
