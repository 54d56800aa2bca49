/*
 * Checks the typed key-value store through its public reads and writes, in memory and over files
 * in a test folder. Reads gathers every typed read of one key, readAll fills it from a store, and
 * the as... helpers build the record expected for each value type, so one table of cases drives
 * both the in-memory test and the restart test. A new store opened over the same folder stands for
 * a restart. Further tests cover removal, foreign JSON shapes in a hand-written document, refused
 * values, registered fallbacks, suite files, read-only domains and how the folder follows the
 * environment.
 */
#include "platform/store/Defaults.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/store/DefaultsTestSupport.h"

namespace pelmora::platform {
namespace {

using namespace testing_support;
using Data = Defaults::Data;
using StringArray = Defaults::StringArray;

// What every typed read gives for one key.
struct Reads {
    // present mirrors contains; each optional stays nullopt when that reader does not take the
    // value, so a default-built Reads describes a key that is absent.
    bool present = false;
    std::optional<bool> boolean;
    std::optional<std::int64_t> integer;
    std::optional<double> number;
    std::optional<std::string> string;
    std::optional<StringArray> strings;
    std::optional<Data> data;
    // The defaulted equality compares every field, but the tests go through expectReads so that a
    // failure names the one read that differs.
    bool operator==(const Reads&) const = default;
};

// The braces fill Reads in its field order, so reordering the fields of Reads means reordering
// these calls too.
Reads readAll(const Defaults& store, std::string_view key) {
    return {store.contains(key),       store.boolValue(key), store.integer(key),   store.doubleValue(key),
            store.string(key),         store.stringArray(key), store.data(key)};
}

void expectReads(const Reads& actual, const Reads& expected, const std::string& what) {
    EXPECT_EQ(actual.present, expected.present) << what;
    EXPECT_EQ(actual.boolean, expected.boolean) << what;
    EXPECT_EQ(actual.integer, expected.integer) << what;
    // Comparing doubles treats -0.0 and 0.0 as equal, so the sign is checked separately below for
    // the negative zero case.
    EXPECT_EQ(actual.number, expected.number) << what;
    if (actual.number && expected.number) {
        EXPECT_EQ(std::signbit(*actual.number), std::signbit(*expected.number)) << what;
    }
    EXPECT_EQ(actual.string, expected.string) << what;
    EXPECT_EQ(actual.strings, expected.strings) << what;
    EXPECT_EQ(actual.data, expected.data) << what;
}

// The reads of a value of each type.
Reads presentOnly() {
    // Base of every as... helper and also the expected result for a present value no typed reader
    // takes, such as null or an object.
    Reads r;
    r.present = true;
    return r;
}
Reads asBool(bool value) {
    Reads r = presentOnly();
    r.boolean = value;
    return r;
}
Reads asInteger(std::int64_t value) {
    Reads r = presentOnly();
    r.integer = value;
    // An integer also reads through doubleValue as its converted value; for the int64 extremes the
    // conversion rounds, e.g. the largest, 9223372036854775807, becomes 9223372036854775808.0.
    r.number = double(value);
    return r;
}
Reads asDouble(double value) {
    Reads r = presentOnly();
    // integer stays empty even for a whole value such as 3.0, so the store must keep a double a
    // double rather than narrow it.
    r.number = value;
    return r;
}
Reads asString(const std::string& value) {
    Reads r = presentOnly();
    r.string = value;
    return r;
}
Reads asStrings(const StringArray& value) {
    Reads r = presentOnly();
    r.strings = value;
    return r;
}
Reads asData(const Data& value) {
    Reads r = presentOnly();
    r.data = value;
    return r;
}

// All 256 byte values from 0 to 255, including zero and bytes that are never valid UTF-8, so data
// must round-trip byte for byte.
Data everyByte() {
    Data bytes;
    for (int i = 0; i < 256; ++i) bytes.push_back(std::uint8_t(i));
    return bytes;
}

// Copies the characters of text as bytes, without any terminator.
Data bytesOf(std::string_view text) { return Data(text.begin(), text.end()); }

struct TypeCase {
    // Serves as the key and as the failure label, so names must be unique within typeCases.
    std::string name;
    Defaults::Value value;
    Reads reads;
};

// Each value reads back through its own reader only (integers also as doubles).
std::vector<TypeCase> typeCases() {
    // The int64 extremes check that integers are kept exactly and not passed through a double on
    // the way to the file.
    constexpr auto most = std::numeric_limits<std::int64_t>::max();
    constexpr auto least = std::numeric_limits<std::int64_t>::min();
    // The cases shaped like base64 or like a {"$data": ...} object must still read as strings, so
    // the file format has to tell strings from data by structure, not by guessing from their
    // content.
    return {
        {"true", true, asBool(true)},
        {"false", false, asBool(false)},
        {"integer", std::int64_t{400}, asInteger(400)},
        {"negative integer", std::int64_t{-3}, asInteger(-3)},
        {"largest integer", most, asInteger(most)},
        {"smallest integer", least, asInteger(least)},
        {"fraction", 0.25, asDouble(0.25)},
        {"whole double stays a double", 3.0, asDouble(3.0)},
        {"negative zero", -0.0, asDouble(-0.0)},
        {"huge double", 1e300, asDouble(1e300)},
        {"empty string", std::string(), asString("")},
        {"string", std::string("png"), asString("png")},
        {"unicode string", std::string("Caf\u00e9 \u2713 \u6f22"), asString("Caf\u00e9 \u2713 \u6f22")},
        {"string that looks like base64", std::string("AAE="), asString("AAE=")},
        {"string that looks like a data value",
         std::string(R"({"$data":"AAE="})"),
         asString(R"({"$data":"AAE="})")},
        {"empty string array", StringArray{}, asStrings(StringArray{})},
        {"string array", StringArray{"studio", "", "mine-1"}, asStrings(StringArray{"studio", "", "mine-1"})},
        {"empty data", Data{}, asData(Data{})},
        {"every byte", everyByte(), asData(everyByte())},
        {"data holding JSON text", bytesOf(R"([{"id":"x"}])"), asData(bytesOf(R"([{"id":"x"}])"))},
        {"data holding zero bytes", Data{0, 0, 0}, asData(Data{0, 0, 0})},
    };
}

TEST(DefaultsValue, LiteralsTakeTheirNaturalType) {
    // A string literal must land in the string alternative rather than bool, and a plain int
    // literal in the int64 one, so callers can pass literals without casts.
    EXPECT_TRUE(std::holds_alternative<std::string>(Defaults::Value("text")));
    EXPECT_TRUE(std::holds_alternative<std::int64_t>(Defaults::Value(400)));
    EXPECT_TRUE(std::holds_alternative<double>(Defaults::Value(0.4)));
    EXPECT_TRUE(std::holds_alternative<bool>(Defaults::Value(true)));
}

TEST(Defaults, InMemoryStoreReadsEveryTypeAsWritten) {
    auto store = Defaults::makeInMemory();
    // An in-memory store has no file, so file() tests false.
    EXPECT_FALSE(store->file());
    for (const auto& c : typeCases()) {
        EXPECT_TRUE(store->set(c.name, c.value)) << c.name;
        expectReads(readAll(*store, c.name), c.reads, c.name);
    }
    // An empty Reads expects the key to be absent and every typed read empty.
    expectReads(readAll(*store, "never set"), {}, "never set");
}

class DefaultsFileTest : public DefaultsFolderTest {};

// A new store over the same folder, as after a restart, reads every value exactly as the
// old one wrote it: data byte for byte, doubles still doubles, strings never taken for data.
TEST_F(DefaultsFileTest, EveryTypeSurvivesARestart) {
    {
        // The inner scope ends this store before the reopen, as a restart would; each set already
        // returns true, which the storage tests show happens only once the value is kept on disk.
        auto store = Defaults::makeStandard(folder);
        for (const auto& c : typeCases()) EXPECT_TRUE(store->set(c.name, c.value)) << c.name;
    }
    auto reopened = Defaults::makeStandard(folder);
    for (const auto& c : typeCases()) expectReads(readAll(*reopened, c.name), c.reads, c.name);
}

TEST_F(DefaultsFileTest, RemovedKeysStayRemovedAfterARestart) {
    {
        auto store = Defaults::makeStandard(folder);
        store->set("defaultLook", "studio");
        store->set("tip.next", 2);
        EXPECT_TRUE(store->remove("defaultLook"));
        EXPECT_FALSE(store->contains("defaultLook"));
        // Removing a key that was never set still counts as success.
        EXPECT_TRUE(store->remove("never there"));
    }
    auto reopened = Defaults::makeStandard(folder);
    EXPECT_FALSE(reopened->contains("defaultLook"));
    EXPECT_EQ(reopened->integer("tip.next"), 2);
}

TEST_F(DefaultsFileTest, ChangingTheTypeOfAKeyReplacesItsValue) {
    auto store = Defaults::makeStandard(folder);
    store->set("k", "text");
    store->set("k", Data{1, 2});
    // Only the newest type reads back; the earlier string no longer shows through string().
    expectReads(readAll(*store, "k"), asData(Data{1, 2}), "data over string");
    store->set("k", 7);
    // The integer also reads as a double, as asInteger expects.
    expectReads(readAll(*store, "k"), asInteger(7), "integer over data");
}

// Values of shapes this store never writes, as another program or a hand edit may leave
// them: present, but no typed read takes them for something they are not.
TEST_F(DefaultsFileTest, ForeignShapesReadAsAbsent) {
    // Written straight to the file, bypassing the store, as a hand edit or another program would
    // leave it.
    writeBytes(standardFile, R"({
        "mixed array": ["a", 1],
        "nested array": [["a"]],
        "object": {"a": 1},
        "bad base64": {"$data": "!!!"},
        "tag with more keys": {"$data": "AA==", "x": 1},
        "tag of a number": {"$data": 1},
        "null": null,
        "too big for an integer": 18446744073709551615,
        "number as text": "400",
        "bool as number": 1
    })");
    auto store = Defaults::makeStandard(folder);
    // A present key whose every typed read is empty.
    const Reads nothing = presentOnly();
    for (const char* key : {"mixed array", "nested array", "object", "bad base64", "tag with more keys",
                            "tag of a number", "null"}) {
        expectReads(readAll(*store, key), nothing, key);
    }
    // 18446744073709551615 is larger than the largest int64, so integer stays empty and only the
    // double read takes it.
    expectReads(readAll(*store, "too big for an integer"), asDouble(18446744073709551615.0),
                "too big");
    expectReads(readAll(*store, "number as text"), asString("400"), "number as text");
    // A JSON 1 is a number, not a boolean, so boolValue stays empty while the integer read takes
    // it.
    expectReads(readAll(*store, "bool as number"), asInteger(1), "bool as number");

    // Unknown shapes are kept as they are when the store writes.
    store->set("other", true);
    auto reopened = Defaults::makeStandard(folder);
    EXPECT_TRUE(reopened->contains("object"));
    EXPECT_TRUE(reopened->contains("null"));
    // The kept foreign value is still not taken by a typed read after the rewrite.
    EXPECT_EQ(reopened->stringArray("mixed array"), std::nullopt);
}

TEST(Defaults, RefusesValuesJsonCannotHold) {
    const std::string invalidUtf8 = "caf\xe9";
    struct Case {
        std::string what;
        std::string key;
        Defaults::Value value;
    };
    const std::vector<Case> cases = {
        {"NaN", "k", std::numeric_limits<double>::quiet_NaN()},
        {"infinity", "k", std::numeric_limits<double>::infinity()},
        {"minus infinity", "k", -std::numeric_limits<double>::infinity()},
        {"text not UTF-8", "k", invalidUtf8},
        {"array with text not UTF-8", "k", StringArray{"ok", invalidUtf8}},
        {"key not UTF-8", invalidUtf8, std::string("value")},
    };
    for (const auto& c : cases) {
        auto store = Defaults::makeInMemory();
        // A valid baseline under "k"; each refused set below must leave it unchanged, including
        // the case whose key differs.
        store->set("k", 1.5);
        EXPECT_FALSE(store->set(c.key, c.value)) << c.what;
        // The earlier value stays.
        EXPECT_EQ(store->doubleValue("k"), 1.5) << c.what;
    }
}

// The refusal of one value must not make the rest of the store unwritable.
TEST_F(DefaultsFileTest, ARefusedValueDoesNotBlockLaterWrites) {
    auto store = Defaults::makeStandard(folder);
    // The refused NaN never enters the store, so the next write can still encode the whole
    // document.
    EXPECT_FALSE(store->set("bad", std::numeric_limits<double>::quiet_NaN()));
    EXPECT_TRUE(store->set("good", 0.5));
    EXPECT_EQ(Defaults::makeStandard(folder)->doubleValue("good"), 0.5);
}

TEST_F(DefaultsFileTest, RegisteredDefaultsAreAFallbackThatIsNeverWritten) {
    auto store = Defaults::makeStandard(folder);
    // Registered values live apart from stored ones and are consulted only when no stored value
    // exists for the key.
    store->registerDefaults({{"NSInitialToolTipDelay", 400}, {"looksIn3D", true}, {"exportFormat", "png"}});
    EXPECT_EQ(store->integer("NSInitialToolTipDelay"), 400);
    EXPECT_TRUE(store->contains("looksIn3D"));

    // A stored value covers the registered one, also when its type differs.
    store->set("looksIn3D", false);
    EXPECT_EQ(store->boolValue("looksIn3D"), false);
    store->set("exportFormat", 1);
    // The stored integer hides the registered string entirely; a read of another type gives
    // nullopt instead of falling back.
    EXPECT_EQ(store->string("exportFormat"), std::nullopt);

    // Removing the stored value shows the registered one again.
    store->remove("looksIn3D");
    EXPECT_EQ(store->boolValue("looksIn3D"), true);

    // A later registration replaces an earlier one of the same key.
    store->registerDefaults({{"NSInitialToolTipDelay", 250}});
    // The same key registered again takes the newer value.
    EXPECT_EQ(store->integer("NSInitialToolTipDelay"), 250);

    // A reopened store has no registrations, so only the stored exportFormat survives; the text
    // search below confirms the registered key never reached the document.
    auto reopened = Defaults::makeStandard(folder);
    EXPECT_FALSE(reopened->contains("NSInitialToolTipDelay"));
    EXPECT_FALSE(reopened->contains("looksIn3D"));
    EXPECT_EQ(reopened->integer("exportFormat"), 1);
    EXPECT_EQ(contents(standardFile).find("NSInitialToolTipDelay"), std::string::npos);
}

TEST_F(DefaultsFileTest, SuitesAreSeparateStoresWithFilesOfTheirOwn) {
    auto standard = Defaults::makeStandard(folder);
    auto tests = Defaults::makeSuite("com.dellowyn.korvane.tests", folder);
    auto other = Defaults::makeSuite("other", folder);
    ASSERT_TRUE(tests && other);
    // A suite keeps its document at suites/<name>.json inside the folder.
    EXPECT_EQ(tests->file(), folder / "suites" / "com.dellowyn.korvane.tests.json");

    standard->set("defaultLook", "standard");
    tests->set("defaultLook", "tests");
    // A suite sees neither the standard store nor another suite.
    EXPECT_FALSE(other->contains("defaultLook"));
    EXPECT_EQ(standard->string("defaultLook"), "standard");

    auto reopened = Defaults::makeSuite("com.dellowyn.korvane.tests", folder);
    EXPECT_EQ(reopened->string("defaultLook"), "tests");
    EXPECT_EQ(Defaults::makeStandard(folder)->string("defaultLook"), "standard");
}

TEST_F(DefaultsFileTest, SuiteNamesThatCannotNameAFileOfTheirOwnAreRefused) {
    for (const std::string& name : {std::string(), std::string("."), std::string(".."), std::string("../escape"),
                                   std::string("a/b"), std::string(".hidden"), std::string("nul\0in", 6),
                                   std::string(201, 'x')}) {
        // Each name is refused: empty, dot names, separators, a leading dot, an embedded NUL, or
        // 201 characters, one more than the 200 accepted below.
        EXPECT_EQ(Defaults::makeSuite(name, folder), nullptr) << name;
    }
    EXPECT_NE(Defaults::makeSuite(std::string(200, 'x'), folder), nullptr);
    // Neither the refusals nor the accepted suite create the folder; files are made only on the
    // first write.
    EXPECT_FALSE(std::filesystem::exists(folder));
}

// The store of another application: read as it is, never written, never set aside.
TEST_F(DefaultsFileTest, ReadOnlyDomainReadsButNeverWrites) {
    const auto file = folder / "other-app.json";
    const std::string document = R"({"location": "~/Pictures/Shots", "target": "clipboard"})";
    writeBytes(file, document);

    // makeReadOnly takes a file path, not a folder.
    auto domain = Defaults::makeReadOnly(file);
    EXPECT_TRUE(domain->isReadOnly());
    EXPECT_EQ(domain->string("location"), "~/Pictures/Shots");
    EXPECT_EQ(domain->string("target"), "clipboard");
    // Changes are refused and not even held in memory, as the reads below show.
    EXPECT_FALSE(domain->set("location", "/elsewhere"));
    EXPECT_FALSE(domain->remove("target"));
    EXPECT_EQ(domain->string("location"), "~/Pictures/Shots");
    EXPECT_TRUE(domain->contains("target"));
    EXPECT_EQ(contents(file), document);
    // No temporary file, set-aside copy or other file appears next to the document.
    EXPECT_EQ(names(folder), std::set<std::string>{"other-app.json"});
}

TEST_F(DefaultsFileTest, ReadOnlyDomainThatIsMissingOrBrokenReadsAsEmpty) {
    auto missing = Defaults::makeReadOnly(folder / "absent.json");
    EXPECT_FALSE(missing->contains("location"));
    // A missing file is not created, nor is its folder.
    EXPECT_FALSE(std::filesystem::exists(folder));

    const auto file = folder / "broken.json";
    writeBytes(file, "{\"location\": ");
    auto broken = Defaults::makeReadOnly(file);
    EXPECT_FALSE(broken->contains("location"));
    // Unlike the standard store, a broken foreign document is neither moved to a .corrupt name nor
    // replaced.
    EXPECT_EQ(contents(file), "{\"location\": ");
    EXPECT_EQ(names(folder), std::set<std::string>{"broken.json"});
}

// The folder follows the XDG base directory rules: an unset, empty or relative value of
// XDG_CONFIG_HOME means ~/.config.
TEST(DefaultsFolder, FollowsXdgConfigHome) {
    const char* savedConfig = std::getenv("XDG_CONFIG_HOME");
    // Copied to strings because setenv may invalidate the pointers getenv returned.
    const std::string restoreConfig = savedConfig ? savedConfig : "";
    const char* savedHome = std::getenv("HOME");
    const std::string restoreHome = savedHome ? savedHome : "";
    // A fixed HOME makes the expected fallback paths known.
    setenv("HOME", "/home/someone", 1);

    struct Case {
        std::optional<std::string> configHome;
        std::filesystem::path expected;
    };
    const std::vector<Case> cases = {
        {"/tmp/config", "/tmp/config/pelmora"},
        {std::nullopt, "/home/someone/.config/pelmora"},
        {"", "/home/someone/.config/pelmora"},
        {"relative/config", "/home/someone/.config/pelmora"},
    };
    for (const auto& c : cases) {
        if (c.configHome) {
            setenv("XDG_CONFIG_HOME", c.configHome->c_str(), 1);
        } else {
            unsetenv("XDG_CONFIG_HOME");
        }
        // The result is the config base with "pelmora" appended.
        EXPECT_EQ(Defaults::folder(), c.expected) << c.configHome.value_or("(unset)");
    }

    setenv("XDG_CONFIG_HOME", restoreConfig.c_str(), 1);
    // HOME is unset again if it had been unset before the test.
    if (savedHome) {
        setenv("HOME", restoreHome.c_str(), 1);
    } else {
        unsetenv("HOME");
    }
}

}  // namespace
}  // namespace pelmora::platform
