/*
 * Parses the host's command line with CLI11, which must name exactly one subcommand, `run`, whose
 * options fill a HostOptions, and then hands over to runHost with the scenario's stream. The
 * stream is `in` unless --script names a file; a script path that is a folder or cannot be opened
 * ends the program with code 2 before the host starts, the same code runHost gives the arguments
 * it refuses. --home reaches the options only when it appears on the line, so runHost picks the
 * default home otherwise.
 */
#include "host/CommandLine.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <CLI/CLI.hpp>

#include "host/Host.h"
#include "platform/services/Device.h"
#include "platform/ui/WebEngine.h"

namespace tovimar::host {

int runCommandLine(int argc, const char* const* argv, std::istream& in, std::ostream& out, std::ostream& err) {
    CLI::App cli{"tovimar: runs an app bundle headless and prints what a user would see"};
    cli.require_subcommand(1);
    HostOptions options;
    auto* run = cli.add_subcommand("run", "start the app from a bundle and read scenario lines");
    run->add_option("--bundle", options.bundle, "the app bundle folder")->default_val("examples/bundle");
    std::string home;
    // Parsed into a plain string: whether the option appeared is asked of homeOption after the
    // parse, since options.home stays unset when it did not.
    auto* homeOption = run->add_option(
        "--home", home,
        "the app's sandbox folder, made when missing (default: $XDG_DATA_HOME/tovimar/BUNDLE-IDENTIFIER, "
        "or ~/.local/share/tovimar/BUNDLE-IDENTIFIER)");
    std::string devices;
    // The device names joined by ", " for the help text: profiles a, b and c give "a, b, c".
    for (const auto& n : platform::Device::profileNames()) devices += (devices.empty() ? "" : ", ") + n;
    run->add_option("--device", options.device, "the device: " + devices)->default_val("iphone6");
    run->add_option("--script", options.script, "scenario file (default: standard input)");
    run->add_flag("--virtual-clock", options.virtualClock, "waits move a virtual clock instead of real time");
    run->add_option("--picture", options.picture,
                    "draw the screen the scenario ends on into this PNG file (<home>: the app's sandbox)");
    using platform::ui::kLiveWebEngine;
    using platform::ui::kRecordingWebEngine;
    run->add_option("--engine", options.engine,
                    std::string("the web engine: ") + kRecordingWebEngine +
                        " (pages are recorded, not run; scripts answered by 'answer' lines) or " + kLiveWebEngine +
                        " (pages run in a real browser engine, which needs a display such as Xvfb; pages run in "
                        "real time, and with --virtual-clock only the app's own timers move on the virtual clock)")
        ->default_val(kRecordingWebEngine);
    run->footer(
        "Scenario lines: navigate URL, wait SECONDS, show, tap TEXT, tap alert BUTTON, rotate portrait|landscape,\n"
        "background, foreground, open URL, answer SCRIPT => VALUE, offline on|off, exec SERVICE ACTION [JSON],\n"
        "js SCRIPT, click SELECTOR, remote SUBTYPE, help, quit; more as the app's features add them (see 'help').\n"
        "A word in double quotes keeps its blanks: tap alert \"Remind me later \".");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 throws for --help too; exit prints the help on out and returns 0 there, while a
        // mistaken command line goes to err with a nonzero code.
        return cli.exit(e, out, err);
    }
    // Given, even empty, it is the home: an empty one is refused, not taken for the default.
    if (homeOption->count() > 0) options.home = home;

    if (options.script.empty()) return runHost(options, in, out, err);
    // A folder opens as a stream on Linux, and then reads as an empty scenario.
    std::error_code ec;
    // With the error_code form a path that cannot be examined is not taken for a folder and is
    // left to the open below to refuse.
    if (std::filesystem::is_directory(options.script, ec)) {
        err << "tovimar: the script '" << options.script.string() << "' is a folder, not a file" << std::endl;
        return 2;
    }
    std::ifstream script(options.script);
    if (!script) {
        err << "tovimar: cannot read the script '" << options.script.string() << "'" << std::endl;
        return 2;
    }
    return runHost(options, script, out, err);
}

}  // namespace tovimar::host
