// Feeds any bytes as an EPUB book's container and package files (split at the
// first NUL byte): the container's rootfiles are followed into the package the
// way the unpackers and the reader follow them, and every spine entry's file is
// resolved through the book's path guard. Nothing may crash, and no resolved
// item may lie outside the book.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "reading/BookPaths.h"
#include "reading/XMLHandler.h"

namespace {

namespace fs = std::filesystem;

void check(bool ok) {
    if (!ok) std::abort();
}

const fs::path kBook = "/nonexistent-tovimar-fuzz/Documents/Downloads/book";

class Follower : public tovimar::XMLHandlerDelegate {
public:
    Follower(tovimar::XMLHandler& handler, std::string package) : handler_(handler), package_(std::move(package)) {}

    void foundRootPath(const std::string& rootPath) override {
        if (++roots_ > 4) return;  // a container may name many rootfiles; a few show the nesting
        auto package = tovimar::reading::packagePath(kBook, rootPath);
        rootPath_ = package ? tovimar::reading::rootPathOf(*package) : kBook.string() + "/";
        handler_.parseXMLData(package_);
    }
    void finishedParsing(std::shared_ptr<const tovimar::EpubContent> content) override {
        if (!content->_spine) return;
        for (std::size_t i = 0; i < content->_spine->size() && i < 64; ++i) {
            auto item = tovimar::reading::itemPath(*content, kBook, rootPath_, static_cast<std::int64_t>(i));
            if (!item) continue;
            auto rel = item->lexically_relative(kBook);
            check(!rel.empty() && *rel.begin() != "..");
        }
    }

private:
    tovimar::XMLHandler& handler_;
    std::string package_;
    std::string rootPath_;
    int roots_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    auto cut = input.find('\0');
    std::string container = input.substr(0, cut);
    std::string package = cut == std::string::npos ? input : input.substr(cut + 1);

    tovimar::XMLHandler handler;
    Follower follower(handler, package);
    handler.delegate = &follower;
    handler.parseXMLData(container);
    return 0;
}
