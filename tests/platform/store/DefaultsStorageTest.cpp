// How a store keeps its file: whole replacement, unreadable documents set aside, failures
// reported and recovered from.
#include "platform/store/Defaults.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/store/DefaultsTestSupport.h"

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
