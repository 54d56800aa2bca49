// How a store keeps its file: whole replacement, unreadable documents set aside, failures
// reported and recovered from.
#include "platform/store/Defaults.h"

#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/store/DefaultsTestSupport.h"
#include "support/NamedPipe.h"

namespace pelmora::platform {
namespace {

using namespace testing_support;
using nlohmann::json;

class DefaultsStorageTest : public DefaultsFolderTest {};

TEST_F(DefaultsStorageTest, WritesLeaveOnlyTheDocument) {
    auto store = Defaults::makeStandard(folder);
    EXPECT_FALSE(std::filesystem::exists(folder));  // nothing is made before the first write
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(store->set("key" + std::to_string(i), i));
    EXPECT_EQ(names(folder), std::set<std::string>{"defaults.json"});
    EXPECT_EQ(json::parse(contents(standardFile)).size(), 20u);
}

// A large existing document shrinks to the new one exactly, and the file is a new one put
// in place, not the old one rewritten: a hard link to the old file keeps the old bytes, so a
// crash during the write could not have left a mixture.
TEST_F(DefaultsStorageTest, AnExistingDocumentIsReplacedWhole) {
    json big = json::object();
    for (int i = 0; i < 100; ++i) big["key" + std::to_string(i)] = std::string(1000, char('a' + i % 26));
    writeBytes(standardFile, big.dump());
    const auto link = temporary.path().toStdString() + "/old-document";
    std::filesystem::create_hard_link(standardFile, link);

    auto store = Defaults::makeStandard(folder);
    for (int i = 1; i < 100; ++i) store->remove("key" + std::to_string(i));
    ASSERT_TRUE(store->set("key0", "small"));

    EXPECT_EQ(json::parse(contents(standardFile)), (json{{"key0", "small"}}));
    EXPECT_EQ(contents(link), big.dump());
    EXPECT_EQ(names(folder), std::set<std::string>{"defaults.json"});
}

// A temporary file left by a crash during a write is ignored: the document is the last
// complete one.
TEST_F(DefaultsStorageTest, ALeftoverTemporaryFileDoesNotMatter) {
    Defaults::makeStandard(folder)->set("kept", "yes");
    writeBytes(folder / ".defaults.json.Ab12Cd", R"({"kept": "half-writ)");
    auto store = Defaults::makeStandard(folder);
    EXPECT_EQ(store->string("kept"), "yes");
    EXPECT_TRUE(store->set("more", 1));
    EXPECT_EQ(Defaults::makeStandard(folder)->string("kept"), "yes");
}

TEST_F(DefaultsStorageTest, AnUnreadableDocumentIsSetAsideAndTheStoreStartsEmpty) {
    const std::vector<std::string> documents = {
        "", "{not json", "{\"a\": 1", "[1, 2]", "\"text\"", "42", "null", "{\"a\": 1} trailing",
        "{\"a\": \"caf\xe9\"}",  // not UTF-8
        std::string("{\"a\":\0 1}", 9),
        "{\"a\": " + std::string(65, '[') + std::string(65, ']') + "}",  // nested too deeply
    };
    for (const auto& document : documents) {
        std::filesystem::remove_all(folder);
        writeBytes(standardFile, document);

        auto store = Defaults::makeStandard(folder);
        EXPECT_FALSE(store->contains("a")) << document;
        EXPECT_FALSE(std::filesystem::exists(standardFile)) << document;
        EXPECT_EQ(contents(folder / "defaults.json.corrupt"), document);

        // The next write makes a fresh document and leaves the set-aside one alone.
        EXPECT_TRUE(store->set("b", true)) << document;
        EXPECT_EQ(json::parse(contents(standardFile)), (json{{"b", true}})) << document;
        EXPECT_EQ(contents(folder / "defaults.json.corrupt"), document);
    }
}

// Nesting up to the limit loads; the document is written back compactly, so its size does
// not grow with the square of its depth.
TEST_F(DefaultsStorageTest, ANestedDocumentWithinTheLimitLoadsAndIsWrittenCompactly) {
    // Brackets inside a string do not count.
    const std::string nested = std::string(63, '[') + R"("\"[{")" + std::string(63, ']');
    writeBytes(standardFile, "{\"a\": " + nested + "}");
    auto store = Defaults::makeStandard(folder);
    ASSERT_TRUE(store->contains("a"));
    ASSERT_TRUE(store->set("b", true));
    EXPECT_EQ(contents(standardFile), (json{{"a", json::parse(nested)}, {"b", true}}).dump() + "\n");
}

// A leftover temporary of a write that was killed is removed when the store starts; one a
// write still holds, and every file not named like a temporary of this store, stay.
TEST_F(DefaultsStorageTest, StaleTemporaryFilesAreRemovedAtStartUp) {
    const std::vector<std::string> stale = {".defaults.json.Ab12Cd", ".defaults.json.zzzzzz"};
    const std::vector<std::string> others = {
        "defaults.json.Ab12Cd", ".defaults.json.Ab12C", ".defaults.json.Ab12Cde", ".defaults.json.Ab-2Cd",
        ".defaults.json.corrupt", ".other.json.Ab12Cd", ".defaults.json.Busy12"};
    for (const auto& name : stale) writeBytes(folder / name, R"({"half": "writ)");
    for (const auto& name : others) writeBytes(folder / name, "other");
    std::filesystem::create_directory(folder / ".defaults.json.Dir123");
    std::filesystem::create_symlink(folder / ".other.json.Ab12Cd", folder / ".defaults.json.Lnk123");
    const int busy = ::open((folder / ".defaults.json.Busy12").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(busy, 0);
    ASSERT_EQ(::flock(busy, LOCK_EX), 0);  // as a write in progress holds it

    auto store = Defaults::makeStandard(folder);
    ::close(busy);
    std::set<std::string> expected(others.begin(), others.end());
    expected.insert({".defaults.json.Dir123", ".defaults.json.Lnk123"});
    EXPECT_EQ(names(folder), expected);

    // A store that only reads another application's file leaves everything alone.
    writeBytes(folder / ".defaults.json.Ab12Cd", "stale");
    Defaults::makeReadOnly(standardFile);
    EXPECT_TRUE(std::filesystem::exists(folder / ".defaults.json.Ab12Cd"));
}

// A named pipe where the document belongs is refused at once instead of waited on, and
// never written over.
TEST_F(DefaultsStorageTest, ANamedPipeInPlaceOfTheDocumentIsNotWaitedOn) {
    ASSERT_TRUE(testing_support::makeNamedPipe(standardFile));
    std::unique_ptr<Defaults> store;
    ASSERT_TRUE(testing_support::returnsWithoutAWriter(standardFile, [&] { store = Defaults::makeStandard(folder); }));
    EXPECT_FALSE(store->set("a", 1));
    EXPECT_TRUE(std::filesystem::is_fifo(standardFile));

    std::unique_ptr<Defaults> foreign;
    ASSERT_TRUE(testing_support::returnsWithoutAWriter(standardFile, [&] { foreign = Defaults::makeReadOnly(standardFile); }));
    EXPECT_FALSE(foreign->contains("a"));
}

TEST_F(DefaultsStorageTest, AnEarlierSetAsideDocumentIsKept) {
    writeBytes(folder / "defaults.json.corrupt", "first");
    writeBytes(standardFile, "second");
    Defaults::makeStandard(folder);
    writeBytes(standardFile, "third");
    Defaults::makeStandard(folder);
    EXPECT_EQ(contents(folder / "defaults.json.corrupt"), "first");
    EXPECT_EQ(contents(folder / "defaults.json.2.corrupt"), "second");
    EXPECT_EQ(contents(folder / "defaults.json.3.corrupt"), "third");
}

TEST_F(DefaultsStorageTest, SuitesSetAsideTheirOwnDocumentOnly) {
    writeBytes(standardFile, R"({"fine": true})");
    const auto suiteFile = folder / "suites" / "s.json";
    writeBytes(suiteFile, "garbage");
    EXPECT_FALSE(Defaults::makeSuite("s", folder)->contains("garbage"));
    EXPECT_EQ(contents(folder / "suites" / "s.json.corrupt"), "garbage");
    EXPECT_EQ(Defaults::makeStandard(folder)->boolValue("fine"), true);
}

// A document that exists but cannot be read is neither set aside nor written over: the
// store works in memory and says that its changes are not kept.
TEST_F(DefaultsStorageTest, ADocumentThatCannotBeReadIsNeverWrittenOver) {
    std::filesystem::create_directories(standardFile);  // reading a folder fails
    writeBytes(standardFile / "inside", "kept");

    auto store = Defaults::makeStandard(folder);
    EXPECT_FALSE(store->set("a", 1));
    EXPECT_EQ(store->integer("a"), 1);
    EXPECT_FALSE(store->remove("a"));
    EXPECT_EQ(contents(standardFile / "inside"), "kept");
    EXPECT_EQ(names(folder), std::set<std::string>{"defaults.json"});
}

// When the folder cannot be made, a write reports failure but the value is in the store;
// once the cause is gone the next write keeps every change, the earlier one too.
TEST_F(DefaultsStorageTest, AFailedWriteIsReportedAndMadeUpLater) {
    writeBytes(folder, "a file where the folder should be");
    auto store = Defaults::makeStandard(folder);
    EXPECT_FALSE(store->set("first", 1));
    EXPECT_EQ(store->integer("first"), 1);
    // Nothing changes, but the store is still not on disk.
    EXPECT_FALSE(store->set("first", 1));

    std::filesystem::remove(folder);
    EXPECT_TRUE(store->set("second", 2));
    auto reopened = Defaults::makeStandard(folder);
    EXPECT_EQ(reopened->integer("first"), 1);
    EXPECT_EQ(reopened->integer("second"), 2);
}

TEST_F(DefaultsStorageTest, InMemoryStoreTouchesNoFile) {
    auto store = Defaults::makeInMemory();
    EXPECT_TRUE(store->set("a", 1));
    EXPECT_TRUE(store->remove("a"));
    EXPECT_FALSE(std::filesystem::exists(folder));
}

}  // namespace
}  // namespace pelmora::platform
