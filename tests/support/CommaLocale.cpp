#include "support/CommaLocale.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>

#include <gtest/gtest.h>

#include "support/HostRun.h"
#include "support/TempFiles.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TOVIMAR_TEST_LEAK_CHECK 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TOVIMAR_TEST_LEAK_CHECK 1
#endif
#ifdef TOVIMAR_TEST_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

namespace tovimar::test {

namespace {

// The private folder with the locale in it, made on first use; why not, when
// it cannot be.
struct MadeLocale {
    std::unique_ptr<TempDir> folder;
    std::string fault;
    // The leak check's suppressions for a program run under the locale (below).
    fs::path suppressions;
};

const MadeLocale& madeLocale() {
    static MadeLocale made;
    static std::once_flag once;
    std::call_once(once, [] {
        made.folder = std::make_unique<TempDir>("tovimar-comma-locale");
        // The C library keeps the folder list of LOCPATH it makes when a locale
        // is first looked up (a library's start in the host does, under the
        // locale), and the leak check takes it for a leak: that one list only.
        made.suppressions = made.folder->path() / "leaks.supp";
        writeFile(made.suppressions, "leak:argz_add_sep\n");
        const fs::path target = made.folder->path() / kCommaLocale;
        const std::string command = "localedef -i de_DE -f UTF-8 " + quoted(target.string()) + " > " +
                                    quoted((made.folder->path() / "localedef.txt").string()) + " 2>&1";
        // localedef ends with 1 on warnings alone: the files it made decide.
        const int status = std::system(command.c_str());
        if (!fs::exists(target / "LC_NUMERIC") || !fs::exists(target / "LC_CTYPE"))
            made.fault = "localedef (from the packages libc-bin and locales) made no " + std::string(kCommaLocale) +
                         " (status " + std::to_string(status) +
                         "): " + readFileOrEmpty(made.folder->path() / "localedef.txt");
    });
    return made;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> commaLocaleEnvironment() {
    const MadeLocale& made = madeLocale();
    if (!made.fault.empty()) ADD_FAILURE() << made.fault;
    std::vector<std::pair<std::string, std::string>> environment = {
        {"LOCPATH", made.folder->path().string()},
        {"LANG", kCommaLocale},
        {"LANGUAGE", ""},
        {"LSAN_OPTIONS", "suppressions=" + made.suppressions.string() + ":print_suppressions=0"}};
    for (const char* name :
         {"LC_ALL", "LC_NUMERIC", "LC_CTYPE", "LC_TIME", "LC_COLLATE", "LC_MONETARY", "LC_MESSAGES", "LC_PAPER",
          "LC_NAME", "LC_ADDRESS", "LC_TELEPHONE", "LC_MEASUREMENT", "LC_IDENTIFICATION"})
        environment.emplace_back(name, "");
    return environment;
}

locale_t commaNumericLocale() {
    static locale_t comma = [] {
        const MadeLocale& made = madeLocale();
        if (!made.fault.empty()) return locale_t(0);
        // newlocale looks in LOCPATH: the folder is named for this call alone.
        const char* before = std::getenv("LOCPATH");
        const std::string old = before ? before : "";
        ::setenv("LOCPATH", made.folder->path().c_str(), 1);
#ifdef TOVIMAR_TEST_LEAK_CHECK
        // The folder list the C library keeps (above) is not this test's leak.
        __lsan_disable();
#endif
        locale_t made_ = ::newlocale(LC_NUMERIC_MASK, kCommaLocale, locale_t(0));
#ifdef TOVIMAR_TEST_LEAK_CHECK
        __lsan_enable();
#endif
        if (before)
            ::setenv("LOCPATH", old.c_str(), 1);
        else
            ::unsetenv("LOCPATH");
        return made_;
    }();
    if (!comma) ADD_FAILURE() << "the locale " << kCommaLocale << " cannot be had: " << madeLocale().fault;
    return comma;
}

}  // namespace tovimar::test
