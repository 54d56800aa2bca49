/*
 * Tests quotedForTerminal. Names a terminal can show must come back unchanged. Names with control
 * bytes, C1 controls or bytes that are not valid UTF-8 must come back as one line of shell
 * quoting, with plain runs in single quotes and each offending run as a $'…' escape. The last test
 * runs that quoting through bash and checks that the original bytes come back.
 */
#include "app/TerminalQuoting.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// Passed to posix_spawn so bash gets the test process's own environment.
extern char** environ;

namespace pelmora {
namespace {

// `what` labels the case in failure messages, `name` is the input and `shown` is the expected
// output.
struct Case {
    const char* what;
    std::string name;
    std::string shown;
};

// Names a terminal shows as they are: printed unchanged.
const std::vector<Case> printable{
    {"plain ASCII", "shot.png", "shot.png"},
    {"spaces and quotes", "it's a \"shot\" (1).png", "it's a \"shot\" (1).png"},
    {"German", "Bildschirmfoto äöü.png", "Bildschirmfoto äöü.png"},
    {"CJK", "截图 2024-01-01.png", "截图 2024-01-01.png"},
    {"four-byte UTF-8", "shot \xF0\x9F\x93\xB7.png", "shot \xF0\x9F\x93\xB7.png"},
    {"empty", "", ""},
};

// Names that would steer the terminal or break the line: quoted.
const std::vector<Case> steering{
    {"ESC clearing the screen", "x\033[2Jy.png", "'x'$'\\033''[2Jy.png'"},
    {"newline forging a line", "a\npelmora: b.png", "'a'$'\\n''pelmora: b.png'"},
    {"tab", "a\tb.png", "'a'$'\\t''b.png'"},
    {"backspaces hiding text", "evil\b\b\b\bgood.png", "'evil'$'\\b\\b\\b\\b''good.png'"},
    {"carriage return", "a\rb", "'a'$'\\r''b'"},
    {"DEL", "a\x7f.png", "'a'$'\\177''.png'"},
    {"C1 NEL in UTF-8", "a\xC2\x85" "b.png", "'a'$'\\302\\205''b.png'"},
    {"C1 CSI in UTF-8", "\xC2\x9B" "2J", "$'\\302\\233''2J'"},
    {"bytes that are not UTF-8", "bad\xFF\xFE.png", "'bad'$'\\377\\376''.png'"},
    {"Latin-1 name", "caf\xE9.png", "'caf'$'\\351''.png'"},
    {"lone continuation byte", "\x80x", "$'\\200''x'"},
    {"truncated sequence", "shot\xE4\xB8", "'shot'$'\\344\\270'"},
    {"overlong slash", "a\xC0\xAF" "b", "'a'$'\\300\\257''b'"},
    {"surrogate", "\xED\xA0\x80", "$'\\355\\240\\200'"},
    {"past U+10FFFF", "\xF4\x90\x80\x80", "$'\\364\\220\\200\\200'"},
    {"single quote next to a control", "it's\033", "'it'\\''s'$'\\033'"},
    {"digit after an escape", "\0331", "$'\\033''1'"},
    {"only a control", "\a", "$'\\a'"},
    {"valid UTF-8 kept around a control", "ä\nö", "'ä'$'\\n''ö'"},
};

TEST(TerminalQuotingTest, PrintableNamesArePrintedAsGiven) {
    for (const auto& c : printable) EXPECT_EQ(quotedForTerminal(c.name), c.shown) << c.what;
}

TEST(TerminalQuotingTest, NamesThatWouldSteerTheTerminalAreQuotedOnOneLine) {
    for (const auto& c : steering) {
        const std::string shown = quotedForTerminal(c.name);
        EXPECT_EQ(shown, c.shown) << c.what;
        // The quoted form holds nothing a terminal acts on: quoting it again changes nothing.
        EXPECT_EQ(quotedForTerminal(shown), shown) << c.what;
    }
}

// What bash prints for `printf %s QUOTED`; none when bash is not there or fails.
std::optional<std::string> bashPrints(const std::string& quoted) {
    const char* bash = "/bin/bash";
    // Returns nothing if bash is missing or not executable, so the caller can tell this apart from
    // a wrong result.
    if (::access(bash, X_OK) != 0) return std::nullopt;
    std::array<int, 2> pipe{};
    if (::pipe(pipe.data()) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, stdout becomes the pipe's write end and the read end is closed, so only the
    // parent reads.
    posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe[0]);
    // The quoted text is appended as it is, so bash parses the quoting itself. printf %s adds no
    // newline, so the output is exactly the decoded bytes.
    const std::string script = "printf %s " + quoted;
    std::vector<char*> arguments{const_cast<char*>(bash), const_cast<char*>("-c"), const_cast<char*>(script.c_str()),
                                 nullptr};
    pid_t child = 0;
    const int spawned = ::posix_spawn(&child, bash, &actions, nullptr, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe[1]);
    std::string printed;
    char buffer[256];
    // Reads until EOF. EOF comes only once every write end is closed, which is why the parent
    // closes pipe[1] first. A failed spawn skips the loop.
    for (ssize_t got; spawned == 0 && (got = ::read(pipe[0], buffer, sizeof buffer)) > 0;) {
        printed.append(buffer, std::size_t(got));
    }
    ::close(pipe[0]);
    // Checked only after both pipe ends are closed, so a failed spawn leaks no descriptor.
    if (spawned != 0) return std::nullopt;
    int status = 0;
    ::waitpid(child, &status, 0);
    // A signal or a non-zero exit counts as failure, not as output.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return printed;
}

TEST(TerminalQuotingTest, AQuotedNamePastedIntoAShellGivesTheSameBytes) {
    // Skips the whole test rather than failing each case when bash is absent.
    if (::access("/bin/bash", X_OK) != 0) GTEST_SKIP() << "no bash here";
    for (const auto& c : steering) {
        // An empty optional never equals a string, so a bash failure in the middle of the run
        // fails that case.
        EXPECT_EQ(bashPrints(quotedForTerminal(c.name)), c.name) << c.what;
    }
}

}  // namespace
}  // namespace pelmora
