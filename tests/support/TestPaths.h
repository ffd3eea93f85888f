#pragma once
// Where the tests find the source tree, its fixtures, the host program and the
// build folder.
//
// The paths of this checkout are compiled into one source only (TestPaths.cpp):
// no other test's compile line or precompiled header holds them, so the
// compiler cache serves those units to a checkout in any other folder.

namespace tovimar::test {

const char* sourceDirectory();    // the root of the source tree
const char* fixturesDirectory();  // tests/fixtures
const char* hostBinary();         // the host program `tovimar`
const char* buildDirectory();     // the build folder (the lists of built objects are in objects/)

}  // namespace tovimar::test

#define TOVIMAR_SOURCE_DIR (::tovimar::test::sourceDirectory())
#define TOVIMAR_FIXTURES_DIR (::tovimar::test::fixturesDirectory())
#define TOVIMAR_HOST_BINARY (::tovimar::test::hostBinary())
