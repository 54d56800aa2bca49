// Reading files the application did not write: never blocking, never more than asked for.
#include "platform/store/RegularFile.h"

#include <fstream>
#include <string>

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace pelmora::platform {
namespace {

// Gives each test its own temporary folder, with helpers to name and write files inside it.
class RegularFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(temporary.isValid()); }
    std::filesystem::path path(const char* name) const { return root / name; }
    void write(const char* name, const std::string& text) const { std::ofstream(path(name)) << text; }

    QTemporaryDir temporary;
    // Declared after temporary, so the folder exists before its path is read.
    std::filesystem::path root = temporary.path().toStdString();
};

TEST_F(RegularFileTest, ReadsAWholeFileUpToItsLimit) {
    write("entry", "[Desktop Entry]\nExec=pelmora\n");
    std::string bytes = "left over";
    // The file is 29 bytes, so a limit of 29 reads it whole; the old content of bytes is replaced.
    EXPECT_EQ(readRegularFile(path("entry"), 29, bytes), FileReadOutcome::read);
    EXPECT_EQ(bytes, "[Desktop Entry]\nExec=pelmora\n");
    // One byte below the file's size is refused, and bytes is left empty.
    EXPECT_EQ(readRegularFile(path("entry"), 28, bytes), FileReadOutcome::refused);
    EXPECT_TRUE(bytes.empty());
    write("empty", "");
    // An empty file fits a limit of zero.
    EXPECT_EQ(readRegularFile(path("empty"), 0, bytes), FileReadOutcome::read);
}

TEST_F(RegularFileTest, RefusesWhatIsNoRegularFileWithoutWaitingOnIt) {
    ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
    std::filesystem::create_directory(path("folder"));
    const struct {
        std::filesystem::path file;
        FileReadOutcome outcome;
    } cases[] = {
        {path("pipe"), FileReadOutcome::refused},            // opening it plainly waits for a writer
        {path("folder"), FileReadOutcome::refused},
        {"/dev/zero", FileReadOutcome::refused},             // endless
        {path("missing"), FileReadOutcome::missing},
        {path("missing") / "below", FileReadOutcome::missing},
    };
    for (const auto& c : cases) {
        std::string bytes;
        // Neither refused nor missing files leave anything in bytes.
        EXPECT_EQ(readRegularFile(c.file, 1024, bytes), c.outcome) << c.file;
        EXPECT_TRUE(bytes.empty()) << c.file;
    }
}

}  // namespace
}  // namespace pelmora::platform
