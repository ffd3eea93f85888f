// The package parser: container and package files read through a delegate that
// does what both users do (parse the package named by each rootfile from
// inside foundRootPath), checked in one table of files.

#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "BookFixtures.h"
#include "ReadingWorld.h"
#include "reading/XMLHandler.h"
#include "support/TempFiles.h"

namespace fs = std::filesystem;
using namespace tovimar;
using tovimar::test::books::containerXml;
using tovimar::test::books::packageXml;

namespace {

// Owns its own XMLHandler and registers itself as that handler's delegate in the constructor.
// Every callback of that handler lands here, including callbacks from the nested parses it starts
// itself. The vectors are appended in call order and read by the tests only after the outer
// parseXMLFileAt has returned.
class RecordingDelegate : public XMLHandlerDelegate {
public:
    // The folder is the book's root, and each rootfile path the container reports is joined onto
    // it. Tests that parse a string directly pass an empty path, because no rootfile is followed
    // there.
    explicit RecordingDelegate(fs::path folder) : folder_(std::move(folder)) { handler.delegate = this; }

    // Starts the package parse on the same handler from inside the container's callback. "nested
    // parse returned" is pushed only after that call comes back, so the event list shows whether
    // the package's "finished" arrived before or after the nested call returned.
    void foundRootPath(const std::string& rootPath) override {
        events.push_back("root " + rootPath);
        threads.push_back(std::this_thread::get_id());
        handler.parseXMLFileAt((folder_ / rootPath).string());
        events.push_back("nested parse returned");
    }
    // Keeps every content handed over, in arrival order. The table tests compare only the first
    // one, which for a two-rootfile container belongs to the first package.
    void finishedParsing(std::shared_ptr<const EpubContent> content) override {
        events.push_back("finished");
        threads.push_back(std::this_thread::get_id());
        contents.push_back(std::move(content));
    }

    XMLHandler handler;
    std::vector<std::string> events;
    // One thread id per callback: one for each "root" and one for each "finished". There is none
    // for "nested parse returned", which runs on whatever thread the root callback ran on.
    std::vector<std::thread::id> threads;
    std::vector<std::shared_ptr<const EpubContent>> contents;

private:
    fs::path folder_;
};

using Manifest = std::map<std::string, std::string>;
using Spine = std::vector<std::string>;

// One row of the package table: the files written into the book folder, the exact event list
// expected, and the content expected from the first handed-over package.
struct PackageCase {
    const char* name;
    std::string container;                                   // META-INF/container.xml; empty = no file
    std::vector<std::pair<std::string, std::string>> files;  // more files of the book
    std::vector<std::string> events;
    // If manifest and spine are both nullopt, the content is not checked at all. If either one is
    // set, both are compared, so a nullopt beside a set value means that field of the content must
    // itself be unset.
    std::optional<Manifest> manifest;  // of the first content
    std::optional<Spine> spine;
};

// Two manifest items and a spine naming both in order. Shared by several rows and tests so their
// expectations stay the same.
const std::string kPlain = packageXml({{"a", "a.xhtml"}, {"b", "b.xhtml"}}, {"a", "b"});

// The events describe the nesting order. With two rootfiles, "root one.opf, finished, nested parse
// returned" comes before "root two.opf", so each package completes inside its own root callback.
// In the self-naming row, the inner "root p.opf" leads to a call that returns with no callbacks,
// and only then does the outer package finish. A malformed package, a missing file or an empty
// full-path gets "root" and "nested parse returned" but no "finished" and no content.
std::vector<PackageCase> packageCases() {
    return {
        {"one rootfile",
         containerXml({"OPS/p.opf"}),
         {{"OPS/p.opf", kPlain}},
         {"root OPS/p.opf", "finished", "nested parse returned"},
         Manifest{{"a", "a.xhtml"}, {"b", "b.xhtml"}},
         Spine{"a", "b"}},
        {"two rootfiles, each package finished before the next root",
         containerXml({"one.opf", "two.opf"}),
         {{"one.opf", kPlain}, {"two.opf", packageXml({{"x", "x.html"}}, {"x"})}},
         {"root one.opf", "finished", "nested parse returned", "root two.opf", "finished", "nested parse returned"},
         Manifest{{"a", "a.xhtml"}, {"b", "b.xhtml"}},
         Spine{"a", "b"}},
        {"an id listed twice keeps the later href",
         containerXml({"p.opf"}),
         {{"p.opf", packageXml({{"a", "first.xhtml"}, {"a", "second.xhtml"}}, {"a"})}},
         {"root p.opf", "finished", "nested parse returned"},
         Manifest{{"a", "second.xhtml"}},
         Spine{"a"}},
        {"the spine keeps its own order",
         containerXml({"p.opf"}),
         {{"p.opf", packageXml({{"a", "a"}, {"b", "b"}, {"c", "c"}}, {"c", "a", "b"})}},
         {"root p.opf", "finished", "nested parse returned"},
         Manifest{{"a", "a"}, {"b", "b"}, {"c", "c"}},
         Spine{"c", "a", "b"}},
        {"elements under a prefix of the book's own namespaces count",
         "<c:container xmlns:c=\"urn:oasis:names:tc:opendocument:xmlns:container\"><c:rootfiles>"
         "<c:rootfile full-path=\"p.opf\"/></c:rootfiles></c:container>",
         {{"p.opf",
           "<opf:package xmlns:opf=\"http://www.idpf.org/2007/opf\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
           "<opf:metadata><dc:title>T</dc:title></opf:metadata><opf:manifest><opf:item id=\"a\" href=\"a\"/>"
           "</opf:manifest><opf:spine><opf:itemref idref=\"a\"/></opf:spine></opf:package>"}},
         {"root p.opf", "finished", "nested parse returned"},
         Manifest{{"a", "a"}},
         Spine{"a"}},
        {"elements under a prefix of another namespace match nothing",
         containerXml({"p.opf"}),
         {{"p.opf",
           "<package><x:manifest xmlns:x=\"urn:other\"><x:item id=\"a\" href=\"a\"/></x:manifest>"
           "<spine><x:itemref xmlns:x=\"urn:other\" idref=\"a\"/></spine></package>"}},
         {"root p.opf", "finished", "nested parse returned"},
         std::nullopt,
         Spine{}},
        {"a malformed package stops before its end tag",
         containerXml({"p.opf"}),
         {{"p.opf", "<package><manifest><item id=\"a\" href=\"a\"/></manifest><spine></package>"}},
         {"root p.opf", "nested parse returned"},
         std::nullopt,
         std::nullopt},
        {"a package without a manifest",
         containerXml({"p.opf"}),
         {{"p.opf", "<package><spine><itemref idref=\"a\"/></spine></package>"}},
         {"root p.opf", "finished", "nested parse returned"},
         std::nullopt,
         Spine{"a"}},
        {"items without id or idref, and before their list, are dropped",
         containerXml({"p.opf"}),
         {{"p.opf",
           "<package><item id=\"early\" href=\"e\"/><itemref idref=\"early\"/><manifest><item href=\"no-id\"/>"
           "<item id=\"a\" href=\"a\"/><item id=\"no-href\"/></manifest><spine><itemref/><itemref idref=\"a\"/>"
           "</spine></package>"}},
         {"root p.opf", "finished", "nested parse returned"},
         Manifest{{"a", "a"}},
         Spine{"a"}},
        {"a rootfile without full-path reports an empty path",
         "<container><rootfiles><rootfile/></rootfiles></container>",
         {},
         {"root ", "nested parse returned"},
         std::nullopt,
         std::nullopt},
        {"a package naming itself is not parsed again inside its own parse",
         containerXml({"p.opf"}),
         {{"p.opf", "<package><rootfile full-path=\"p.opf\"/><spine><itemref idref=\"a\"/></spine></package>"}},
         {"root p.opf", "root p.opf", "nested parse returned", "finished", "nested parse returned"},
         std::nullopt,
         Spine{"a"}},
        {"a missing container gives no callbacks", "", {}, {}, std::nullopt, std::nullopt},
        {"a missing package file gives no callbacks of its own",
         containerXml({"gone.opf"}),
         {},
         {"root gone.opf", "nested parse returned"},
         std::nullopt,
         std::nullopt},
    };
}

}  // namespace

// Each row gets a fresh ReadingWorld, so files written for one row never show up in the next. Each
// parse starts at META-INF/container.xml.
TEST(EpubPackage, ContainerAndPackageFilesGiveTheirCallbacksAndContent) {
    for (const auto& c : packageCases()) {
        SCOPED_TRACE(c.name);
        tovimar::test::ReadingWorld world;
        fs::path book = world.documents() / "Downloads" / "book";
        // An empty container string writes nothing, so the parse is pointed at a file that does
        // not exist.
        if (!c.container.empty()) tovimar::test::writeFile(book / "META-INF" / "container.xml", c.container);
        for (const auto& [name, text] : c.files) tovimar::test::writeFile(book / name, text);

        RecordingDelegate delegate(book);
        // The events are checked right after this call, so the test relies on parseXMLFileAt
        // returning only once every callback, including nested ones, has run.
        delegate.handler.parseXMLFileAt((book / "META-INF" / "container.xml").string());

        EXPECT_EQ(delegate.events, c.events);
        if (c.manifest || c.spine) {
            // ASSERT leaves the whole test function, so a missing content stops the remaining rows
            // too, not just this one.
            ASSERT_FALSE(delegate.contents.empty());
            EXPECT_EQ(delegate.contents[0]->_manifest, c.manifest);
            EXPECT_EQ(delegate.contents[0]->_spine, c.spine);
        }
    }
}

// Exactly two callbacks are expected, one root and one finished. Neither may run on the test's
// thread, yet both are recorded before the call returns, so the caller blocks while the handler
// works elsewhere.
TEST(EpubPackage, CallbacksRunOffTheCallersThreadWhileItWaits) {
    tovimar::test::ReadingWorld world;
    fs::path book = world.documents() / "Downloads" / "book";
    tovimar::test::writeFile(book / "META-INF" / "container.xml", containerXml({"p.opf"}));
    tovimar::test::writeFile(book / "p.opf", kPlain);

    RecordingDelegate delegate(book);
    delegate.handler.parseXMLFileAt((book / "META-INF" / "container.xml").string());

    ASSERT_EQ(delegate.threads.size(), 2u);
    for (auto id : delegate.threads) EXPECT_NE(id, std::this_thread::get_id());
    // The nested parse ran on a queue of its own, not the container's.
    EXPECT_NE(delegate.threads[0], delegate.threads[1]);
    // After the parse, the handler's state still holds the last root path the container reported.
    EXPECT_EQ(delegate.handler.state()._rootPath, "p.opf");
}

// The handed-over content should reflect the package only up to its end tag. The test expects the
// spine {"a"} in the delegate but {"late"} in the handler's own content after the trailing spine,
// so later elements must not reach what was handed over.
TEST(EpubPackage, ContentHandedOverKeepsWhatThePackageHeldAtItsEndTag) {
    tovimar::test::ReadingWorld world;
    fs::path book = world.documents() / "Downloads" / "book";
    tovimar::test::writeFile(book / "META-INF" / "container.xml", containerXml({"p.opf"}));
    // A spine after the package's end still goes into the handler's content.
    tovimar::test::writeFile(book / "p.opf",
                             "<root><package><spine><itemref idref=\"a\"/></spine></package>"
                             "<spine><itemref idref=\"late\"/></spine></root>");

    RecordingDelegate delegate(book);
    delegate.handler.parseXMLFileAt((book / "META-INF" / "container.xml").string());

    ASSERT_EQ(delegate.contents.size(), 1u);
    EXPECT_EQ(delegate.contents[0]->_spine, Spine{"a"});
    EXPECT_EQ(delegate.handler.state()._epubContent->_spine, Spine{"late"});
}

// The outer delegate answers the root path by parsing with a second, independent handler. Only
// that inner handler should report the package's "finished", and the outer handler should not trip
// over the parse started from its callback.
TEST(EpubPackage, ACallbackMayParseWithAnotherHandler) {
    tovimar::test::ReadingWorld world;
    fs::path book = world.documents() / "Downloads" / "book";
    tovimar::test::writeFile(book / "META-INF" / "container.xml", containerXml({"p.opf"}));
    tovimar::test::writeFile(book / "p.opf", kPlain);

    struct Outer : XMLHandlerDelegate {
        fs::path folder;
        // Given an empty folder because the package it parses has no rootfile, so the inner
        // delegate is never asked to resolve a path.
        RecordingDelegate inner{fs::path()};
        void foundRootPath(const std::string& rootPath) override {
            inner.handler.parseXMLFileAt((folder / rootPath).string());
        }
    } outer;
    outer.folder = book;
    XMLHandler handler;
    handler.delegate = &outer;
    handler.parseXMLFileAt((book / "META-INF" / "container.xml").string());
    // A lone "finished" shows the inner handler parsed the package alone and got no root path of
    // its own.
    EXPECT_EQ(outer.inner.events, std::vector<std::string>{"finished"});
}

// The properties attribute is read as a whitespace-separated list, and only the exact word "nav"
// counts. A tab separator works, "navigation" does not, and the first of two nav items wins. An
// item with no id, or one placed before the manifest, is dropped. The href is kept as written, so
// "%20" is not decoded.
TEST(EpubPackage, TheNavigationDocumentIsTheFirstItemWithTheNavProperty) {
    auto package = [](const std::string& items) {
        return "<package><manifest>" + items + "</manifest><spine><itemref idref=\"c1\"/></spine></package>";
    };
    const std::string chapter = "<item id=\"c1\" href=\"c1.xhtml\"/>";
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {package(chapter + "<item id=\"n\" href=\"nav.xhtml\" properties=\"nav\"/>"), "nav.xhtml"},
        {package("<item id=\"n\" href=\"Text/nav%20doc.xhtml\" properties=\"scripted\tnav svg\"/>" + chapter),
         "Text/nav%20doc.xhtml"},
        {package("<item id=\"a\" href=\"a.xhtml\" properties=\"nav\"/><item id=\"b\" href=\"b.xhtml\" "
                 "properties=\"nav\"/>"),
         "a.xhtml"},
        {package(chapter + "<item id=\"n\" href=\"nav.xhtml\" properties=\"navigation cover-image\"/>"), std::nullopt},
        {package(chapter + "<item href=\"nav.xhtml\" properties=\"nav\"/>"), std::nullopt},  // no id: dropped
        {package(chapter), std::nullopt},
        {"<package><item id=\"n\" href=\"early.xhtml\" properties=\"nav\"/><manifest>" + chapter +
             "</manifest></package>",
         std::nullopt},
    };
    for (const auto& [xml, nav] : cases) {
        SCOPED_TRACE(xml);
        // parseXMLData reads from a string, so the delegate's folder is never used.
        RecordingDelegate delegate({});
        delegate.handler.parseXMLData(xml);
        // Every row is well formed and names no rootfile, so exactly one content is expected each
        // time.
        ASSERT_EQ(delegate.contents.size(), 1u);
        EXPECT_EQ(delegate.contents[0]->_nav, nav);
    }
}

// A toc attribute on the spine picks the item with that id, whatever its media-type. Without one,
// or when it names no existing item but an NCX-typed item exists, the first item of the NCX
// media-type is taken. A text/xml item never counts. A spine placed before the manifest is
// resolved once the manifest ends.
TEST(EpubPackage, TheNcxIsTheItemTheSpineNamesElseTheFirstOfItsType) {
    const std::string ncxType = " media-type=\"application/x-dtbncx+xml\"";
    const std::string chapter = "<item id=\"c1\" href=\"c1.xhtml\"/>";
    // The default of no spine attributes gives a spine without toc, which tests the media-type
    // fallback.
    auto package = [](const std::string& items, const std::string& spineAttributes = "") {
        return "<package><manifest>" + items + "</manifest><spine" + spineAttributes +
               "><itemref idref=\"c1\"/></spine></package>";
    };
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {package(chapter + "<item id=\"ncx\" href=\"../toc.ncx\"" + ncxType + "/>", " toc=\"ncx\""), "../toc.ncx"},
        // The spine's word is enough, whatever the item's type.
        {package(chapter + "<item id=\"n\" href=\"toc.ncx\"/>", " toc=\"n\""), "toc.ncx"},
        {package(chapter + "<item id=\"a\" href=\"a.ncx\"" + ncxType + "/><item id=\"b\" href=\"b.ncx\"" + ncxType +
                 "/>"),
         "a.ncx"},
        {package(chapter + "<item id=\"a\" href=\"a.ncx\"" + ncxType + "/><item id=\"b\" href=\"b.ncx\"/>",
                 " toc=\"b\""),
         "b.ncx"},
        {package(chapter + "<item id=\"a\" href=\"a.ncx\"" + ncxType + "/>", " toc=\"missing\""), "a.ncx"},
        {package(chapter, " toc=\"ncx\""), std::nullopt},
        {package(chapter + "<item id=\"t\" href=\"toc.xml\" media-type=\"text/xml\"/>"), std::nullopt},
        // The spine before the manifest: the manifest's end settles it.
        {"<package><spine toc=\"n\"><itemref idref=\"c1\"/></spine><manifest>" + chapter +
             "<item id=\"n\" href=\"late.ncx\"/></manifest></package>",
         "late.ncx"},
    };
    for (const auto& [xml, ncx] : cases) {
        SCOPED_TRACE(xml);
        RecordingDelegate delegate({});
        delegate.handler.parseXMLData(xml);
        ASSERT_EQ(delegate.contents.size(), 1u);
        EXPECT_EQ(delegate.contents[0]->_ncx, ncx);
    }
}
