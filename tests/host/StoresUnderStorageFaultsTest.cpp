// Every place the app stores something the user made or chose, under every way
// the device's storage fails: no room before the store's first write, room
// running out part way (half of what the store takes), its folder read-only,
// its folder impossible to make, and a write that fails. The faults come from
// the platform's one seam for writes (platform/core/FileWrites.h), so they
// reach every store as a real file system would.
//
// The stores come from what the app writes, not from a list of this file, on
// two kinds of journeys: the example scenarios (examples/*.scenario, each on
// its bundle: NAME-bundle when there is one for its name or a prefix of it,
// else the sample bundle), and the walk of the app the cover test makes
// (AppWalk.h: every command, start-page link, plugin action and arrival, then
// every control of every screen reached). A dry run notes, step by step (a
// line of an example, a move of the walk), the places each step writes
// (platform::WrittenPlaces: a place is a pattern under the home,
// "Documents/Recordings/*.caf"). Each place is a subject at the step that
// first writes it in the journey; a place an example's launch writes, in the
// first example of its bundle. A new store, a new example, command or control
// joins without a line here.
//
// The dry run checks the seam too: every file the app leaves in its home (a
// file made or changed by a move of the walk) is one the seam noted being
// written, or one that arrived from outside the app (files::arrive: a
// download, the user's own picture). A store written around the seam (a C++
// stream, the C library, SQLite without the seam's VFS) fails there; the
// layering test refuses the calls themselves (tests/layering/WritesTest.cpp).
//
// A case runs the journey with the fault on from its step to the journey's
// end (for the walk: its last move, and the minutes the app runs on after
// it); a folder that cannot be made, from an example's launch. Then the fault
// goes, the user leaves the app, the system ends it and the user launches it
// again. What is stored then is compared with what was stored before the
// fault (the same run, just before the step) and with what the journey stores
// without the fault (the dry run, ended the same way), as records: a key of a
// JSON store, a row of a SQLite store, a file by its path and content. What
// differs from run to run without the user seeing it (the home's and the
// bundle's folders, a loopback server's port) is written the same in every
// run; a key holding nothing but the device's own vendor identifier (which the
// app makes again the same) is no record. Every record must be
// - as the fault-free run leaves it; or
// - as it was before, only where the user was told (an alert the fault-free
//   run does not show, which says something went wrong: "could not",
//   "cannot", "error", "no room"...; one that says something else misreports
//   the fault): what the fault kept from being made, changed or removed was
//   said; kept under another name than without the fault likewise;
// - never lost where it existed before and the fault-free run keeps it (a
//   second copy of what its place still keeps, under the name it has without
//   the fault, is no loss);
// - never an empty file or media without sound or picture (something listed
//   that is not there), nor what was made left in another place than the app
//   keeps it (a film left in tmp/). A whole file kept besides (a take cut
//   short by the fault), or a store's value that is neither old nor new (what
//   the user did after being told, in a world the fault changed), is right
//   when the user was told; tmp/ is the system's scratch, and a file there only
//   counts when it is something made that was not kept.
//
// A store's fallback fails too. A place the run with the fault wrote that the
// fault-free run does not write is where the app turned when its place failed
// (Library/VideosToStore/*.mov, where a film waits when Documents/MyFolder
// cannot be written, from the seam's notes): the case runs again with the
// same fault on that place as well (one fault holds for several places, and
// they share the room of a room fault), and again while the app turns to new
// places (kFallbacksFollowed times at most). A place in tmp/ is no such place:
// the system's scratch, where what is being made lies, is the app's last
// resort, and what it leaves there must be kept where the app keeps it by the
// next launch (what was made, left in tmp/, fails as above).
//
// The user tries again. Where the app launched again keeps a file the journey
// made that the home did not hold before and that the fault-free run does not
// keep as it is (a take cut short by the fault, kept whole), the user, having
// seen it, leaves the app, launches it again and makes the same journey once
// more, without the fault; the system ends the app and the user launches it
// again. Each launch starts the virtual clock at the same moment, so a take
// started again has the time, and the name the app would give it, of the one
// kept. Then each file kept must still be there: its place holds its content
// (under any name) as many times as what was kept and what the journey makes
// hold it. The end of the app is a fault every run meets: a walk's journey
// ends right after its last move has run on, with what the move started still
// under way (a take, kept and listed as recovered at the next launch), so the
// fault-free run of every journey of the walk is tried again the same way.
//
// The world: the device leaves no reserve to the recorder
// (recorder.freeSpaceReserveBytes 0), so a take's room is what the fault
// leaves; scenarios run from the checkout's root, as `make run` runs them.
//
// `make test` runs a sample derived from the places found: every place under
// kFaultsInTheSample faults, taken in turn (with a write that fails where
// those are only folder faults), at the journey that writes it
// with the fewest steps (TheExamplesStores, and TheWalksStores on the walk of
// one move past each screen an entry brings up), each case with its
// fallbacks failing and tried again as above, and each of those journeys of
// the walk tried again after its fault-free run; a place found without a case
// fails. TOVIMAR_EVERY_STORAGE_FAULT=1 runs every place of every example and
// of every entry's whole walk under every fault (EveryExample, EveryEntry).

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "AppWalk.h"
#include "ScreenScenario.h"
#include "platform/core/Environment.h"
#include "platform/core/FileWrites.h"
#include "platform/media/MovieFiles.h"
#include "platform/services/Device.h"
#include "platform/text/Crypto.h"
#include "support/TempFiles.h"
#include "support/TestPaths.h"

namespace tovimar::test {
namespace {

namespace fs = std::filesystem;
using platform::StorageFault;
using platform::StorageFaults;

constexpr StorageFault kFaults[] = {StorageFault::NoRoom, StorageFault::RoomRunsOut, StorageFault::ReadOnlyFolder,
                                    StorageFault::FolderCannotBeMade, StorageFault::WriteFails};

// How many faults each place meets in the sample, each place starting one
// fault further than the one before.
constexpr std::size_t kFaultsInTheSample = 2;

bool everyCase() {
    const char* all = std::getenv("TOVIMAR_EVERY_STORAGE_FAULT");
    return all && std::string(all) == "1";
}

// ---- the journeys: the example scenarios ----------------------------------------------

struct Example {
    std::string name;
    fs::path bundle;
    std::vector<std::string> lines;  // up to its end or its "quit"; comments left out
};

fs::path examplesFolder() { return fs::path(TOVIMAR_SOURCE_DIR) / "examples"; }

// NAME-bundle for the example's name or the longest prefix of it that has one
// ("notices-over-work" runs on notices-bundle), else the sample bundle.
fs::path bundleOf(std::string name) {
    for (;;) {
        const fs::path folder = examplesFolder() / (name + "-bundle");
        if (fs::is_directory(folder)) return folder;
        const auto dash = name.rfind('-');
        if (dash == std::string::npos) return examplesFolder() / "bundle";
        name.resize(dash);
    }
}

const std::vector<Example>& examples() {
    static const std::vector<Example> all = [] {
        std::vector<Example> out;
        for (const auto& entry : fs::directory_iterator(examplesFolder())) {
            if (entry.path().extension() != ".scenario") continue;
            const std::string name = entry.path().stem().string();
            Example e{name, bundleOf(name), {}};
            std::ifstream in(entry.path());
            std::string line;
            while (std::getline(in, line)) {
                if (line.empty() || line[0] == '#') continue;
                if (line == "quit") break;
                e.lines.push_back(line);
            }
            out.push_back(std::move(e));
        }
        std::sort(out.begin(), out.end(), [](const Example& a, const Example& b) { return a.name < b.name; });
        return out;
    }();
    return all;
}

const Example* exampleNamed(const std::string& name) {
    for (const auto& e : examples())
        if (e.name == name) return &e;
    return nullptr;
}

// Whether `e` is the first example, in name order, of its bundle: where the
// places the launch writes are subjects.
bool firstOfItsBundle(const Example& e) {
    for (const auto& other : examples())
        if (other.bundle == e.bundle) return &other == &e;
    return false;
}

// The process works in the checkout's root meanwhile, as `make run` does.
class InSourceRoot {
public:
    InSourceRoot() : before_(fs::current_path()) { fs::current_path(TOVIMAR_SOURCE_DIR); }
    ~InSourceRoot() { fs::current_path(before_); }
    InSourceRoot(const InSourceRoot&) = delete;
    InSourceRoot& operator=(const InSourceRoot&) = delete;

private:
    fs::path before_;
};

// Whatever a case ends with, the storage is whole again after it.
struct FaultsGoAtTheEnd {
    ~FaultsGoAtTheEnd() {
        StorageFaults::clear();
        platform::WrittenPlaces::stop();
    }
};

// ---- what is the same in every run ---------------------------------------------------

// `text` written as every run writes it: the app's folders (each run has a
// home and a bundle of its own) as <home> and <bundle>, and a loopback
// server's port, which each run's server takes anew, as <port>. What the user
// sees of a stored address is the outside host it stands for, the same in
// every run.
std::string sameInEveryRun(std::string text, const fs::path& home, const fs::path& bundle) {
    for (const auto& [folder, name] : {std::pair{home, "<home>"}, std::pair{bundle, "<bundle>"}})
        for (const std::string& path : {folder.string(), fs::weakly_canonical(folder).string()})
            for (auto at = text.find(path); !path.empty() && at != std::string::npos; at = text.find(path, at))
                text.replace(at, path.size(), name);
    static const std::regex loopback(R"((127\.0\.0\.1|localhost|\[::1\])(:|%3[Aa])[0-9]+)");
    return std::regex_replace(text, loopback, "$1$2<port>");
}

// ---- what is stored: the home's records -------------------------------------------------

struct Record {
    std::string value;     // a store's key's or row's; a file's content, by digest and size
    bool file = false;     // a file, known by its path (not a store's key or row)
    std::string place;     // a file's place (placePattern), where the app keeps what it is
    bool whole = true;     // not empty, and media holding sound or picture
    bool scratch = false;  // in tmp/, the system's scratch folder
};
using Records = std::map<std::string, Record>;

// A key of a store, or a row, holding `value`.
Record keyed(std::string value) {
    Record r;
    r.value = std::move(value);
    return r;
}

bool isMedia(const fs::path& file) {
    static const std::set<std::string> kinds = {".caf", ".mov", ".mp4", ".m4a", ".wav", ".aac"};
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return kinds.contains(ext);
}

// SQLite's own files beside a store: its journal, its write-ahead log.
const char* const kJournals[] = {"-journal", "-wal", "-shm"};

bool isJournal(const fs::path& file) {
    const std::string name = file.filename().string();
    return std::any_of(std::begin(kJournals), std::end(kJournals), [&](const char* j) { return name.ends_with(j); });
}

// The rows of every table of the SQLite store `file`, as the app's next open
// finds them (a journal a fault left rolled back first, on a copy); none when
// it cannot be read.
std::optional<std::vector<std::string>> rowsOf(const fs::path& file) {
    std::optional<TempDir> copy;
    fs::path store = file;
    for (const char* journal : kJournals)
        if (fs::exists(file.string() + journal) && !copy) {
            copy.emplace("tovimar-store");
            store = copy->path() / file.filename();
            for (const char* part : {"", "-journal", "-wal"}) {
                std::error_code ec;
                fs::copy_file(file.string() + part, store.string() + part, ec);
            }
        }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(store.c_str(), &db, copy ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return std::nullopt;
    }
    std::vector<std::string> rows, tables;
    bool ok = true;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "select name from sqlite_master where type = 'table' order by name", -1, &st,
                           nullptr) != SQLITE_OK)
        ok = false;
    while (ok && sqlite3_step(st) == SQLITE_ROW) tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    for (const auto& table : tables) {
        std::string quoted = "\"" + table + "\"";
        if (sqlite3_prepare_v2(db, ("select * from " + quoted).c_str(), -1, &st, nullptr) != SQLITE_OK) {
            ok = false;
            break;
        }
        int status;
        while ((status = sqlite3_step(st)) == SQLITE_ROW) {
            std::string row = table + " row";
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                auto text = sqlite3_column_text(st, c);
                row += " | " + (text ? std::string(reinterpret_cast<const char*>(text)) : std::string("null"));
            }
            rows.push_back(row);
        }
        sqlite3_finalize(st);
        ok = ok && status == SQLITE_DONE;
    }
    sqlite3_close(db);
    if (!ok) return std::nullopt;
    return rows;
}

// Whether `value` holds nothing but `own`, what the device gives the app
// anew whenever it asks (its vendor identifier): nothing the user made or
// chose, which the app makes again the same when it is not kept.
bool onlyTheDevicesOwn(const nlohmann::json& value, const std::string& own) {
    if (value.is_string()) return value.get<std::string>() == own;
    if (!value.is_structured() || value.empty()) return false;
    return std::all_of(value.begin(), value.end(), [&](const nlohmann::json& v) { return onlyTheDevicesOwn(v, own); });
}

// What the home holds now: each key of a JSON store, each row of a SQLite
// store, each other file by its path and content, all as every run writes
// them (`bundle` is the app's). The caches are left out: nothing the user
// made lives there; so is a key that holds nothing but what the device gives
// the app anew.
Records storedIn(const fs::path& home, const fs::path& bundle) {
    Records out;
    const auto same = [&](std::string text) { return sameInEveryRun(std::move(text), home, bundle); };
    const std::string devicesOwn = platform::Environment::current().device().vendorIdentifier();
    std::error_code ec;
    for (fs::recursive_directory_iterator it(home, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path rel = fs::relative(it->path(), home);
        if (rel == "Library/Caches") {
            it.disable_recursion_pending();
            continue;
        }
        // A journal is its store's, read with it.
        if (!it->is_regular_file(ec) || isJournal(rel)) continue;
        const std::string name = rel.generic_string();
        const std::string bytes = readFileOrEmpty(it->path());
        if (rel.extension() == ".json") {
            auto json = nlohmann::json::parse(bytes, nullptr, false);
            if (json.is_object()) {
                for (auto k = json.begin(); k != json.end(); ++k)
                    if (!onlyTheDevicesOwn(k.value(), devicesOwn)) out[name + ": " + k.key()] = keyed(same(k.value().dump()));
                continue;
            }
        }
        // An empty file is an empty SQLite store, as SQLite opens it.
        static const std::set<std::string> kStores = {".sqlite", ".db"};
        if (bytes.starts_with(std::string("SQLite format 3", 16)) || (bytes.empty() && kStores.contains(rel.extension().string()))) {
            if (auto rows = rowsOf(it->path())) {
                for (const auto& row : *rows) out[name + ": " + same(row)] = keyed("1");
                continue;
            }
        }
        // A text is read as every run writes it; anything else byte for byte.
        const std::string content = bytes.find('\0') == std::string::npos ? same(bytes) : bytes;
        Record& r = out[name];
        r.file = true;
        r.place = platform::placePattern(it->path()).value_or(name);
        r.value = platform::crypto::md5Hex(content).substr(0, 12) + " (" + std::to_string(bytes.size()) + " bytes)";
        r.scratch = name.starts_with("tmp/");
        r.whole = !bytes.empty() && (!isMedia(it->path()) || (!platform::media::holdsNoMedia(it->path()) &&
                                                              platform::media::probeDurationSeconds(it->path())));
    }
    return out;
}

// The alerts of `run` that the fault-free run did not show.
std::vector<std::string> newAlerts(std::vector<std::string> seen, const std::vector<std::string>& faultFree) {
    for (const auto& a : faultFree)
        if (auto it = std::find(seen.begin(), seen.end(), a); it != seen.end()) seen.erase(it);
    return seen;
}

// Whether an alert (its title, message and buttons) says that something went
// wrong: an alert that says something else ("Bookmark already exist" for a
// bookmark that could not be stored) misreports the fault, and tells the user
// nothing of it.
bool saysSomethingWentWrong(const std::string& alert) {
    std::string text = alert;
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    static const char* const kWords[] = {"could not", "couldn't", "cannot", "can't",  "not be",   "not started",
                                         "not saved", "not stored", "failed", "error",  "no room",  "not enough",
                                         "unable",    "lost",       "stopped", "not valid", "not supported"};
    return std::any_of(std::begin(kWords), std::end(kWords),
                       [&](const char* word) { return text.find(word) != std::string::npos; });
}

// What the user was told in a run with a fault: the alerts the fault-free run
// did not show, those that say something went wrong (`told`) and the others.
struct Told {
    std::vector<std::string> told, saidOtherwise;
};
Told toldOfTheFault(const std::vector<std::string>& seen, const std::vector<std::string>& faultFree) {
    Told out;
    for (auto& a : newAlerts(seen, faultFree)) (saysSomethingWentWrong(a) ? out.told : out.saidOtherwise).push_back(a);
    return out;
}

std::string shown(const Record* r) { return r ? r->value : "nothing"; }

// The checks of the file's header, record by record: a store's key or row
// and a file by its value. What fails them, one line each.
std::vector<std::string> notKeptNorTold(const Records& before, const Records& faultFree, const Records& after,
                                        const Told& said) {
    const std::vector<std::string>& told = said.told;
    const std::string notTold =
        said.saidOtherwise.empty()
            ? "the user was not told"
            : "the user was not told (only " + ::testing::PrintToString(said.saidOtherwise) +
                  ", which says nothing went wrong)";
    std::vector<std::string> failures;
    std::set<std::string> keys;
    for (const auto* records : {&before, &faultFree, &after})
        for (const auto& [k, r] : *records) keys.insert(k);
    auto find = [](const Records& rs, const std::string& k) -> const Record* {
        auto it = rs.find(k);
        return it == rs.end() ? nullptr : &it->second;
    };
    const std::string toldText = told.empty() ? notTold : "the user was told " + ::testing::PrintToString(told);
    const auto needsTelling = [&](const std::string& k, const std::string& what) {
        if (told.empty()) failures.push_back(k + ": " + what + ", and " + notTold);
    };
    for (const auto& k : keys) {
        const Record *b = find(before, k), *t = find(faultFree, k), *f = find(after, k);
        if (shown(f) == shown(t)) continue;
        const Record& any = *(b ? b : t ? t : f);
        if (any.file && any.scratch) {
            // The system's scratch folder: what is left there (or not) is not
            // the user's, unless it is what was made and not kept (below).
            if (!f) continue;
        }
        if (any.file && !f && t) {
            // A copy fewer: what it holds is kept at its place under a name
            // it has without the fault too (a second copy of an album's movie).
            const bool keptAsWell = std::any_of(after.begin(), after.end(), [&](const auto& other) {
                return other.second.file && other.second.place == t->place && other.second.value == t->value &&
                       shown(find(faultFree, other.first)) == t->value;
            });
            if (keptAsWell) continue;
        }
        if (any.file && f) {
            // What is this file? What was made, left in another place than the
            // app keeps it, fails whether or not the user was told; kept
            // where the app keeps it under another name, it needs telling.
            const auto madeAs = std::find_if(faultFree.begin(), faultFree.end(), [&](const auto& other) {
                return other.second.file && !other.second.scratch && other.second.value == f->value &&
                       other.first != k && shown(find(after, other.first)) != other.second.value;
            });
            if (madeAs != faultFree.end() && madeAs->second.place != f->place) {
                failures.push_back(k + ": what was made is left here, not where the app keeps it (" + madeAs->first +
                                   " without the fault; " + toldText + ")");
                continue;
            }
            if (madeAs != faultFree.end()) {
                needsTelling(k, "holds what the fault-free run keeps as " + madeAs->first);
                continue;
            }
            if (f->scratch) continue;
            if (!f->whole) {
                failures.push_back(k + " is kept, empty or without sound or picture: something listed that is not "
                                       "there (" + toldText + ")");
                continue;
            }
        }
        if (shown(f) == shown(b)) {
            needsTelling(k, "without the fault " + shown(t) + ", with it as before (" + shown(b) + ")");
        } else if (!f) {
            failures.push_back(k + " is lost: it was " + shown(b) + " before, and the fault-free run keeps " +
                               shown(t));
        } else {
            // Once told, the user goes on in another world than the
            // fault-free run's (a bookmark made in a book that could not be
            // unpacked): the store holds what the app wrote for it.
            needsTelling(k, "holds " + shown(f) + ", neither what it held before (" + shown(b) +
                                ") nor what the fault-free run leaves (" + shown(t) + ")");
        }
    }
    return failures;
}

void expectKeptOrTold(const Records& before, const Records& faultFree, const Records& after, const Told& told) {
    for (const auto& failure : notKeptNorTold(before, faultFree, after, told)) ADD_FAILURE() << failure;
}

// The files the app made from a step on that it holds once launched again
// (`after`), besides what was there before the step (`before`) and what the
// fault-free run keeps as it is (`faultFree`; none for the fault-free run
// itself): what the app shows the user as kept, the user's from then on (a
// take cut short by the fault, or by the app's end, kept whole and
// recovered). Not what is in tmp/, nor a file that arrived from outside
// (`arrivals`: a download, which the journey brings again).
Records keptBesides(const Records& before, const Records& faultFree, const Records& after,
                    const std::set<std::string>& arrivals) {
    Records out;
    for (const auto& [k, r] : after) {
        const auto free = faultFree.find(k);
        if (r.file && !r.scratch && !before.contains(k) && !arrivals.contains(k) &&
            (free == faultFree.end() || free->second.value != r.value))
            out.emplace(k, r);
    }
    return out;
}

// What of `kept` is gone from `now`, once the user made the journey again,
// which makes `made` (what it keeps without a fault, from the same step on),
// one line each. A file is known by its place and content, under whatever
// name: the journey made again on the virtual clock makes the same content
// (the same tone for the same seconds), so its place must hold each content
// as many times as what was kept and what the journey makes hold it. A take
// written in the file of the one kept, or renamed over it, leaves one.
std::vector<std::string> lostByTryingAgain(const Records& kept, const Records& made, const Records& now) {
    const auto holding = [](const Records& records, const Record& like) {
        return std::count_if(records.begin(), records.end(), [&](const auto& r) {
            return r.second.file && r.second.place == like.place && r.second.value == like.value;
        });
    };
    std::vector<std::string> failures;
    for (const auto& [k, r] : kept) {
        const auto wanted = holding(kept, r) + holding(made, r), held = holding(now, r);
        if (held >= wanted) continue;
        const auto there = now.find(k);
        const bool changed = there != now.end() && there->second.value != r.value;
        failures.push_back(k + " (" + r.value + "), kept when the app was launched again, is lost once the user makes "
                           "the journey again: its place keeps that in " + std::to_string(held) + " of " +
                           std::to_string(wanted) + " files (what was kept, and what the journey makes)" +
                           (changed ? "; it holds " + there->second.value + " now" : std::string()));
    }
    return failures;
}

// ---- what the user would miss: the comparison itself --------------------------------------

TEST(TheStoredRecords, AreWrittenTheSameInEveryRun) {
    const fs::path home = "/tmp/home-a1", bundle = "/tmp/bundle-b2/App.bundle";
    const std::pair<const char*, const char*> cases[] = {
        {"http://127.0.0.1:41234/feed.xml", "http://127.0.0.1:<port>/feed.xml"},
        {"url=http%3A%2F%2F127.0.0.1%3A5000%2Fx", "url=http%3A%2F%2F127.0.0.1%3A<port>%2Fx"},
        {"localhost:8080 and [::1]:9", "localhost:<port> and [::1]:<port>"},
        {"/tmp/home-a1/Documents/a.caf in /tmp/bundle-b2/App.bundle/www", "<home>/Documents/a.caf in <bundle>/www"},
        {"http://shop.example:8080/ and 127.0.0.10:80", "http://shop.example:8080/ and 127.0.0.10:80"},
    };
    for (const auto& [text, same] : cases) EXPECT_EQ(sameInEveryRun(text, home, bundle), same) << text;
    const std::string id = "6D1A3F0C-2B4E-4F7A-9C1D-0E5B8A7C3D21";
    EXPECT_TRUE(onlyTheDevicesOwn(nlohmann::json{{"incoding", id}}, id));
    EXPECT_FALSE(onlyTheDevicesOwn(nlohmann::json{{"incoding", id}, {"password", "x"}}, id));
    EXPECT_FALSE(onlyTheDevicesOwn(nlohmann::json::object(), id));
    EXPECT_FALSE(onlyTheDevicesOwn(nlohmann::json(id + "x"), id));
}

TEST(TheStoredRecords, TellTheUserOnlyWithAnAlertThatSaysSomethingWentWrong) {
    for (const char* alert : {"\"Save Image\" | \"Image could not be saved\" | [\"OK\"]",
                              "\"Cannot Record Video\" | \"There is not enough available storage.\" | [\"OK\"]",
                              "\"Recording stopped\" | \"There is no room left on the device.\" | [\"OK\"]",
                              "\"Error\" | \"Root File not Valid\" | [\"OK\"]"})
        EXPECT_TRUE(saysSomethingWentWrong(alert)) << alert;
    for (const char* alert : {"\"Bookmark already exist\" | \"\" | [\"OK\"]", "\"Saved successfully\" | \"\" | [\"OK\"]",
                              "\"Bookmark saved\" | \"\" | [\"OK\"]"})
        EXPECT_FALSE(saysSomethingWentWrong(alert)) << alert;
}

Record fileHolding(std::string content, std::string place, bool whole = true) {
    Record r;
    r.file = true;
    r.value = std::move(content);
    r.scratch = place.starts_with("tmp/");
    r.place = std::move(place);
    r.whole = whole;
    return r;
}

struct RecordsCase {
    const char* what;
    Records before, faultFree, after;
    const char* alert;    // the alert only the run with the fault showed; "" for none
    const char* failure;  // what the first failure says; "" for none
};

void PrintTo(const RecordsCase& c, std::ostream* out) { *out << c.what; }

class StoredAfterAFault : public ::testing::TestWithParam<RecordsCase> {};

TEST_P(StoredAfterAFault, PassWhenTheUserMissesNothingOrWasTold) {
    const auto& c = GetParam();
    std::vector<std::string> shown;
    if (*c.alert) shown.push_back(c.alert);
    const auto failures = notKeptNorTold(c.before, c.faultFree, c.after, toldOfTheFault(shown, {}));
    if (std::string(c.failure).empty()) {
        EXPECT_EQ(failures, std::vector<std::string>{});
        return;
    }
    ASSERT_FALSE(failures.empty());
    EXPECT_NE(failures.front().find(c.failure), std::string::npos) << failures.front();
}

const char* const kTold = "\"Save Image\" | \"Image could not be saved\" | [\"OK\"]";
const std::string kTake = "Documents/Recordings/*.caf", kFilm = "Documents/MyFolder/*.mov",
                  kAlbum = "Media/DCIM/100MEDIA/*.mov";

INSTANTIATE_TEST_SUITE_P(
    Table, StoredAfterAFault,
    ::testing::Values(
        RecordsCase{"the same contents under the same names", {},
                    {{"Documents/Recordings/beach.caf", fileHolding("x", kTake)}},
                    {{"Documents/Recordings/beach.caf", fileHolding("x", kTake)}}, "", ""},
        RecordsCase{"kept under another name than the user chose, untold", {},
                    {{"Documents/Recordings/beach.caf", fileHolding("x", kTake)}},
                    {{"Documents/Recordings/2026.caf", fileHolding("x", kTake)}}, "",
                    "holds what the fault-free run keeps as Documents/Recordings/beach.caf, and the user was not told"},
        RecordsCase{"kept under another name, told", {}, {{"Documents/Recordings/beach.caf", fileHolding("x", kTake)}},
                    {{"Documents/Recordings/2026.caf", fileHolding("x", kTake)}}, kTold, ""},
        RecordsCase{"left in tmp/, told", {}, {{"Documents/MyFolder/beach.mov", fileHolding("x", kFilm)}},
                    {{"tmp/capture.mov", fileHolding("x", "tmp/*.mov")}}, kTold,
                    "tmp/capture.mov: what was made is left here, not where the app keeps it"},
        RecordsCase{"a copy fewer in the album", {},
                    {{"Media/DCIM/100MEDIA/IMG_0001.MOV", fileHolding("x", kAlbum)},
                     {"Media/DCIM/100MEDIA/IMG_0002.MOV", fileHolding("x", kAlbum)}},
                    {{"Media/DCIM/100MEDIA/IMG_0001.MOV", fileHolding("x", kAlbum)}}, "", ""},
        RecordsCase{"a file made and not kept, untold", {}, {{"Documents/Recordings/beach.caf", fileHolding("x", kTake)}},
                    {}, "", "with it as before (nothing), and the user was not told"},
        RecordsCase{"a key lost that existed before", {{"Library/Preferences/a.json: volume", keyed("3")}},
                    {{"Library/Preferences/a.json: volume", keyed("3")}}, {}, kTold,
                    "Library/Preferences/a.json: volume is lost"},
        RecordsCase{"a key as before, told", {{"Library/Preferences/a.json: volume", keyed("3")}},
                    {{"Library/Preferences/a.json: volume", keyed("4")}},
                    {{"Library/Preferences/a.json: volume", keyed("3")}}, kTold, ""},
        RecordsCase{"an empty take kept, told", {}, {},
                    {{"Documents/Recordings/beach.caf", fileHolding("e", kTake, false)}}, kTold,
                    "is kept, empty or without sound or picture"},
        RecordsCase{"what is left in tmp/ that nothing keeps", {}, {}, {{"tmp/part", fileHolding("p", "tmp/*")}},
                    "", ""},
        RecordsCase{"a bookmark not stored, and the alert says it exists",
                    {}, {{"Documents/Epub.db: EpubDetail row | 3 | ch1", keyed("1")}}, {},
                    "\"Bookmark already exist\" | \"\" | [\"OK\"]", "which says nothing went wrong)"}));

// A take cut short and recovered is kept besides; trying again may keep it
// under another name, never take its name or its file.
TEST(TheStoredRecords, WhatWasKeptBesidesStaysWhenTheUserTriesAgain) {
    const std::string old = "Documents/Recordings/old.CAF", cut = "Documents/Recordings/take_temp.CAF",
                      take = "Documents/Recordings/take.CAF", second = "Documents/Recordings/take 2.CAF",
                      download = "Documents/Downloads/book.epub";
    const Records before = {{old, fileHolding("o", kTake)}, {"Library/Preferences/a.json: volume", keyed("2")}};
    const Records faultFree = {{take, fileHolding("t", kTake)}, {"Documents/MyFolder/a.mov", fileHolding("f", kFilm)}};
    const Records after = {{old, fileHolding("o2", kTake)},
                           {cut, fileHolding("c", kTake)},
                           {"Documents/MyFolder/a.mov", fileHolding("f", kFilm)},
                           {download, fileHolding("b", "Documents/Downloads/*.epub")},
                           {"tmp/capture-1.mov", fileHolding("m", "tmp/*.mov")},
                           {"Library/Preferences/a.json: volume", keyed("3")}};
    const Records kept = keptBesides(before, faultFree, after, {download});
    ASSERT_EQ(kept.size(), 1u) << "a file there before, kept as without the fault, in tmp/ or arrived, and a "
                                  "store's key, are not";
    EXPECT_EQ(kept.begin()->first, cut);
    EXPECT_EQ(keptBesides(before, {}, after, {download}).size(), 2u) << "the fault-free run's own";
    struct Again {
        const char* what;
        Records made;  // what the journey makes
        Records now;
        const char* failure;  // "" for none
    };
    const Records makesATake = {{take, fileHolding("t", kTake)}}, makesTheSame = {{take, fileHolding("c", kTake)}};
    const Again cases[] = {
        {"kept, the new take beside it", makesATake,
         {{cut, fileHolding("c", kTake)}, {second, fileHolding("t", kTake)}}, ""},
        {"kept under another name", makesATake,
         {{take, fileHolding("c", kTake)}, {second, fileHolding("t", kTake)}}, ""},
        {"kept, and the same made again beside it", makesTheSame,
         {{cut, fileHolding("c", kTake)}, {"Documents/Recordings/take 2_temp.CAF", fileHolding("c", kTake)}}, ""},
        {"the new take renamed over it", makesATake, {{take, fileHolding("t", kTake)}},
         "take_temp.CAF (c), kept when the app was launched again, is lost once the user makes the journey again: "
         "its place keeps that in 0 of 1 files"},
        {"the new take written in its file", makesATake, {{cut, fileHolding("t", kTake)}}, "; it holds t now"},
        {"the same made again in its file", makesTheSame, {{cut, fileHolding("c", kTake)}},
         "its place keeps that in 1 of 2 files"},
        {"left in another place only", {}, {{"tmp/take.CAF", fileHolding("c", "tmp/*.caf")}}, "is lost"},
    };
    for (const auto& c : cases) {
        const auto lost = lostByTryingAgain(kept, c.made, c.now);
        if (!*c.failure) {
            EXPECT_EQ(lost, std::vector<std::string>{}) << c.what;
            continue;
        }
        ASSERT_EQ(lost.size(), 1u) << c.what;
        EXPECT_NE(lost.front().find(c.failure), std::string::npos) << c.what << ": " << lost.front();
    }
}

// ---- what the seam saw ---------------------------------------------------------------

// The files the seam noted being written (by path under the home), and those
// that arrived from outside the app, since noting started.
struct SeamNotes {
    std::set<std::string> files;
    std::set<std::string> arrivals;

    // What was written since the last take: the places, each with its bytes.
    std::map<std::string, platform::PlaceWrites> take() {
        auto places = platform::WrittenPlaces::take();
        for (const auto& [place, w] : places) files.insert(w.files.begin(), w.files.end());
        const auto arrived = platform::WrittenPlaces::arrivals();
        arrivals.insert(arrived.begin(), arrived.end());
        return places;
    }
    bool noted(const std::string& file) const { return files.contains(file) || arrivals.contains(file); }
};

// The places written since noting started, and the files that arrived from
// outside meanwhile, once noting stops.
struct NotedWrites {
    std::set<std::string> places;
    std::set<std::string> arrivals;
};

NotedWrites stopNoting() {
    NotedWrites out;
    for (const auto& [place, w] : platform::WrittenPlaces::take()) out.places.insert(place);
    out.arrivals = platform::WrittenPlaces::arrivals();
    platform::WrittenPlaces::stop();
    return out;
}

// A file as a look at it tells it apart from itself changed.
struct FileStamp {
    std::uintmax_t size = 0;
    std::int64_t modified = 0;  // nanoseconds
    ino_t inode = 0;
    bool operator==(const FileStamp&) const = default;
};

// Every file of `home` (the caches and tmp/ too), by its path under the home.
std::map<std::string, FileStamp> filesOf(const fs::path& home) {
    std::map<std::string, FileStamp> out;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(home, ec), end; !ec && it != end; it.increment(ec)) {
        struct stat st {};
        if (!it->is_regular_file(ec) || ::lstat(it->path().c_str(), &st) != 0) continue;
        out[fs::relative(it->path(), home).generic_string()] = {
            static_cast<std::uintmax_t>(st.st_size), st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec,
            st.st_ino};
    }
    return out;
}

// The files of `now` made or changed since `then` that the seam did not note:
// written around it.
std::vector<std::string> writtenAroundTheSeam(const std::map<std::string, FileStamp>& then,
                                              const std::map<std::string, FileStamp>& now, const SeamNotes& notes) {
    std::vector<std::string> out;
    for (const auto& [file, stamp] : now) {
        const auto was = then.find(file);
        if ((was == then.end() || !(was->second == stamp)) && !notes.noted(file)) out.push_back(file);
    }
    return out;
}

void expectNothingWrittenAroundTheSeam(const std::vector<std::string>& files, const std::string& journey) {
    for (const auto& file : files)
        ADD_FAILURE() << journey << " leaves " << file
                      << " in the home, which the write seam (platform/core/FileWrites) never saw written: a store "
                         "written around it, which no storage fault reaches";
}

// ---- a run of an example in this process ----------------------------------------------

struct ExampleRun : HostScenario {
    // `beforeLaunch` runs once the app's world is there, before it launches.
    ExampleRun(const Example& e, const std::function<void(ExampleRun&)>& beforeLaunch) : example(e), app(optionsOf(e)) {
        host::setRunLoopLimits(app.env().runLoop());
        beforeLaunch(*this);
        app.launch();
    }
    static TestAppOptions optionsOf(const Example& e) {
        TestAppOptions o;
        o.sampleBundleFolder = e.bundle;
        o.settings = {{"recorder.freeSpaceReserveBytes", "0"}};
        o.launch = false;
        return o;
    }
    bool line(const std::string& text) { return run(text); }
    // The example's lines, the user making its journey; `beforeLine` (when
    // given) runs before each, with its index.
    void makeTheJourney(const std::function<void(std::size_t)>& beforeLine = {}) {
        for (std::size_t i = 0; i < example.lines.size(); ++i) {
            if (beforeLine) beforeLine(i);
            line(example.lines[i]);
        }
    }

    // The user leaves the app, the system ends it and the user launches it
    // again. The alerts the app showed are kept.
    void leaveAndLaunchAgain() {
        run("background");
        keepAlerts();
        app.relaunch();
        host::setRunLoopLimits(app.env().runLoop());
    }
    // The same, and the user waits for its start (its configuration copied at
    // 8 s and read at 20 s).
    void endAndLaunchAgain() {
        leaveAndLaunchAgain();
        run("wait 30");
        keepAlerts();
    }
    void keepAlerts() {
        for (auto& a : app.events("alert")) alerts.push_back(std::move(a));
        app.clearEvents();
    }
    // The user, having seen what the app keeps, leaves it and launches it
    // again, makes the journey once more and leaves; the system ends the app
    // and the user launches it again. Each launch starts the virtual clock at
    // the same moment, so the journey meets the device's clock as it did the
    // first time: a take started again has the time of the one before.
    void makeTheJourneyAgain() {
        leaveAndLaunchAgain();
        makeTheJourney();
        endAndLaunchAgain();
    }
    // What the home stores now.
    Records stored() { return storedIn(app.home(), app.env().bundle().root()); }

    const Example& example;
    InSourceRoot root;
    TestApp app;
    std::vector<std::string> alerts;
};

// ---- a store's fallback failing too -----------------------------------------------------

// How many times a case runs again with the fault on the places the app
// turned to as well.
constexpr int kFallbacksFollowed = 3;

// The places a run with a fault on `failing` wrote (`written`) that the
// fault-free run does not write (`faultFree`): where the app turned when its
// place failed (Library/VideosToStore/*.mov, where a film waits when
// Documents/MyFolder cannot be written). Not a place in tmp/: the system's
// scratch, where what is being made lies (the camera's capture), is the last
// place the app can turn to; with it failing as well nothing made could be
// kept anywhere. What the app leaves there the check finds (what was made,
// left in tmp/, fails unless the next launch keeps it where the app keeps it).
std::set<std::string> fallbacksOf(const std::set<std::string>& written, const std::set<std::string>& faultFree,
                                  const std::set<std::string>& failing) {
    std::set<std::string> out;
    for (const auto& place : written)
        if (!faultFree.contains(place) && !failing.contains(place) && !place.starts_with("tmp/")) out.insert(place);
    return out;
}

// Runs a case (`runCase`, with the fault on the places it is given; the
// places it wrote) with the fault on `place`, then again with the fault on
// the places the app fell back on as well, while it turns to new ones.
void withItsFallbacksFailing(const std::string& place, const std::set<std::string>& faultFree,
                             const std::function<std::set<std::string>(const std::set<std::string>&)>& runCase) {
    std::set<std::string> failing = {place};
    for (int round = 0;; ++round) {
        std::string also;
        for (const auto& p : failing)
            if (p != place) also += (also.empty() ? "" : ", ") + p;
        std::optional<::testing::ScopedTrace> trace;
        if (!also.empty())
            trace.emplace(__FILE__, __LINE__, "the fault holding for " + also + " too, where the app turned");
        const auto fallbacks = fallbacksOf(runCase(failing), faultFree, failing);
        if (fallbacks.empty() || round == kFallbacksFollowed) return;
        failing.insert(fallbacks.begin(), fallbacks.end());
    }
}

// ---- the dry run of an example: the places it writes -----------------------------------

struct Subject {
    std::string place;
    int line = -1;  // the first step that writes it; -1: the launch
    std::map<int, std::uint64_t> bytes;  // by step
    std::uint64_t bytesFrom(int from) const {
        std::uint64_t n = 0;
        for (const auto& [l, b] : bytes)
            if (l >= from) n += b;
        return n;
    }
};

struct DryRun {
    std::vector<Subject> subjects;  // by place
    std::set<std::string> places;   // every place written, the launch after the end's too
    Records stored;                 // once the app was ended and launched again
    std::vector<std::string> alerts;
    std::vector<std::string> aroundTheSeam;  // files the app left that the seam did not see written
};

const DryRun& dryRunOf(const Example& e) {
    static std::map<std::string, DryRun> runs;
    if (auto it = runs.find(e.name); it != runs.end()) return it->second;
    FaultsGoAtTheEnd cleanUp;
    DryRun dry;
    SeamNotes notes;
    std::map<std::string, Subject> subjects;
    auto note = [&](int line) {
        for (const auto& [place, w] : notes.take()) {
            auto [s, made] = subjects.try_emplace(place, Subject{place, line, {}});
            s->second.bytes[line] += w.bytes;
        }
    };
    ExampleRun run(e, [](ExampleRun&) { platform::WrittenPlaces::start(); });
    note(-1);
    for (std::size_t i = 0; i < e.lines.size(); ++i) {
        run.line(e.lines[i]);
        note(static_cast<int>(i));
    }
    // What the app writes as it ends and starts again is seen too, though no subject.
    run.endAndLaunchAgain();
    for (const auto& [place, w] : notes.take()) dry.places.insert(place);
    platform::WrittenPlaces::stop();
    dry.aroundTheSeam = writtenAroundTheSeam({}, filesOf(run.app.home()), notes);
    dry.stored = run.stored();
    dry.alerts = run.alerts;
    for (auto& [place, s] : subjects) {
        dry.places.insert(place);
        dry.subjects.push_back(std::move(s));
    }
    return runs[e.name] = std::move(dry);
}

// ---- a case of an example ----------------------------------------------------------------

std::string caseName(const Example& e, const Subject& s, StorageFault fault) {
    std::string at = s.line < 0 ? "the launch" : "line '" + e.lines[static_cast<std::size_t>(s.line)] + "'";
    return e.name + ": " + s.place + ", first written by " + at + "; " + platform::describe(fault);
}

// A case of the example: the fault on the places `failing` (the subject's,
// and those it fell back on), from the subject's step on. The places the run
// wrote meanwhile.
std::set<std::string> checkCase(const Example& e, const DryRun& dry, const Subject& s, StorageFault fault,
                                const std::set<std::string>& failing) {
    FaultsGoAtTheEnd cleanUp;
    // A folder that cannot be made cannot be from the start; the others come
    // with the store's first write.
    const int from = fault == StorageFault::FolderCannotBeMade ? -1 : s.line;
    const std::uint64_t room = std::max<std::uint64_t>(1, s.bytesFrom(from) / 2);
    Records before;
    auto breakStorage = [&](ExampleRun& run) {
        before = run.stored();
        platform::WrittenPlaces::start();
        StorageFaults::set(fault, failing, room);
    };
    ExampleRun run(e, [&](ExampleRun& r) {
        if (from < 0) breakStorage(r);
    });
    run.makeTheJourney([&](std::size_t i) {
        if (static_cast<int>(i) == from) breakStorage(run);
    });
    const auto [written, arrivals] = stopNoting();
    StorageFaults::clear();
    run.endAndLaunchAgain();
    const Records after = run.stored();
    expectKeptOrTold(before, dry.stored, after, toldOfTheFault(run.alerts, dry.alerts));
    if (const Records kept = keptBesides(before, dry.stored, after, arrivals); !kept.empty()) {
        run.makeTheJourneyAgain();
        const Records made = keptBesides(before, {}, dry.stored, arrivals);
        for (const auto& failure : lostByTryingAgain(kept, made, run.stored())) ADD_FAILURE() << failure;
    }
    return written;
}

// A case of the example, and again with the places the app fell back on failing too.
void checkCase(const Example& e, const Subject& s, StorageFault fault) {
    const DryRun& dry = dryRunOf(e);
    withItsFallbacksFailing(s.place, dry.places,
                            [&](const std::set<std::string>& failing) { return checkCase(e, dry, s, fault, failing); });
}

// The subjects of an example: the places it writes, those of the launch only
// in the first example of its bundle.
std::vector<const Subject*> subjectsOf(const Example& e, const DryRun& dry) {
    std::vector<const Subject*> out;
    for (const auto& s : dry.subjects)
        if (s.line >= 0 || firstOfItsBundle(e)) out.push_back(&s);
    return out;
}

// ---- the walk: the places each move writes -------------------------------------------------

// A journey of the walk whose last move wrote to the home.
struct WalkWrites {
    walk::Journey journey;
    std::map<std::string, platform::PlaceWrites> places;  // through the seam
    std::vector<std::string> aroundTheSeam;               // files made or changed that the seam did not see written
};

// The walk of every entry, each move watched: the places it writes, and the
// files it makes or changes. In `make test` one move past each screen an
// entry brings up, as the cover test's sample walks; with
// TOVIMAR_EVERY_STORAGE_FAULT=1 the whole walk.
const std::vector<WalkWrites>& walkWrites() {
    static const std::vector<WalkWrites> all = [] {
        std::vector<WalkWrites> out;
        FaultsGoAtTheEnd cleanUp;
        std::map<std::string, FileStamp> before;
        walk::MoveWatch watch;
        watch.before = [&](Covered& c) {
            before = filesOf(c.app.home());
            platform::WrittenPlaces::start();
        };
        watch.after = [&](Covered& c, const walk::Journey& journey) {
            SeamNotes notes;
            WalkWrites w{journey, notes.take(), writtenAroundTheSeam(before, filesOf(c.app.home()), notes)};
            platform::WrittenPlaces::stop();
            if (!w.places.empty() || !w.aroundTheSeam.empty()) out.push_back(std::move(w));
        };
        walk::WalkLimits limits;
        if (!everyCase()) limits.depth = 1;
        for (const auto& entry : walk::entries())
            for (const auto& start : walk::startsOf(entry)) walk::walkFrom(start, limits, &watch);
        return out;
    }();
    return all;
}

// A place the walk writes, at the first move of a journey that writes it.
struct WalkSubject {
    const WalkWrites* writes;
    std::string place;
};

// Each place the walks write, at its journey with the fewest moves (the first
// found among equals), over the journeys that `keep` takes.
std::vector<WalkSubject> walkSubjects(const std::function<bool(const WalkWrites&)>& keep) {
    std::map<std::string, const WalkWrites*> first;
    for (const auto& w : walkWrites()) {
        if (!keep(w)) continue;
        for (const auto& [place, written] : w.places) {
            auto [it, made] = first.try_emplace(place, &w);
            if (!made && w.journey.moves.size() < it->second->journey.moves.size()) it->second = &w;
        }
    }
    std::vector<WalkSubject> out;
    for (const auto& [place, w] : first) out.push_back({w, place});
    return out;
}

// A run of a walk's journey: its moves, the last one and the minutes after it
// as the walk's dry run lets the app run on; then the user leaves, the system
// ends the app and the user launches it again.
struct WalkRun {
    Records before;                 // just before the last move
    std::set<std::string> written;  // the places written from the last move on, until the app was ended
    std::set<std::string> arrivals;  // the files that arrived from outside meanwhile
    Records stored;                  // once the app was launched again
    std::vector<std::string> alerts;
    Records kept;   // what the journey made that is kept then, besides what the fault-free run keeps (keptBesides)
    Records made;   // what the journey makes from the last move on without a fault
    Records again;  // what is stored once the user made the journey again, when something was kept
};

// A fault on some places, with the room it leaves.
struct Fault {
    StorageFault kind;
    std::set<std::string> places;
    std::uint64_t room = 0;
};

// The journey's moves on the app `c` just started (its splash gone, its
// configuration copied), in the world the walk makes; `fault` (when given)
// holds from the last move on, whose writes are noted in `out`.
void makeTheJourney(Covered& c, const walk::Journey& journey, const std::optional<Fault>& fault, WalkRun& out) {
    walk::prepareWorld(c);
    std::string failed;
    EXPECT_TRUE(walk::replay(c, journey, journey.moves.size() - 1, &failed)) << failed << " could not be made";
    out.before = storedIn(c.app.home(), c.app.env().bundle().root());
    platform::WrittenPlaces::start();
    if (fault) StorageFaults::set(fault->kind, fault->places, fault->room);
    auto& loop = c.app.env().runLoop();
    const double start = loop.now();
    EXPECT_TRUE(walk::perform(c, journey.moves.back())) << journey.moves.back().label << " could not be made";
    walk::settle(c);
    walk::runOnAfterAMove(c, start);
    walk::settle(c);
    auto noted = stopNoting();
    out.written = std::move(noted.places);
    out.arrivals = std::move(noted.arrivals);
    StorageFaults::clear();
}

// The run of `journey` with `fault` (`faultFree` its fault-free run), or
// without one. When the app launched again keeps a file the journey made
// besides what the fault-free run keeps (keptBesides), the user leaves it,
// launches it again (the virtual clock starting at the same moment as
// before) and makes the journey once more, without the fault; the system ends
// the app and the user launches it again.
WalkRun runJourney(const walk::Journey& journey, const std::optional<Fault>& fault,
                   const WalkRun* faultFree = nullptr) {
    FaultsGoAtTheEnd cleanUp;
    WalkRun out;
    Covered c;
    const auto stored = [&] { return storedIn(c.app.home(), c.app.env().bundle().root()); };
    const auto keepAlerts = [&] {
        for (auto& a : c.app.events("alert")) out.alerts.push_back(std::move(a));
        c.app.clearEvents();
    };
    const auto endAndLaunchAgain = [&] {
        c.run("background");
        keepAlerts();
        c.app.relaunch();
        walk::worldOfTheProcess(c);
        c.run("wait 30");
        keepAlerts();
    };
    makeTheJourney(c, journey, fault, out);
    endAndLaunchAgain();
    out.stored = stored();
    out.kept = keptBesides(out.before, faultFree ? faultFree->stored : Records{}, out.stored, out.arrivals);
    out.made = keptBesides(out.before, {}, faultFree ? faultFree->stored : out.stored, out.arrivals);
    if (out.kept.empty()) return out;
    const std::size_t told = out.alerts.size();  // the run's own alerts, none of the journey made again
    c.run("background");
    c.app.relaunch();
    c.start();
    WalkRun again;
    makeTheJourney(c, journey, std::nullopt, again);
    endAndLaunchAgain();
    out.again = stored();
    out.alerts.resize(told);
    return out;
}

// What the user lost by making the journey of `run` again.
void expectKeptWhenMadeAgain(const WalkRun& run) {
    for (const auto& failure : lostByTryingAgain(run.kept, run.made, run.again)) ADD_FAILURE() << failure;
}

// The fault-free run of `journey`; what it kept (a take the app's end cut
// short) must stay when the user makes the journey again, as after a fault.
const WalkRun& faultFreeRunOf(const walk::Journey& journey) {
    static std::map<std::string, WalkRun> runs;
    auto it = runs.find(journey.text());
    if (it == runs.end()) {
        it = runs.emplace(journey.text(), runJourney(journey, std::nullopt)).first;
        SCOPED_TRACE("the walk: " + journey.text() + ", without a fault");
        expectKeptWhenMadeAgain(it->second);
    }
    return it->second;
}

// The journeys of `subjects` without a fault first, each checked as it runs.
void runWithoutAFault(const std::vector<WalkSubject>& subjects) {
    for (const auto& s : subjects) faultFreeRunOf(s.writes->journey);
}

std::string caseName(const WalkSubject& s, StorageFault fault) {
    return "the walk: " + s.writes->journey.text() + ": " + s.place + ", written by its last move; " +
           platform::describe(fault);
}

void checkCase(const WalkSubject& s, StorageFault fault) {
    const WalkRun& faultFree = faultFreeRunOf(s.writes->journey);
    const std::uint64_t room = std::max<std::uint64_t>(1, s.writes->places.at(s.place).bytes / 2);
    withItsFallbacksFailing(s.place, faultFree.written, [&](const std::set<std::string>& failing) {
        const WalkRun run = runJourney(s.writes->journey, Fault{fault, failing, room}, &faultFree);
        expectKeptOrTold(run.before, faultFree.stored, run.stored, toldOfTheFault(run.alerts, faultFree.alerts));
        expectKeptWhenMadeAgain(run);
        return run.written;
    });
}

// ---- the sample ------------------------------------------------------------------------------

// Whether `fault` reaches the bytes of a file that is already there: the
// folder faults leave a file written in place (truncated, then written) as it
// was written.
bool reachesAFilesBytes(StorageFault fault) {
    return fault != StorageFault::ReadOnlyFolder && fault != StorageFault::FolderCannotBeMade;
}

// The faults the `index`th place meets in the sample: kFaultsInTheSample taken
// in turn, and a write that fails besides where those are only folder faults,
// so that a store that empties its file before writing it meets a fault that
// shows it, whichever turn its place has.
std::vector<StorageFault> sampleFaults(std::size_t index) {
    std::vector<StorageFault> out;
    for (std::size_t k = 0; k < kFaultsInTheSample; ++k) out.push_back(kFaults[(index + k) % std::size(kFaults)]);
    if (std::ranges::none_of(out, reachesAFilesBytes)) out.push_back(StorageFault::WriteFails);
    return out;
}

// Each place the examples write, at the first step of the example that writes
// it with the fewest lines (the first in name order among equals), under the
// sample's faults. Every example's dry run sees nothing written around the seam.
TEST(TheExamplesStores, EachPlaceUnderAFaultKeepsWhatTheUserMadeOrTellsThem) {
    struct Choice {
        const Example* example;
        const Subject* subject;
    };
    std::map<std::string, Choice> places;
    for (const auto& e : examples()) {
        const DryRun& dry = dryRunOf(e);
        expectNothingWrittenAroundTheSeam(dry.aroundTheSeam, "the example " + e.name);
        for (const Subject* s : subjectsOf(e, dry)) {
            auto [it, made] = places.try_emplace(s->place, Choice{&e, s});
            if (!made && e.lines.size() < it->second.example->lines.size()) it->second = {&e, s};
        }
    }
    ASSERT_FALSE(places.empty()) << "the examples write nothing";
    std::set<std::string> withACase;
    std::size_t index = 0;
    for (const auto& [place, choice] : places) {
        for (StorageFault fault : sampleFaults(index)) {
            SCOPED_TRACE(caseName(*choice.example, *choice.subject, fault));
            checkCase(*choice.example, *choice.subject, fault);
            withACase.insert(place);
        }
        ++index;
    }
    for (const auto& [place, choice] : places)
        EXPECT_TRUE(withACase.contains(place)) << place << " is written by " << choice.example->name
                                               << ", and the sample has no case of it";
}

// Each place the walk writes, at the journey with the fewest moves that
// writes it, under the sample's faults. No move of the walk writes around the seam.
TEST(TheWalksStores, EachPlaceUnderAFaultKeepsWhatTheUserMadeOrTellsThem) {
    for (const auto& w : walkWrites()) expectNothingWrittenAroundTheSeam(w.aroundTheSeam, "the walk's " + w.journey.text());
    const auto subjects = walkSubjects([](const WalkWrites&) { return true; });
    ASSERT_FALSE(subjects.empty()) << "the walk writes nothing";
    runWithoutAFault(subjects);
    std::set<std::string> withACase;
    for (std::size_t index = 0; index < subjects.size(); ++index)
        for (StorageFault fault : sampleFaults(index)) {
            SCOPED_TRACE(caseName(subjects[index], fault));
            checkCase(subjects[index], fault);
            withACase.insert(subjects[index].place);
        }
    for (const auto& w : walkWrites())
        for (const auto& [place, written] : w.places)
            EXPECT_TRUE(withACase.contains(place))
                << place << " is written by the walk's " << w.journey.text() << ", and the sample has no case of it";
}

// ---- every case -------------------------------------------------------------------------

std::string identifier(std::string text) {
    for (char& ch : text)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return text;
}

class EveryExample : public ::testing::TestWithParam<std::string> {};

TEST_P(EveryExample, KeepsWhatTheUserMadeOrTellsThemUnderEveryStorageFault) {
    const Example* e = exampleNamed(GetParam());
    ASSERT_TRUE(e);
    const DryRun& dry = dryRunOf(*e);
    expectNothingWrittenAroundTheSeam(dry.aroundTheSeam, "the example " + e->name);
    for (const Subject* s : subjectsOf(*e, dry))
        for (StorageFault fault : kFaults) {
            SCOPED_TRACE(caseName(*e, *s, fault));
            checkCase(*e, *s, fault);
        }
}

std::vector<std::string> everyExampleWhenAsked() {
    std::vector<std::string> names;
    if (everyCase())
        for (const auto& e : examples()) names.push_back(e.name);
    return names;
}

INSTANTIATE_TEST_SUITE_P(EveryStore, EveryExample, ::testing::ValuesIn(everyExampleWhenAsked()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return identifier(info.param); });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(EveryExample);

// Every place an entry's whole walk writes, at its journey with the fewest
// moves, under every fault.
class EveryEntry : public ::testing::TestWithParam<walk::Move> {};

TEST_P(EveryEntry, KeepsWhatTheUserMadeOrTellsThemUnderEveryStorageFault) {
    const auto starts = walk::startsOf(GetParam());
    const auto fromHere = [&](const WalkWrites& w) {
        return std::find(starts.begin(), starts.end(), w.journey.moves.front()) != starts.end();
    };
    for (const auto& w : walkWrites())
        if (fromHere(w)) expectNothingWrittenAroundTheSeam(w.aroundTheSeam, "the walk's " + w.journey.text());
    const auto subjects = walkSubjects(fromHere);
    runWithoutAFault(subjects);
    for (const auto& s : subjects)
        for (StorageFault fault : kFaults) {
            SCOPED_TRACE(caseName(s, fault));
            checkCase(s, fault);
        }
}

std::vector<walk::Move> everyEntryWhenAsked() { return everyCase() ? walk::entries() : std::vector<walk::Move>{}; }

INSTANTIATE_TEST_SUITE_P(EveryStore, EveryEntry, ::testing::ValuesIn(everyEntryWhenAsked()), walk::entryTestName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(EveryEntry);

}  // namespace
}  // namespace tovimar::test
