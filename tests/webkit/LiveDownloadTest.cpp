// Nothing a page or a frame in it does on the live engine writes a file
// outside the app's sandbox: a download it starts (a link with a `download`
// attribute to a `data:` or `blob:` address, to a file of its own site, with
// or without a new window; followed on its own or after a tap) is refused
// before anything is written, and the transcript says so.

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "VirtualDisplay.h"
#include "platform/ui/WebEngine.h"
#include "support/HostRun.h"
#include "support/LoopbackServer.h"
#include "support/TempFiles.h"

namespace tovimar::test {
namespace {

namespace fs = std::filesystem;

// Every file under `folder` (relative), sorted.
std::vector<std::string> filesUnder(const fs::path& folder) {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (!entry.is_directory()) files.push_back(fs::relative(entry.path(), folder).string());
    std::sort(files.begin(), files.end());
    return files;
}

// The files under `folder` that hold a payload of the pages or carry a name they chose.
std::vector<std::string> downloadedUnder(const fs::path& folder) {
    std::vector<std::string> found;
    for (const auto& file : filesUnder(folder)) {
        const std::string name = fs::path(file).filename().string();
        if (name.ends_with(".sh") || name.ends_with(".desktop") ||
            readFileOrEmpty(folder / file).find("PAYLOAD") != std::string::npos)
            found.push_back(file);
    }
    return found;
}

// The links of a document that download, clicked one after the other by
// `clickAll()` (each a navigation of its own, decided before the next): a
// `data:` address, a `blob:` address, a file of the document's own site, and
// that file again in a new window.
std::string downloadLinks(const std::string& who, const std::string& ownFile) {
    return "<a id='data' href='data:text/plain," + who + "-DATA-PAYLOAD' download='" + who + "-data.sh'>data</a>" +
           "<a id='same' href='" + ownFile + "' download='" + who + "-same.sh'>same</a>" +
           "<a id='blank' href='" + ownFile + "' download='" + who + "-blank.desktop' target='_blank'>blank</a>" +
           "<a id='blob' download='" + who + "-blob.sh'>blob</a><script>document.getElementById('blob').href = "
           "URL.createObjectURL(new Blob(['" +
           who +
           "-BLOB-PAYLOAD'], {type: 'text/plain'}));"
           "function clickAll() { ['data', 'same', 'blank', 'blob'].forEach(function (id, i) { "
           "setTimeout(function () { document.getElementById(id).click(); }, 300 * i); }); }</script>";
}

TEST(LiveDownloads, NoPageOrFrameWritesAFileOutsideTheSandbox) {
    std::string why;
    ASSERT_TRUE(haveDisplay(&why)) << why;
    TempDir dir("tovimar-live-downloads");
    // The user's own folders, as a download would find them: the home, its
    // download folder (named in the user's folder list) and the settings.
    const fs::path user = dir / "user";
    writeFile(user / ".config/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n");
    fs::create_directories(user / "Downloads");
    const std::vector<std::string> userFilesBefore = filesUnder(user);

    // An outside site in a frame of the app's page: it follows its download
    // links as it loads, and again when the page passes it the user's tap.
    LoopbackServer site;
    ServerReply script;
    script.body = "#!/bin/sh\necho FRAME-SITE-PAYLOAD\n";
    script.contentType = "application/x-sh";
    site.reply("/file.sh", script);
    site.reply("/frame", htmlReply(downloadLinks("FRAME", "/file.sh") +
                                   "<script>clickAll(); window.addEventListener('message', clickAll);</script>"));
    fs::copy(sampleBundle(), dir / "bundle", fs::copy_options::recursive);
    writeFile(dir / "bundle/www/payload.txt", "PAGE-SITE-PAYLOAD");
    writeFile(dir / "bundle/www/downloads.html",
              "<html><body>" + downloadLinks("PAGE", "payload.txt") +
                  "<script>clickAll(); function tapFrame() { frames[0].postMessage('tap', '*'); }</script>"
                  "<iframe src='" +
                  site.url("/frame") + "'></iframe></body></html>");
    const std::vector<std::string> bundleFilesBefore = filesUnder(dir / "bundle");

    // Real time: the engine's downloads are nobody's work that a virtual clock waits for.
    const std::string args = "run --engine " + std::string(platform::ui::kLiveWebEngine) + " --bundle " +
                             quoted((dir / "bundle").string()) + " --home " + quoted((dir / "home").string());
    HostRun r = runHostCommandWith({{"HOME", user.string()},
                                    {"XDG_CONFIG_HOME", (user / ".config").string()},
                                    {"XDG_DATA_HOME", (user / ".local/share").string()},
                                    {"XDG_DOWNLOAD_DIR", (user / "Downloads").string()},
                                    // The engine's media framework keeps its own cache of plug-ins there.
                                    {"XDG_CACHE_HOME", (dir / "cache").string()}},
                                   args,
                                   "navigate file://<bundle>/www/downloads.html\nwait 2\n"
                                   "click #data\nclick #same\nclick #blob\njs tapFrame()\nwait 2\nquit\n",
                                   120);
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;

    EXPECT_EQ(filesUnder(user), userFilesBefore);
    EXPECT_EQ(downloadedUnder(dir / "home"), std::vector<std::string>{});
    EXPECT_EQ(filesUnder(dir / "bundle"), bundleFilesBefore);
    // The engine started downloads (the page's own at least, which its
    // delegate allowed), and each is said to be refused.
    EXPECT_TRUE(contains(r.out, "download page: data:... refused (a page saves no file)\n")) << r.out;
    EXPECT_TRUE(contains(r.out, "download page: file://<bundle>/www/payload.txt refused (a page saves no file)\n"))
        << r.out;
}

}  // namespace
}  // namespace tovimar::test
