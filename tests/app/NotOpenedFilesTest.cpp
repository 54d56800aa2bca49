/*
 * Tests NotOpenedFiles::lines, which turns paths and their display names into one "name: reason"
 * line per file, in the order given. The cases cover a missing file, unreadable content whatever
 * the extension, a truncated PNG, oversized headers, a directory, and names with control
 * characters, which are shell-quoted so that one file stays on one line. An optional count of
 * files never examined is added as a final line, worded for one file or for several.
 */
#include "app/NotOpenedFiles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "intake/IntakeFixtures.h"

namespace pelmora {
namespace {

using testing::pngHeader;
using testing::pngOf;
using testing::writeFile;

class NotOpenedFilesTest : public ::testing::Test {
protected:
    // Each test gets its own temporary folder; path() joins names under it.
    QTemporaryDir folder;
    std::filesystem::path path(const std::string& name) const {
        return std::filesystem::path(folder.path().toStdString()) / name;
    }
};

TEST_F(NotOpenedFilesTest, EachFileIsNamedAsGivenWithWhyItDidNotOpen) {
    // A valid 30 by 20 PNG cut to half its bytes, which is expected to read as an unreadable
    // image.
    auto truncated = pngOf(30, 20);
    truncated.resize(truncated.size() / 2);
    std::filesystem::create_directory(path("folder.png"));
    struct Case {
        std::filesystem::path file;
        std::string name;
        const char* reason;
    };
    // Names are printed as given, apart from the paths, so "shots/note.png" and "./huge.png"
    // appear verbatim. A 16384 by 7325 header is also expected as too large.
    const Case cases[] = {
        {path("gone.png"), "gone.png", "no such file"},
        {writeFile(path("note.txt"), {'n', 'o', 't', 'e'}), "note.txt",
         "not an image Pelmora can read (PNG, JPEG, TIFF, HEIC, GIF, BMP or WebP)"},
        // An image by its name that holds none.
        {writeFile(path("note.png"), {'n', 'o', 't', 'e'}), "shots/note.png",
         "not an image Pelmora can read (PNG, JPEG, TIFF, HEIC, GIF, BMP or WebP)"},
        {writeFile(path("truncated.png"), truncated), path("truncated.png").native(),
         "not an image Pelmora can read (PNG, JPEG, TIFF, HEIC, GIF, BMP or WebP)"},
        {writeFile(path("huge.png"), pngHeader(20000, 100)), "./huge.png",
         "too large for Pelmora (up to 16,384 px on a side)"},
        {writeFile(path("vast"), pngHeader(16384, 7325)), "vast", "too large for Pelmora (up to 16,384 px on a side)"},
        {path("folder.png"), "folder.png", "not an image Pelmora can read (PNG, JPEG, TIFF, HEIC, GIF, BMP or WebP)"},
    };
    std::vector<std::filesystem::path> files;
    std::vector<std::string> names;
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        files.push_back(c.file);
        names.push_back(c.name);
        expected.push_back(c.name + ": " + c.reason);
    }
    EXPECT_EQ(NotOpenedFiles::lines(files, names), expected);
}

// A name that would steer the terminal, or forge a line of its own, is quoted: one file
// stays one line.
TEST_F(NotOpenedFilesTest, ANameWithControlCharactersIsQuotedOnItsOwnLine) {
    // The expected lines use shell $'...' quoting: the newline becomes $'\n', the escape byte
    // becomes $'\033', and plain runs sit in single quotes.
    const std::vector<std::filesystem::path> files{path("gone\n.png"), path("x\033[2J.png")};
    const std::vector<std::string> names{"gone\npelmora: forged.png", "x\033[2J.png"};
    EXPECT_EQ(NotOpenedFiles::lines(files, names),
              (std::vector<std::string>{"'gone'$'\\n''pelmora: forged.png': no such file",
                                        "'x'$'\\033''[2J.png': no such file"}));
}

TEST_F(NotOpenedFilesTest, FilesNeverLookedAtAreCountedInALineOfTheirOwn) {
    const std::vector<std::filesystem::path> files{path("gone.png")};
    const std::vector<std::string> names{"gone.png"};
    // The third argument counts the files never examined: 3 gives the plural line, 1 the singular
    // "file was".
    EXPECT_EQ(NotOpenedFiles::lines(files, names, 3),
              (std::vector<std::string>{"gone.png: no such file",
                                        "3 more files were not looked at (more than one launch hands over)"}));
    EXPECT_EQ(NotOpenedFiles::lines(files, names, 1).back(),
              "1 more file was not looked at (more than one launch hands over)");
}

}  // namespace
}  // namespace pelmora
