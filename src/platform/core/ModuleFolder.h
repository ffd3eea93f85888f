#pragma once
// Where the build put the modules the program opens on first use (the PDF
// engine, the live web engine and its page guard).

namespace platform {

const char* moduleFolder();

}  // namespace platform
