// Every place the app stores something the user made or chose, under every way
// the device's storage fails: no room before the store's first write, room
// running out part way (half of what the store takes), its folder read-only,
// its folder impossible to make (from the launch on), and a write that fails.
// The faults come from the platform's one seam for writes
// (platform/core/FileWrites.h), so they reach every store as a real file
// system would.
//
// The stores come from what the app writes, not from a list of this file: the
// journeys are the example scenarios (examples/*.scenario, each on its bundle:
// NAME-bundle when there is one for its name or a prefix of it, else the
// sample bundle), and a dry run of each notes, line by line, the places it
// writes (platform::WrittenPlaces: a place is a pattern under the home,
// "Documents/Recordings/*.caf"). Each place is a subject at the line that
// first writes it in the example; a place the launch writes, in the first
// example of its bundle. A new store, or a new example, joins without a line
// here.
//
// A case runs the example with the fault on from that line to the example's
// end; then the fault goes, the user leaves the app, the system ends it and
// the user launches it again. What is stored then is compared with what was
// stored before the fault (the same run, just before the line) and with what
// the example stores without the fault (the dry run, ended the same way), as
// records: a key of a JSON store, a row of a SQLite store, or a file of a
// place by its content. Every record must be
// - as the fault-free run leaves it; or
// - as it was before, only where the user was told (an alert the fault-free
//   run does not show): what the fault kept from being made, changed or
//   removed was said;
// - never lost where it existed before and the fault-free run keeps it;
// - never an empty file or media without sound or picture (something listed
//   that is not there), nor what was made left in another place than the app
//   keeps it (a film left in tmp/). A whole file kept besides (a take cut
//   short by the fault), or a store's value that is neither old nor new (what
//   the user did after being told, in a world the fault changed), is right
//   when the user was told; tmp/ is the system's scratch, and a file there only
//   counts when it is something made that was not kept.
//
// The world: the device leaves no reserve to the recorder
// (recorder.freeSpaceReserveBytes 0), so a take's room is what the fault
// leaves; scenarios run from the checkout's root, as `make run` runs them.
//
// `make test` runs a fixed sample (TheFixedSample below: each store the
// examples write today under one fault, each fault on several stores);
// TOVIMAR_EVERY_STORAGE_FAULT=1 runs every store of every example under every
// fault (EveryExample).

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "ScreenScenario.h"
#include "platform/core/FileWrites.h"
#include "platform/media/MovieFiles.h"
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

const char* shortName(StorageFault fault) {
    switch (fault) {
        case StorageFault::NoRoom: return "NoRoom";
        case StorageFault::RoomRunsOut: return "RoomRunsOut";
        case StorageFault::ReadOnlyFolder: return "ReadOnlyFolder";
        case StorageFault::FolderCannotBeMade: return "FolderCannotBeMade";
        case StorageFault::WriteFails: return "WriteFails";
    }
    return "";
}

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

// ---- a run of an example in this process ----------------------------------------------

struct ExampleRun : HostScenario {
    // `beforeLaunch` runs once the app's world is there, before it launches.
    ExampleRun(const Example& e, const std::function<void(ExampleRun&)>& beforeLaunch) : app(optionsOf(e)) {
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

    // The user leaves the app, the system ends it, the user launches it again
    // and waits for its start (its configuration copied at 8 s and read at
    // 20 s). The alerts the app showed are kept.
    void endAndLaunchAgain() {
        run("background");
        keepAlerts();
        app.relaunch();
        host::setRunLoopLimits(app.env().runLoop());
        run("wait 30");
        keepAlerts();
    }
    void keepAlerts() {
        for (auto& a : app.events("alert")) alerts.push_back(std::move(a));
        app.clearEvents();
    }

    InSourceRoot root;
    TestApp app;
    std::vector<std::string> alerts;
};

// ---- what is stored: the home's records -------------------------------------------------

struct Record {
    std::string value;     // a store's key's or row's
    int count = 0;         // a file's: how many files of its place hold its content
    bool file = false;     // a file of a place, known by its content (not a store's key or row)
    bool whole = true;     // not empty, and media holding sound or picture
    bool scratch = false;  // in tmp/, the system's scratch folder
    std::string content;   // a file's digest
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

// The rows of every table of the SQLite store `file`; none when it cannot be read.
std::optional<std::vector<std::string>> rowsOf(const fs::path& file) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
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

// `text` with the home's path in it written "<home>": each run has a home of its own.
std::string homeless(std::string text, const fs::path& home) {
    for (const std::string& path : {home.string(), fs::weakly_canonical(home).string()})
        for (auto at = text.find(path); !path.empty() && at != std::string::npos; at = text.find(path, at))
            text.replace(at, path.size(), "<home>");
    return text;
}

// What the home holds now: each key of a JSON store, each row of a SQLite
// store, each other file by its place and content. The caches are left out:
// nothing the user made lives there.
Records storedIn(const fs::path& home) {
    Records out;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(home, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path rel = fs::relative(it->path(), home);
        if (rel == "Library/Caches") {
            it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file(ec)) continue;
        const std::string name = rel.string();
        const std::string bytes = readFileOrEmpty(it->path());
        if (rel.extension() == ".json") {
            auto json = nlohmann::json::parse(bytes, nullptr, false);
            if (json.is_object()) {
                for (auto k = json.begin(); k != json.end(); ++k) out[name + ": " + k.key()] = keyed(homeless(k.value().dump(), home));
                continue;
            }
        }
        // An empty file is an empty SQLite store, as SQLite opens it.
        static const std::set<std::string> kStores = {".sqlite", ".db"};
        if (bytes.starts_with(std::string("SQLite format 3", 16)) || (bytes.empty() && kStores.contains(rel.extension().string()))) {
            if (auto rows = rowsOf(it->path())) {
                for (const auto& row : *rows) out[name + ": " + row] = keyed("1");
                continue;
            }
        }
        const std::string digest = platform::crypto::md5Hex(bytes).substr(0, 12);
        const std::string key = platform::placePattern(it->path()).value_or(name) + " holding " + digest + " (" +
                                std::to_string(bytes.size()) + " bytes)";
        Record& r = out[key];
        r.file = true;
        r.content = digest;
        r.scratch = name.starts_with("tmp/");
        r.whole = !bytes.empty() && (!isMedia(it->path()) || (!platform::media::holdsNoMedia(it->path()) &&
                                                              platform::media::probeDurationSeconds(it->path())));
        ++r.count;
    }
    return out;
}

// The alerts of `run` that the fault-free run did not show.
std::vector<std::string> newAlerts(std::vector<std::string> seen, const std::vector<std::string>& faultFree) {
    for (const auto& a : faultFree)
        if (auto it = std::find(seen.begin(), seen.end(), a); it != seen.end()) seen.erase(it);
    return seen;
}

std::string shown(const Record* r) { return r ? r->value : "nothing"; }
int countOf(const Record* r) { return r ? r->count : 0; }

// The checks of the file's header, record by record: a store's key or row by
// its value, a place's files of one content by how many there are.
void expectKeptOrTold(const Records& before, const Records& faultFree, const Records& after,
                      const std::vector<std::string>& told) {
    std::set<std::string> keys;
    for (const auto* records : {&before, &faultFree, &after})
        for (const auto& [k, r] : *records) keys.insert(k);
    auto find = [](const Records& rs, const std::string& k) -> const Record* {
        auto it = rs.find(k);
        return it == rs.end() ? nullptr : &it->second;
    };
    const std::string toldText =
        told.empty() ? "the user was not told" : "the user was told " + ::testing::PrintToString(told);
    const auto needsTelling = [&](const std::string& k, const std::string& what) {
        EXPECT_FALSE(told.empty()) << k << ": " << what << ", and the user was not told";
    };
    for (const auto& k : keys) {
        const Record *b = find(before, k), *t = find(faultFree, k), *f = find(after, k);
        if (!(b ? b : t ? t : f)->file) {
            if (shown(f) == shown(t)) continue;
            if (shown(f) == shown(b)) {
                needsTelling(k, "without the fault " + shown(t) + ", with it as before (" + shown(b) + ")");
            } else if (!f) {
                ADD_FAILURE() << k << " is lost: it was " << shown(b) << " before, and the fault-free run keeps "
                              << shown(t);
            } else {
                // Once told, the user goes on in another world than the
                // fault-free run's (a bookmark made in a book that could not
                // be unpacked): the store holds what the app wrote for it.
                needsTelling(k, "holds " + shown(f) + ", neither what it held before (" + shown(b) +
                                    ") nor what the fault-free run leaves (" + shown(t) + ")");
            }
            continue;
        }
        const int nb = countOf(b), nt = countOf(t), nf = countOf(f);
        if (nf == nt) continue;
        if (nf < nt) {
            if (nf < std::min(nb, nt))
                ADD_FAILURE() << k << ": " << nb << " file(s) before, " << nt << " without the fault, " << nf
                              << " with it: lost what existed before";
            else
                needsTelling(k, std::to_string(nt - nf) + " file(s) fewer than without the fault");
            continue;
        }
        if (nf <= nb) {
            needsTelling(k, std::to_string(nf - nt) + " file(s) not removed as without the fault");
            continue;
        }
        // More than before and than without the fault: what is this file?
        const auto elsewhere = std::find_if(faultFree.begin(), faultFree.end(), [&](const auto& other) {
            return other.second.file && other.second.content == f->content && other.first != k &&
                   countOf(find(after, other.first)) < other.second.count;
        });
        if (elsewhere != faultFree.end()) {
            ADD_FAILURE() << k << ": what was made is left here, not where the app keeps it (" << elsewhere->first
                          << " without the fault; " << toldText << ")";
        } else if (f->scratch) {
            // The system's scratch folder: what is left there is not the user's.
        } else if (!f->whole) {
            ADD_FAILURE() << k << " is kept, empty or without sound or picture: something listed that is not there ("
                          << toldText << ")";
        } else {
            needsTelling(k, "kept besides what the fault-free run keeps");
        }
    }
}

// ---- the dry run: the places an example writes -----------------------------------------

struct Subject {
    std::string place;
    int line = -1;  // the first line that writes it; -1: the launch
    std::map<int, std::uint64_t> bytes;  // by line
    std::uint64_t bytesFrom(int from) const {
        std::uint64_t n = 0;
        for (const auto& [l, b] : bytes)
            if (l >= from) n += b;
        return n;
    }
};

struct DryRun {
    std::vector<Subject> subjects;  // by place
    Records stored;                 // once the app was ended and launched again
    std::vector<std::string> alerts;
};

const DryRun& dryRunOf(const Example& e) {
    static std::map<std::string, DryRun> runs;
    if (auto it = runs.find(e.name); it != runs.end()) return it->second;
    FaultsGoAtTheEnd cleanUp;
    DryRun dry;
    std::map<std::string, Subject> subjects;
    auto note = [&](int line) {
        for (const auto& [place, w] : platform::WrittenPlaces::take()) {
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
    platform::WrittenPlaces::stop();
    run.endAndLaunchAgain();
    dry.stored = storedIn(run.app.home());
    dry.alerts = run.alerts;
    for (auto& [place, s] : subjects) dry.subjects.push_back(std::move(s));
    return runs[e.name] = std::move(dry);
}

// ---- a case ------------------------------------------------------------------------------

std::string caseName(const Example& e, const Subject& s, StorageFault fault) {
    std::string at = s.line < 0 ? "the launch" : "line '" + e.lines[static_cast<std::size_t>(s.line)] + "'";
    return e.name + ": " + s.place + ", first written by " + at + "; " + platform::describe(fault);
}

void checkCase(const Example& e, const DryRun& dry, const Subject& s, StorageFault fault) {
    FaultsGoAtTheEnd cleanUp;
    // A folder that cannot be made cannot be from the start; the others come
    // with the store's first write.
    const int from = fault == StorageFault::FolderCannotBeMade ? -1 : s.line;
    const std::uint64_t room = std::max<std::uint64_t>(1, s.bytesFrom(from) / 2);
    Records before;
    auto breakStorage = [&](ExampleRun& run) {
        before = storedIn(run.app.home());
        StorageFaults::set(fault, s.place, room);
    };
    ExampleRun run(e, [&](ExampleRun& r) {
        if (from < 0) breakStorage(r);
    });
    for (std::size_t i = 0; i < e.lines.size(); ++i) {
        if (static_cast<int>(i) == from) breakStorage(run);
        run.line(e.lines[i]);
    }
    StorageFaults::clear();
    run.endAndLaunchAgain();
    expectKeptOrTold(before, dry.stored, storedIn(run.app.home()), newAlerts(run.alerts, dry.alerts));
}

// The subjects of an example: the places it writes, those of the launch only
// in the first example of its bundle.
std::vector<const Subject*> subjectsOf(const Example& e, const DryRun& dry) {
    std::vector<const Subject*> out;
    for (const auto& s : dry.subjects)
        if (s.line >= 0 || firstOfItsBundle(e)) out.push_back(&s);
    return out;
}

// ---- the fixed sample ---------------------------------------------------------------------

// Each store the examples write today under one fault, the faults in turn, in
// a short example that writes it, and the cases of the faults found and mended
// (the take's, the film's and the camera's first three among them); each case
// names its example, place and fault, so it fails (never skips) when the
// example stops writing the place.
struct SampleCase {
    const char* example;
    const char* place;
    StorageFault fault;
};

const SampleCase kSample[] = {
    // The sound take, its file impossible to make for want of room.
    {"notices-over-work", "Documents/Recordings/*.caf", StorageFault::NoRoom},
    // The camera's film, its room gone while it films (the camera says so);
    // the film it hands over, its folder read-only (it waits, and the next
    // launch stores it).
    {"recorders-leave", "tmp/*.mov", StorageFault::NoRoom},
    {"recorders-leave", "Documents/MyFolder/*.mov", StorageFault::ReadOnlyFolder},
    // The token store, its writes failing.
    {"recorders-leave", "Documents/*.sqlite", StorageFault::WriteFails},
    // The defaults and the notices, regions and keychain, from the launch on.
    {"start", "Library/Preferences/*.json", StorageFault::WriteFails},
    {"start", "Library/*.json", StorageFault::RoomRunsOut},
    // The configuration's copy; one that cannot be written, and the geofence
    // notices the configuration brings (a session without it had none).
    {"start", "Documents/*.xml", StorageFault::NoRoom},
    {"notices-leave", "Documents/*.xml", StorageFault::WriteFails},
    // The bookmarks.
    {"reading", "Documents/*.db", StorageFault::ReadOnlyFolder},
    // A book unpacked: its folder impossible to make, its archive's place read-only, no room in tmp.
    {"reading-journeys", "Documents/Downloads/*.epub/**", StorageFault::FolderCannotBeMade},
    {"reading-journeys", "Documents/Downloads/*.epub", StorageFault::ReadOnlyFolder},
    {"reading-journeys", "tmp/*", StorageFault::RoomRunsOut},
    // A picture saved to the album, the album's folder impossible to make; its
    // room running out under the share sheet's Save Image.
    {"photos", "Media/DCIM/100MEDIA/*.png", StorageFault::FolderCannotBeMade},
    {"photos", "Media/DCIM/100MEDIA/*.png", StorageFault::RoomRunsOut},
    // The page's picture saved to the album to be shared, with no room for it.
    {"sharing", "Media/DCIM/100MEDIA/*.png", StorageFault::NoRoom},
};

void PrintTo(const SampleCase& c, std::ostream* out) {
    *out << c.example << ": " << c.place << "; " << platform::describe(c.fault);
}

class TheFixedSample : public ::testing::TestWithParam<SampleCase> {};

TEST_P(TheFixedSample, KeepsWhatTheUserMadeOrTellsThem) {
    const SampleCase& c = GetParam();
    const Example* e = exampleNamed(c.example);
    ASSERT_TRUE(e) << "no example " << c.example;
    const DryRun& dry = dryRunOf(*e);
    const auto s = std::find_if(dry.subjects.begin(), dry.subjects.end(),
                                [&](const Subject& subject) { return subject.place == c.place; });
    ASSERT_NE(s, dry.subjects.end()) << e->name << " writes no " << c.place << " any more: choose another example";
    SCOPED_TRACE(caseName(*e, *s, c.fault));
    checkCase(*e, dry, *s, c.fault);
}

std::string identifier(std::string text) {
    for (char& ch : text)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return text;
}

INSTANTIATE_TEST_SUITE_P(EveryStore, TheFixedSample, ::testing::ValuesIn(kSample),
                         [](const ::testing::TestParamInfo<SampleCase>& info) {
                             return identifier(std::string(info.param.example) + "_" + info.param.place + "_" +
                                               shortName(info.param.fault));
                         });

// ---- every case -------------------------------------------------------------------------

class EveryExample : public ::testing::TestWithParam<std::string> {};

TEST_P(EveryExample, KeepsWhatTheUserMadeOrTellsThemUnderEveryStorageFault) {
    const Example* e = exampleNamed(GetParam());
    ASSERT_TRUE(e);
    const DryRun& dry = dryRunOf(*e);
    for (const Subject* s : subjectsOf(*e, dry))
        for (StorageFault fault : kFaults) {
            SCOPED_TRACE(caseName(*e, *s, fault));
            checkCase(*e, dry, *s, fault);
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

}  // namespace
}  // namespace tovimar::test
