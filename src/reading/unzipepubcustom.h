#pragma once
// The unpackers of downloaded EPUB archives: `unzipepubcustom` for library
// books and `unzipepubcustom_newsstand` for newsstand editions. The router
// makes one for a command, sets the archive path list, runs `test` and drops
// it; nothing is shown but their messages. `test` turns the archive file into
// a folder of the same name holding the book, then checks the book's container
// and package files with the package parser.
//
// Unpacking never loses the archive: entries go into a temporary folder (in
// the app's tmp folder when it is on the same file system), and only when
// every entry was written does the folder swap places with the archive. A
// refused or broken archive leaves the archive file as it was. What an
// archive may inflate to is capped (settings "epub.maxUnpackedBytes", all
// entries together, default 512 MiB, and "epub.maxEntryRatio", inflated bytes
// per compressed byte of one entry, default 100): an archive past either is
// refused like one with an unsafe entry.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "reading/XMLHandler.h"

namespace tovimar {

class EpubUnpacker : public XMLHandlerDelegate {
public:
    inline static constexpr const char* kMaxUnpackedBytesKey = "epub.maxUnpackedBytes";
    inline static constexpr const char* kMaxEntryRatioKey = "epub.maxEntryRatio";

    void set_strFileName(const std::string& list) { _strFileName = list; }
    // Unpacks, then checks; returns when both are done (the check's messages
    // reach the main thread after it returns).
    void test();

    void foundRootPath(const std::string& rootPath) override;
    void finishedParsing(std::shared_ptr<const EpubContent>) override {}

    // ---- fields ----
    std::string _strFileName;          // comma-separated paths; the last counts ("%20" a blank)
    std::int64_t readingPointer = -1;  // index of the last element
    std::unique_ptr<XMLHandler> _xmlHandler;
    std::string _rootPath;                            // the package file's folder, ending with "/"
    std::shared_ptr<const EpubContent> _ePubContent;  // never set by the check

protected:
    // How the two unpackers differ: whether their texts go through the
    // localisation lookup, and the title of the "OPF File not found" message.
    struct Variant {
        bool localised;
        const char* missingPackageTitle;
    };
    explicit EpubUnpacker(Variant variant) : variant_(variant) {}

private:
    void unpack(const std::filesystem::path& archive);
    static std::string variantText(const Variant& variant, const std::string& english);
    Variant variant_;
    std::filesystem::path bookFolder_;
};

class unzipepubcustom : public EpubUnpacker {
public:
    unzipepubcustom() : EpubUnpacker({true, "OK"}) {}
};

class unzipepubcustom_newsstand : public EpubUnpacker {
public:
    unzipepubcustom_newsstand() : EpubUnpacker({false, "Error"}) {}
};

}  // namespace tovimar
