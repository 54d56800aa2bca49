/*
 * Tests WrittenFiles::shared(), which remembers files written by createNewFile and replaceFile. A
 * file stays recognised after a rename or when reached through a symlink, but not as a copy, as
 * the same bytes written by another program, or after an append. Only the newest capacity writes
 * are kept.
 */
#include "platform/desktop/WrittenFiles.h"

#include <fstream>
#include <string>
#include <vector>

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/desktop/UserFiles.h"

namespace pelmora::platform {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> writtenBytes(std::string_view text) { return {text.begin(), text.end()}; }

class WrittenFilesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(temporary.isValid()); }

    // The registry is shared by every test, so each test asks only about names in its own fresh
    // folder.
    bool ours(const std::string& name) const { return WrittenFiles::shared().contains(folder / name); }

    QTemporaryDir temporary;
    // Declared after temporary, so it is initialised from an already created directory.
    fs::path folder = temporary.path().toStdString();
};

TEST_F(WrittenFilesTest, WhatWeWroteIsOursWhereverItIsMovedAndUntilSomeoneElseWritesIt) {
    createNewFile(folder / "new.png", writtenBytes("new picture"));
    replaceFile(folder / "replaced.png", writtenBytes("replaced picture"));
    EXPECT_TRUE(ours("new.png"));
    EXPECT_TRUE(ours("replaced.png"));

    fs::create_directories(folder / "elsewhere");
    fs::rename(folder / "new.png", folder / "elsewhere" / "moved.png");
    EXPECT_TRUE(ours("elsewhere/moved.png"));
    fs::create_symlink(folder / "replaced.png", folder / "link.png");
    EXPECT_TRUE(ours("link.png"));

    // A copy, the same bytes written by another program, a rewrite in place: not ours.
    fs::copy_file(folder / "replaced.png", folder / "copy.png");
    std::ofstream(folder / "same.png", std::ios::binary) << "replaced picture";
    // Appending in place counts as someone else writing the file.
    std::ofstream(folder / "replaced.png", std::ios::binary | std::ios::app) << " and more";
    EXPECT_FALSE(ours("copy.png"));
    EXPECT_FALSE(ours("same.png"));
    EXPECT_FALSE(ours("replaced.png"));
    EXPECT_FALSE(ours("missing.png"));
    EXPECT_FALSE(ours("elsewhere"));
}

TEST_F(WrittenFilesTest, OnlyTheNewestWritesAreRemembered) {
    createNewFile(folder / "first.png", writtenBytes("first"));
    // capacity further writes push first.png out, while the oldest of them is still remembered.
    for (std::size_t i = 0; i < WrittenFiles::capacity; ++i) {
        createNewFile(folder / ("later " + std::to_string(i) + ".png"), writtenBytes("later"));
    }
    EXPECT_FALSE(ours("first.png"));
    EXPECT_TRUE(ours("later 0.png"));
}

}  // namespace
}  // namespace pelmora::platform
