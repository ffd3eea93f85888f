#pragma once
// The host program's command line: what `tovimar` does with its arguments, on
// streams its caller gives (the program's `main` gives its standard streams;
// the tests run it within their own program).

#include <istream>
#include <ostream>

namespace tovimar::host {

// Parses `argv` (`argc` words, the program's name first) and does what it asks:
// `run` reads the scenario from `in` unless --script names a file, prints the
// transcript on `out`, and errors and warnings on `err`; `--help` prints on
// `out`, a mistaken command line on `err`. Returns the program's exit code.
int runCommandLine(int argc, const char* const* argv, std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace tovimar::host
