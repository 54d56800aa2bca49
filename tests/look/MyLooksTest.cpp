/*
 * Checks that MyLooks keeps saved looks as one compact JSON array under a single key of a Defaults
 * suite, using a temporary folder for each test. The fixture builds a suite and a MyLooks over it,
 * and reopen() drops both and builds them again from the same folder, so a test can see what
 * outlives the process. The tests cover round trips, the cap of five, the stored keys, keeping an
 * unreadable document aside under MyLooks::unreadableKey, saves that fail, racing saves, unique
 * names, equality, and the application-wide store. The tests outside the fixture use an in-memory
 * suite or appDefaults() instead.
 */
#include "look/MyLooks.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "look/AppDefaults.h"
#include "look/SavedLookJSON.h"

namespace pelmora {
namespace {

using nlohmann::json;
using platform::Defaults;

// A NaN in a mesh point cannot be written as JSON, so a list holding it makes save() fail.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// The id, padding and both flags depend on n, so looks with different n compare unequal. For
// example, n = 2 gives id "mine-2-<name>", padding 0.02, colour following (2 is even) and angle
// not following (2 % 3 is 2).
SavedLook lookNamed(std::string name, int n = 0) {
    SavedLook look;
    look.id = "mine-" + std::to_string(n) + "-" + name;
    look.name = std::move(name);
    look.basedOn = "straight";
    look.settings.padding = 0.01 * n;
    look.settings.frame = FrameStyle::window;
    look.settings.background = Background::mesh({0.1, 0.2, 0.3, 1}, {{{1, 0, 0, 0.5}, 0.2, 0.3, 0.4}});
    look.colorFollowsLook = n % 2 == 0;
    look.angleFollowsLook = n % 3 == 0;
    return look;
}

// Look i is lookNamed(prefix + " " + i, i), so looksCounting(5) equals the first five entries of
// looksCounting(7). KeepsAtMostFive relies on this.
std::vector<SavedLook> looksCounting(int count, std::string prefix = "Look") {
    std::vector<SavedLook> looks;
    for (int i = 0; i < count; ++i) looks.push_back(lookNamed(prefix + " " + std::to_string(i), i));
    return looks;
}

// These copy bytes one for one between text and the byte vector that Defaults stores, with no
// encoding step.
Defaults::Data bytes(std::string_view text) { return Defaults::Data(text.begin(), text.end()); }
std::string text(const Defaults::Data& data) { return std::string(data.begin(), data.end()); }

// A store over a folder of its own; reopen() stands for a restart of the process.
class MyLooksTest : public ::testing::Test {
protected:
    QTemporaryDir temporary;
    std::filesystem::path folder = std::filesystem::path(temporary.path().toStdString());
    std::unique_ptr<Defaults> defaults = Defaults::makeSuite("looks", folder);
    // This holds a reference to *defaults, so it must be declared after defaults to be built after
    // it.
    std::unique_ptr<MyLooks> looks = std::make_unique<MyLooks>(*defaults);

    // MyLooks is reset before its suite is replaced, so it never outlives the Defaults it refers
    // to.
    void reopen() {
        looks.reset();
        defaults = Defaults::makeSuite("looks", folder);
        looks = std::make_unique<MyLooks>(*defaults);
    }

    // The raw bytes go straight into the suite, and the store is reopened so the new MyLooks has
    // not read anything yet (a loaded store does not read the suite again).
    void storeDocument(std::string_view document) {
        ASSERT_TRUE(defaults->set(MyLooks::key, bytes(document)));
        reopen();
    }

    // This gives the raw stored text, or nullopt when the key is absent.
    std::optional<std::string> stored(std::string_view key = MyLooks::key) const {
        const auto data = defaults->data(key);
        return data ? std::optional(text(*data)) : std::nullopt;
    }
};

TEST_F(MyLooksTest, SavedLooksSurviveARestart) {
    EXPECT_TRUE(looks->load().empty());
    const auto saved = looksCounting(3);
    ASSERT_TRUE(looks->save(saved));
    EXPECT_EQ(looks->load(), saved);
    reopen();
    EXPECT_EQ(looks->load(), saved);

    // Saving an empty list writes a literal empty array rather than removing the key.
    ASSERT_TRUE(looks->save({}));
    EXPECT_EQ(stored(), "[]");
    reopen();
    EXPECT_TRUE(looks->load().empty());
}

TEST_F(MyLooksTest, KeepsAtMostFive) {
    // Seven stored by something else load as the first five; the next save writes five.
    storeDocument(encodedSavedLooksText(looksCounting(7)));
    const auto five = looksCounting(5);
    EXPECT_EQ(looks->load(), five);
    // Saving the loaded five shrinks the stored document as well, so the two extra entries are
    // gone from the suite.
    ASSERT_TRUE(looks->save(looks->load()));
    EXPECT_EQ(json::parse(*stored()).size(), 5u);

    // A list of six handed to save() keeps only its first five, both in memory and after a
    // restart.
    ASSERT_TRUE(looks->save(looksCounting(6, "Other")));
    EXPECT_EQ(looks->load(), looksCounting(5, "Other"));
    reopen();
    EXPECT_EQ(looks->load(), looksCounting(5, "Other"));
}

TEST_F(MyLooksTest, StoredFormHasTheSixKeys) {
    ASSERT_TRUE(looks->save({lookNamed("Mine", 0)}));
    const json document = json::parse(*stored());
    ASSERT_TRUE(document.is_array());
    ASSERT_EQ(document.size(), 1u);
    const json& entry = document[0];
    std::vector<std::string> keys;
    for (const auto& [key, value] : entry.items()) keys.push_back(key);
    std::sort(keys.begin(), keys.end());
    // The stored key is the British "colourFollowsLook", while the field is colorFollowsLook.
    EXPECT_EQ(keys, (std::vector<std::string>{"angleFollowsLook", "basedOn", "colourFollowsLook", "id", "name",
                                              "settings"}));
    // With n = 0, both 0 % 2 and 0 % 3 are zero, so both flags are true.
    EXPECT_EQ(entry["colourFollowsLook"], true);
    EXPECT_EQ(entry["angleFollowsLook"], true);
    EXPECT_EQ(entry["basedOn"], "straight");
    EXPECT_EQ(entry["settings"]["frame"], "window");
    EXPECT_EQ(stored()->find(' '), std::string::npos) << "compact text";
}

TEST_F(MyLooksTest, ReadingIgnoresOtherKeysAndKeyOrder) {
    json entry = json::parse(encodedSavedLooksText({lookNamed("Mine", 1)}))[0];
    entry["note"] = "kept by a later version";
    // The keys are shuffled and an unknown "note" key is added. The result must still equal
    // lookNamed("Mine", 1), whose flags are both false because 1 is odd and 1 % 3 is 1.
    const std::string reordered =
        R"([{"colourFollowsLook":false,"settings":)" + entry["settings"].dump() +
        R"(,"name":"Mine","note":1,"basedOn":"straight","id":"mine-1-Mine","angleFollowsLook":false}])";
    storeDocument(reordered);
    EXPECT_EQ(looks->load(), std::vector<SavedLook>{lookNamed("Mine", 1)});
}

// An unreadable document loads as no looks, yet its bytes are kept before anything can
// overwrite them, and survive the next save and a restart.
TEST_F(MyLooksTest, UnreadableDocumentLoadsAsNoneAndIsKept) {
    // Each case below breaks this valid two-look document in one way only. Several cases damage
    // just one entry, so a single bad entry makes the whole document unreadable.
    const json good = json::parse(encodedSavedLooksText(looksCounting(2)));
    auto without = [&](std::string_view key) {
        json d = good;
        d[1].erase(std::string(key));
        return d.dump();
    };
    auto withSettings = [&](const std::function<void(json&)>& change) {
        json d = good;
        change(d[0]["settings"]);
        return d.dump();
    };
    // The American spelling counts as a missing "colourFollowsLook", not as an alias.
    json americanSpelling = good;
    americanSpelling[0]["colorFollowsLook"] = americanSpelling[0]["colourFollowsLook"];
    americanSpelling[0].erase("colourFollowsLook");

    struct Case { const char* name; std::string document; };
    const Case cases[] = {
        {"not JSON", "[{\"id\": "},
        {"not an array", good[0].dump()},
        {"an entry without colourFollowsLook", without("colourFollowsLook")},
        {"colorFollowsLook instead", americanSpelling.dump()},
        {"an entry without settings", without("settings")},
        {"a flag as a string", [&] { json d = good; d[0]["angleFollowsLook"] = "true"; return d.dump(); }()},
        {"a name as a number", [&] { json d = good; d[1]["name"] = 4; return d.dump(); }()},
        {"settings without sheen", withSettings([](json& s) { s.erase("sheen"); })},
        {"an unknown frame", withSettings([](json& s) { s["frame"] = "Window"; })},
        {"an entry that is null", "[null]"},
        {"empty", ""},
    };
    // Each case must load as empty and copy the bytes verbatim under unreadableKey. The copy must
    // still be there after a save and a restart, and it is removed at the end so the next case
    // starts without one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        storeDocument(c.document);
        EXPECT_TRUE(looks->load().empty());
        EXPECT_EQ(stored(MyLooks::unreadableKey), c.document);
        EXPECT_EQ(stored(), c.document) << "left alone until the next save";

        ASSERT_TRUE(looks->save({lookNamed("New", 4)}));
        reopen();
        EXPECT_EQ(looks->load(), std::vector<SavedLook>{lookNamed("New", 4)});
        EXPECT_EQ(stored(MyLooks::unreadableKey), c.document);
        ASSERT_TRUE(defaults->remove(MyLooks::unreadableKey));
    }
}

// Values of another type than data, written by something else into the store's file, are
// kept as they are too.
TEST_F(MyLooksTest, AStoredValueThatIsNotReadableDataIsKeptWhateverItsType) {
    // The backing file is written by hand so the key can hold JSON values that are not data
    // values.
    const std::filesystem::path file = *defaults->file();
    // The two "$data" objects are still not read as data: one has text that is not base64, and the
    // other has an extra key.
    const json values[] = {
        json::parse(encodedSavedLooksText(looksCounting(2))),  // the document, but not as data
        json::array({1, 2}),
        "looks",
        7,
        nullptr,
        json{{"$data", "not base64!"}},
        json{{"$data", "W10="}, {"note", 1}},
    };
    for (const json& value : values) {
        SCOPED_TRACE(value.dump());
        // Both objects are dropped before the file is written, so nothing held in memory can write
        // over it.
        looks.reset();
        defaults.reset();
        std::filesystem::create_directories(file.parent_path());
        {
            std::ofstream out(file, std::ios::trunc);
            out << json{{std::string(MyLooks::key), value}}.dump();
        }
        reopen();
        EXPECT_TRUE(looks->load().empty());

        ASSERT_TRUE(looks->save({lookNamed("New", 4)}));
        reopen();
        EXPECT_EQ(looks->load(), std::vector<SavedLook>{lookNamed("New", 4)});
        std::ifstream in(file);
        const json document = json::parse(in);
        ASSERT_TRUE(document.contains(std::string(MyLooks::unreadableKey)));
        // The kept value is compared as JSON, so its type and shape must survive unchanged beside
        // the new document.
        EXPECT_EQ(document[std::string(MyLooks::unreadableKey)], value);
    }
}

// The unreadable bytes are set aside even though load() never ran, so the first save checks what
// it is about to overwrite.
TEST_F(MyLooksTest, ASaveBeforeAnyLoadStillKeepsAnUnreadableDocument) {
    storeDocument("{broken");
    ASSERT_TRUE(looks->save({lookNamed("New", 1)}));
    EXPECT_EQ(stored(MyLooks::unreadableKey), "{broken");
    EXPECT_EQ(looks->load(), std::vector<SavedLook>{lookNamed("New", 1)});
}

// Neither a missing document nor a readable one creates the unreadableKey entry.
TEST_F(MyLooksTest, ReadableOrMissingDocumentsKeepNothingAside) {
    EXPECT_TRUE(looks->load().empty());
    storeDocument(encodedSavedLooksText(looksCounting(1)));
    EXPECT_EQ(looks->load().size(), 1u);
    EXPECT_FALSE(defaults->contains(MyLooks::unreadableKey));
}

// After a save, the list in memory is what load() returns, and a later direct write to the suite
// is not seen.
TEST_F(MyLooksTest, OnceLoadedTheStoreIsNotReadAgain) {
    ASSERT_TRUE(looks->save(looksCounting(1)));
    ASSERT_TRUE(defaults->set(MyLooks::key, bytes(encodedSavedLooksText(looksCounting(3)))));
    EXPECT_EQ(looks->load(), looksCounting(1));
}

// A failed save returns false but still makes the new list current in memory, while the suite
// keeps the previous document. So a restart brings back before.
TEST_F(MyLooksTest, ASaveThatCannotPersistSaysSoAndKeepsTheStoredDocument) {
    const auto before = looksCounting(2);
    ASSERT_TRUE(looks->save(before));

    auto withNaN = looksCounting(3);
    withNaN[2].settings.background = Background::mesh({0, 0, 0, 1}, {{{1, 1, 1, 1}, 0.5, 0.5, nan}});
    auto badName = looksCounting(1);
    // A lone 0xE9 byte is not valid UTF-8, so encoding this name fails just as the NaN does.
    badName[0].name = "caf\xe9";   // Latin-1, not UTF-8

    // Both lists are tried in turn against the same stored document; neither replaces it.
    for (const auto& list : {withNaN, badName}) {
        EXPECT_FALSE(looks->save(list));
        // The new list is current in memory; the document on disk is the previous one.
        EXPECT_EQ(looks->load().size(), list.size());
        EXPECT_EQ(stored(), encodedSavedLooksText(before));
    }
    reopen();
    EXPECT_EQ(looks->load(), before);
}

TEST_F(MyLooksTest, ASaveToAReadOnlyStoreSaysSo) {
    // A read-only suite refuses the write, yet load() returns the list just handed to save().
    auto readOnly = Defaults::makeReadOnly(folder / "elsewhere.json");
    MyLooks store(*readOnly);
    EXPECT_FALSE(store.save(looksCounting(1)));
    EXPECT_EQ(store.load(), looksCounting(1));
}

// Saves racing on several threads, with loads among them: each time the store ends with the
// list that is current in memory, never an older one written late.
TEST(MyLooksRace, RacingSavesLeaveTheNewestListStored) {
    // An in-memory suite has no file, so the race exercises only the store's own ordering.
    auto defaults = Defaults::makeInMemory();
    auto looks = std::make_unique<MyLooks>(*defaults);
    auto stored = [&] { return text(*defaults->data(MyLooks::key)); };
    constexpr int threads = 6;
    constexpr int bursts = 40;
    // This counts the bursts in which the stored text differs from the encoding of the list the
    // store holds in memory at the end.
    int stale = 0;
    for (int burst = 0; burst < bursts; ++burst) {
        std::atomic<int> waiting = threads;
        std::atomic<int> failures = 0;
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t) {
            workers.emplace_back([&, t] {
                // Lengths run from 1 to 5, and names are unique per burst and thread, so any two
                // saves differ and every list is non-empty.
                const auto list = looksCounting(1 + (t + burst) % 5, "B" + std::to_string(burst) + "T" + std::to_string(t));
                // Start together, so the saves overlap.
                waiting--;
                while (waiting > 0) std::this_thread::yield();
                if (!looks->save(list)) failures++;
                // Every list has at least one look, so an empty load means a racing save left the
                // in-memory list inconsistent.
                if (looks->load().empty()) failures++;
            });
        }
        for (auto& w : workers) w.join();
        ASSERT_EQ(failures.load(), 0);
        // With all threads joined, the last list written must be the one current in memory, not an
        // older save finishing late.
        if (stored() != encodedSavedLooksText(looks->load())) stale++;
    }
    EXPECT_EQ(stale, 0);
}

// The cases show uniqueName prefixing "My " and taking the lowest free suffix from 2. The bare
// name is used whenever it is free, even if numbered ones exist. Case counts, so "my studio" does
// not clash. Canonically equal Unicode does clash. An empty base gives "My ", and then "My  2"
// with two spaces.
TEST(MyLooksName, UniqueNameCountsUpFromTwo) {
    auto named = [](std::initializer_list<const char*> names) {
        std::vector<SavedLook> looks;
        for (const char* name : names) looks.push_back(lookNamed(name));
        return looks;
    };
    struct Case { std::vector<SavedLook> looks; std::string base; std::string expected; };
    const Case cases[] = {
        {{}, "Studio", "My Studio"},
        {named({"My Studio"}), "Studio", "My Studio 2"},
        {named({"My Studio", "My Studio 2"}), "Studio", "My Studio 3"},
        {named({"My Studio 2"}), "Studio", "My Studio"},
        {named({"My Studio", "My Studio 3"}), "Studio", "My Studio 2"},
        {named({"my studio"}), "Studio", "My Studio"},
        {named({"My Cafe\u0301"}), "Caf\u00e9", "My Caf\u00e9 2"},   // canonically the same name
        {named({"My "}), "", "My  2"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MyLooks::uniqueName(c.base, c.looks), c.expected) << c.expected;
    }
}

// A precomposed é equals e followed by a combining acute, so names compare canonically. Each
// lambda then changes one field to show it takes part in ==.
TEST(SavedLookValue, EqualityComparesAllSixFieldsAndStringsCanonically) {
    const SavedLook a = lookNamed("Caf\u00e9", 2);
    SavedLook decomposed = a;
    decomposed.name = "Cafe\u0301";
    EXPECT_EQ(a, decomposed);
    auto differs = [&](const std::function<void(SavedLook&)>& change) {
        SavedLook b = a;
        change(b);
        return !(a == b);
    };
    EXPECT_TRUE(differs([](SavedLook& b) { b.id += "x"; }));
    EXPECT_TRUE(differs([](SavedLook& b) { b.basedOn = "plain"; }));
    EXPECT_TRUE(differs([](SavedLook& b) { b.settings.sheen.strength = 0.1; }));
    EXPECT_TRUE(differs([](SavedLook& b) { b.colorFollowsLook = !b.colorFollowsLook; }));
    EXPECT_TRUE(differs([](SavedLook& b) { b.angleFollowsLook = !b.angleFollowsLook; }));
}

// Inside tests the application's store is the test suite in the test's own folder, and the
// shared saved looks live there.
TEST(AppDefaults, IsTheTestSuiteInsideTests) {
    // appDefaults() returns the same object on each call. Inside tests it is a suite file under
    // Defaults::folder() / "suites" and is distinct from Defaults::standard().
    Defaults& store = appDefaults();
    EXPECT_EQ(&store, &appDefaults());
    ASSERT_TRUE(store.file());
    EXPECT_EQ(*store.file(), Defaults::folder() / "suites" / "com.dellowyn.korvane.tests.json");
    EXPECT_NE(&store, &Defaults::standard());

    // A fresh suite opened by the same name stands for a restart, and it reads back what
    // MyLooks::shared() saved.
    ASSERT_TRUE(MyLooks::shared().save({lookNamed("Shared", 1)}));
    auto reopened = Defaults::makeSuite("com.dellowyn.korvane.tests");
    MyLooks restarted(*reopened);
    EXPECT_EQ(restarted.load(), std::vector<SavedLook>{lookNamed("Shared", 1)});
}

}  // namespace
}  // namespace pelmora
