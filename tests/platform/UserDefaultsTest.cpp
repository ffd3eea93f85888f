#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/TempFiles.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/core/UserDefaults.h"

using platform::Json;
using platform::UserDefaults;
using tovimar::test::TempDir;

namespace {

// Every store here writes at the ends of the turns of a virtual run loop, as the
// app's store does; `endTurn` ends the current one.
class UserDefaultsTest : public ::testing::Test {
protected:
    std::filesystem::path file() const { return dir_ / "Library/Preferences/com.example.app.json"; }
    void writeRaw(const std::string& text) const {
        std::filesystem::create_directories(file().parent_path());
        std::ofstream(file(), std::ios::binary) << text;
    }
    void endTurn() { loop_.runUntilIdle(); }
    std::vector<std::string> temporaries() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(file().parent_path()))
            if (e.path().filename().string().rfind(file().filename().string() + ".tmp-", 0) == 0)
                names.push_back(e.path().filename().string());
        return names;
    }
    TempDir dir_;
    platform::RunLoop loop_{platform::RunLoop::ClockKind::Virtual};
    platform::RunLoop* loop() { return &loop_; }
};

const std::vector<std::uint8_t> kBytes = {0x00, 0x01, 0x7F, 0x80, 0xFE, 0xFF, '$', '='};

void storeOneOfEach(UserDefaults& d) {
    d.setString("caf\xC3\xA9 \"quoted\" \\ line\nbreak", "string");
    d.setBool(true, "yes");
    d.setBool(false, "no");
    d.setInteger(std::numeric_limits<std::int64_t>::max(), "bigInteger");
    d.setInteger(-42, "negative");
    d.setFloat(1.5f, "float");
    d.setDouble(0.1, "double");
    d.setData(kBytes, "data");
    d.setData({}, "emptyData");
    d.setStringArray({"one", "", "thr\xC3\xA9\xC3\xA9"}, "list");
    d.setObject(Json{{"name", "x"},
                     {"count", 3},
                     {"nested", {{"inner", Json::array({1, "two"})}}},
                     {"blob", Json::binary({1, 2, 3})}},
                "dictionary");
}

void expectOneOfEach(const UserDefaults& d) {
    EXPECT_EQ(d.stringForKey("string"), "caf\xC3\xA9 \"quoted\" \\ line\nbreak");
    EXPECT_TRUE(d.boolForKey("yes"));
    EXPECT_FALSE(d.boolForKey("no"));
    EXPECT_TRUE(d.hasKey("no"));
    EXPECT_EQ(d.integerForKey("bigInteger"), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(d.integerForKey("negative"), -42);
    EXPECT_FLOAT_EQ(d.floatForKey("float"), 1.5f);
    EXPECT_DOUBLE_EQ(d.doubleForKey("double"), 0.1);
    EXPECT_EQ(d.dataForKey("data"), kBytes);
    EXPECT_EQ(d.dataForKey("emptyData"), std::vector<std::uint8_t>{});
    EXPECT_EQ(d.stringArrayForKey("list"), (std::vector<std::string>{"one", "", "thr\xC3\xA9\xC3\xA9"}));
    auto dict = d.dictionaryForKey("dictionary");
    ASSERT_TRUE(dict.has_value());
    EXPECT_EQ((*dict)["name"], "x");
    EXPECT_EQ((*dict)["count"], 3);
    EXPECT_EQ((*dict)["nested"]["inner"], Json::array({1, "two"}));
    ASSERT_TRUE((*dict)["blob"].is_binary());
    EXPECT_EQ(static_cast<const std::vector<std::uint8_t>&>((*dict)["blob"].get_binary()),
              (std::vector<std::uint8_t>{1, 2, 3}));
}

}  // namespace

TEST_F(UserDefaultsTest, TypedValuesReadBackAsStored) {
    UserDefaults d(file(), loop());
    storeOneOfEach(d);
    expectOneOfEach(d);
    EXPECT_TRUE(d.synchronize());
}

TEST_F(UserDefaultsTest, TypedValuesSurviveAReopen) {
    {
        UserDefaults d(file(), loop());
        storeOneOfEach(d);
    }
    UserDefaults reopened(file(), loop());
    expectOneOfEach(reopened);
}

TEST_F(UserDefaultsTest, MissingKeysGiveNoValueOrZero) {
    UserDefaults d(file(), loop());
    EXPECT_FALSE(d.hasKey("absent"));
    EXPECT_FALSE(d.objectForKey("absent").has_value());
    EXPECT_FALSE(d.stringForKey("absent").has_value());
    EXPECT_FALSE(d.boolForKey("absent"));
    EXPECT_EQ(d.integerForKey("absent"), 0);
    EXPECT_EQ(d.floatForKey("absent"), 0.0f);
    EXPECT_EQ(d.doubleForKey("absent"), 0.0);
    EXPECT_FALSE(d.dataForKey("absent").has_value());
    EXPECT_FALSE(d.stringArrayForKey("absent").has_value());
    EXPECT_FALSE(d.arrayForKey("absent").has_value());
    EXPECT_FALSE(d.dictionaryForKey("absent").has_value());
}

TEST_F(UserDefaultsTest, ValuesOfAnotherTypeGiveNoValue) {
    UserDefaults d(file(), loop());
    d.setInteger(7, "number");
    d.setString("text", "text");
    d.setObject(Json::array({"a", 1}), "mixedList");
    EXPECT_FALSE(d.stringForKey("number").has_value());  // numbers are not turned into strings
    EXPECT_FALSE(d.dataForKey("text").has_value());
    EXPECT_FALSE(d.dictionaryForKey("text").has_value());
    EXPECT_FALSE(d.stringArrayForKey("mixedList").has_value());
    EXPECT_TRUE(d.arrayForKey("mixedList").has_value());
}

TEST_F(UserDefaultsTest, BoolReadingOfStoredValues) {
    struct Case {
        Json stored;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"YES", true}, {"yes", true}, {"true", true},   {"TRUE", true}, {"1", true},  {"12", true},
        {"NO", false}, {"no", false}, {"false", false}, {"0", false},   {"", false},  {"maybe", false},
        {1, true},     {0, false},    {0.5, true},      {-1, true},     {true, true}, {false, false},
    };
    UserDefaults d(file(), loop());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.dump());
        d.setObject(c.stored, "flag");
        EXPECT_EQ(d.boolForKey("flag"), c.expected);
    }
}

TEST_F(UserDefaultsTest, NumbersReadFromOtherTypes) {
    UserDefaults d(file(), loop());
    d.setString("42", "numericString");
    d.setDouble(3.9, "fraction");
    d.setBool(true, "flag");
    d.setString("2.5", "fractionString");
    EXPECT_EQ(d.integerForKey("numericString"), 42);
    EXPECT_EQ(d.integerForKey("fraction"), 3);
    EXPECT_EQ(d.integerForKey("flag"), 1);
    EXPECT_DOUBLE_EQ(d.doubleForKey("fractionString"), 2.5);
}

TEST_F(UserDefaultsTest, IntegerReadingOfNumbersOutOfRangeSaturates) {
    UserDefaults d(file(), loop());
    d.setDouble(1e300, "huge");
    d.setString("-1e300", "hugeNegative");
    d.setString("nan", "notANumber");
    EXPECT_EQ(d.integerForKey("huge"), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(d.integerForKey("hugeNegative"), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(d.integerForKey("notANumber"), 0);
}

TEST_F(UserDefaultsTest, RemovingAKeyIsPersisted) {
    {
        UserDefaults d(file(), loop());
        d.setString("a", "keep");
        d.setString("b", "drop");
        d.setString("c", "nullified");
        d.removeObjectForKey("drop");
        d.setObject(nullptr, "nullified");
        EXPECT_FALSE(d.hasKey("drop"));
        EXPECT_FALSE(d.hasKey("nullified"));
    }
    UserDefaults reopened(file(), loop());
    EXPECT_EQ(reopened.stringForKey("keep"), "a");
    EXPECT_FALSE(reopened.hasKey("drop"));
    EXPECT_FALSE(reopened.hasKey("nullified"));
}

TEST_F(UserDefaultsTest, CrashDuringAWriteLeavesThePreviousStoreIntact) {
    UserDefaults d(file(), loop());
    d.setString("before", "value");
    d.setInteger(1, "count");
    endTurn();
    auto before = platform::readFile(file());
    ASSERT_TRUE(before.has_value());

    d.failNextWriteForTesting();
    d.setString("after", "value");
    EXPECT_FALSE(d.synchronize());
    EXPECT_EQ(platform::readFile(file()), before);  // the store file was not touched
    EXPECT_EQ(temporaries().size(), 1u);            // the half-written temporary file

    UserDefaults afterRestart(file(), loop());
    EXPECT_TRUE(temporaries().empty());  // removed when the store opens
    EXPECT_EQ(afterRestart.stringForKey("value"), "before");
    EXPECT_EQ(afterRestart.integerForKey("count"), 1);

    // The next write goes through and carries every change since.
    d.setInteger(2, "count");
    EXPECT_TRUE(d.synchronize());
    afterRestart.reload();
    EXPECT_EQ(afterRestart.stringForKey("value"), "after");
    EXPECT_EQ(afterRestart.integerForKey("count"), 2);
}

TEST_F(UserDefaultsTest, UnreadableFileStartsEmptyAndIsReplacedOnTheNextWrite) {
    const std::vector<std::string> contents = {
        "{not json", "[1, 2, 3]", "\"just a string\"", "", std::string("\0\0\xFF\xFE", 4), "{\"a\": \"\xFF\"}",
    };
    for (const auto& text : contents) {
        SCOPED_TRACE(testing::PrintToString(text));
        writeRaw(text);
        UserDefaults d(file(), loop());
        EXPECT_FALSE(d.hasKey("a"));
        d.setString("fresh", "a");
        endTurn();
        UserDefaults reopened(file(), loop());
        EXPECT_EQ(reopened.stringForKey("a"), "fresh");
    }
}

TEST_F(UserDefaultsTest, StoreThatIsAFolderStartsEmptyWithoutACrash) {
    std::filesystem::create_directories(file());
    UserDefaults d(file(), loop());
    EXPECT_FALSE(d.hasKey("a"));
    d.setString("x", "a");
    EXPECT_FALSE(d.synchronize());  // the folder is not replaced by a file
    EXPECT_EQ(d.stringForKey("a"), "x");
}

TEST_F(UserDefaultsTest, DictionaryThatLooksLikeStoredDataStaysADictionary) {
    const Json lookalike = {{"$data", "AAEC"}};
    const Json wrapperLookalike = {{"$object", {{"$data", "AAEC"}}}};
    {
        UserDefaults d(file(), loop());
        d.setObject(lookalike, "lookalike");
        d.setObject(wrapperLookalike, "wrapper");
        d.setObject(Json::array({lookalike}), "inList");
    }
    UserDefaults reopened(file(), loop());
    EXPECT_EQ(reopened.dictionaryForKey("lookalike"), lookalike);
    EXPECT_EQ(reopened.dictionaryForKey("wrapper"), wrapperLookalike);
    EXPECT_EQ(reopened.arrayForKey("inList"), Json::array({lookalike}));
}

TEST_F(UserDefaultsTest, StringWithInvalidUtf8IsStoredWithoutLosingTheStore) {
    UserDefaults d(file(), loop());
    d.setString("kept", "other");
    EXPECT_NO_THROW(
        d.setString("bad\xFF"
                    "byte",
                    "broken"));
    EXPECT_TRUE(d.synchronize());
    UserDefaults reopened(file(), loop());
    EXPECT_EQ(reopened.stringForKey("other"), "kept");
    // The byte that is not text is replaced by the replacement character.
    EXPECT_EQ(reopened.stringForKey("broken"),
              "bad\xEF\xBF\xBD"
              "byte");
}

TEST_F(UserDefaultsTest, SeveralChangesInOneTurnMakeOneWriteAtItsEnd) {
    UserDefaults d(file(), loop());
    d.setString("a", "one");
    d.setInteger(2, "two");
    d.setBool(true, "three");
    d.removeObjectForKey("two");
    d.setString("b", "one");
    EXPECT_EQ(d.stringForKey("one"), "b");  // memory changes at once
    EXPECT_FALSE(std::filesystem::exists(file()));
    EXPECT_EQ(d.writeCount(), 0);

    endTurn();
    EXPECT_EQ(d.writeCount(), 1);
    UserDefaults reader(file(), loop());
    EXPECT_EQ(reader.stringForKey("one"), "b");
    EXPECT_FALSE(reader.hasKey("two"));
    EXPECT_TRUE(reader.boolForKey("three"));

    // A turn without a change writes nothing, nor does setting a value the store holds.
    endTurn();
    d.setString("b", "one");
    d.setBool(true, "three");
    endTurn();
    EXPECT_EQ(d.writeCount(), 1);
    // A value of another type is a change.
    d.setInteger(1, "three");
    endTurn();
    EXPECT_EQ(d.writeCount(), 2);
}

TEST_F(UserDefaultsTest, SynchronizeWritesAtOnceAndTheTurnEndHasNothingLeft) {
    UserDefaults d(file(), loop());
    d.setString("now", "key");
    EXPECT_TRUE(d.synchronize());
    EXPECT_EQ(UserDefaults(file(), loop()).stringForKey("key"), "now");
    endTurn();
    EXPECT_EQ(d.writeCount(), 1);
    EXPECT_TRUE(d.synchronize());  // nothing pending: no second write
    EXPECT_EQ(d.writeCount(), 1);
}

// A kill mid-turn: the file holds the last ended turn, whole and readable.
TEST_F(UserDefaultsTest, KillLosesAtMostTheChangesOfTheLastTurn) {
    UserDefaults d(file(), loop());
    d.setString("kept", "first");
    endTurn();
    d.setString("lost", "second");
    d.setString("changed", "first");
    auto onDisk = platform::readFile(file());
    ASSERT_TRUE(onDisk.has_value());
    auto parsed = Json::parse(*onDisk, nullptr, false);
    ASSERT_TRUE(parsed.is_object());
    EXPECT_EQ(parsed, (Json{{"first", "kept"}}));
}

TEST_F(UserDefaultsTest, StoreAndItsTemporaryFilesAreTheOwnersAlone) {
    writeRaw("{\"old\": \"value\"}");
    std::filesystem::permissions(file(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                             std::filesystem::perms::group_read | std::filesystem::perms::others_read);
    UserDefaults d(file(), loop());
    d.setString("x", "a");
    endTurn();
    auto perms = std::filesystem::status(file()).permissions() & std::filesystem::perms::all;
    EXPECT_EQ(perms, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_TRUE(temporaries().empty());
}

TEST_F(UserDefaultsTest, LeftoverTemporaryFilesOfInterruptedWritesAreRemovedWhenTheStoreOpens) {
    writeRaw("{\"a\": \"kept\"}");
    const auto folder = file().parent_path();
    const auto name = file().filename().string();
    for (const std::string& leftover : {name + ".tmp-12345", name + ".tmp-crash", name + ".tmp-Ab12Cd"})
        std::ofstream(folder / leftover) << "{\"a\": \"half";
    std::ofstream(folder / "other.json.tmp-1") << "not ours";
    std::ofstream(folder / (name + ".bak")) << "not a temporary";
    UserDefaults d(file(), loop());
    EXPECT_EQ(d.stringForKey("a"), "kept");
    EXPECT_TRUE(temporaries().empty());
    EXPECT_TRUE(std::filesystem::exists(folder / "other.json.tmp-1"));
    EXPECT_TRUE(std::filesystem::exists(folder / (name + ".bak")));
}

TEST_F(UserDefaultsTest, AStoreOpeningBesideAnOpenOneRemovesItsOwnLeftoversOnly) {
    const auto folder = file().parent_path();
    const auto other = folder / "other.json";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / (file().filename().string() + ".tmp-Ab12Cd")) << "half";
    std::ofstream(folder / "unrelated.json.tmp-Zz99Yy") << "not ours";
    UserDefaults first(other, loop());
    UserDefaults second(file(), loop());
    EXPECT_TRUE(temporaries().empty());
    EXPECT_TRUE(std::filesystem::exists(folder / "unrelated.json.tmp-Zz99Yy"));
}

// A store opening in a folder reads it once and believes it for its first
// read only: a file that appears after that listing is still found, by a
// later store in the same folder and by the store's own reload.
TEST_F(UserDefaultsTest, AFileWrittenAfterTheFolderWasReadIsStillFound) {
    const auto folder = file().parent_path();
    std::filesystem::create_directories(folder);
    UserDefaults first(folder / "first.json", loop());
    EXPECT_FALSE(first.hasKey("a"));
    std::ofstream(folder / "first.json") << "{\"a\": \"later\"}";
    writeRaw("{\"b\": \"beside\"}");
    UserDefaults second(file(), loop());
    EXPECT_EQ(second.stringForKey("b"), "beside");
    first.reload();
    EXPECT_EQ(first.stringForKey("a"), "later");
}

TEST_F(UserDefaultsTest, WithoutARunLoopEveryChangeIsWrittenAtOnce) {
    UserDefaults d(file());
    d.setString("at once", "a");
    EXPECT_EQ(d.writeCount(), 1);
    EXPECT_EQ(UserDefaults(file()).stringForKey("a"), "at once");
}
