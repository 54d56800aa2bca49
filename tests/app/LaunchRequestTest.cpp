/*
 * Tests how a launch turns its command-line arguments into a LaunchRequest (a verb and absolute
 * files), a LaunchInfo for help or version, or an error text. It also tests how Qt's windowing
 * options are set aside before that parse. The rest covers launch_message, the byte format that
 * carries a request from a later launch to the running one and a reply back. That format is a
 * four-byte big-endian length header followed by a payload of NUL-terminated fields: protocol tag,
 * verb, then paths. fitted trims a request to the format's limits so that what is sent always
 * decodes.
 */
#include "app/LaunchRequest.h"

#include <gtest/gtest.h>

namespace pelmora {
namespace {

using Verb = LaunchRequest::Verb;
namespace message = launch_message;

// Fixes the working folder so every relative name gets a known absolute prefix; the variant holds
// a request, help/version info, or an error text.
std::variant<LaunchRequest, LaunchInfo, std::string> parse(std::vector<std::string> arguments) {
    return LaunchRequest::parse(arguments, "/home/ana/work");
}

// The verb comes from --beautify wherever it stands, from files (open), or from nothing
// (activate).
TEST(LaunchRequestTest, TheArgumentsChooseTheVerbAndFilesBecomeAbsolute) {
    struct Case {
        std::vector<std::string> arguments;
        LaunchRequest expected;
    };
    // After "--", "--beautify" is a file name. An empty argument is skipped rather than becoming
    // the working folder.
    const Case cases[] = {
        {{}, {Verb::activate, {}}},
        {{"shot.png"}, {Verb::open, {"/home/ana/work/shot.png"}}},
        {{"/tmp/a.png", "b.png"}, {Verb::open, {"/tmp/a.png", "/home/ana/work/b.png"}}},
        {{"--beautify"}, {Verb::beautify, {}}},
        {{"--beautify", "shot.png"}, {Verb::beautify, {"/home/ana/work/shot.png"}}},
        {{"shot.png", "--beautify"}, {Verb::beautify, {"/home/ana/work/shot.png"}}},
        {{"--", "--beautify"}, {Verb::open, {"/home/ana/work/--beautify"}}},
        {{"", "shot.png"}, {Verb::open, {"/home/ana/work/shot.png"}}},
    };
    for (const auto& c : cases) {
        const auto parsed = parse(c.arguments);
        // Google Test evaluates the streamed message only when the assertion fails, so
        // std::get<std::string> runs only when the parse gave an error.
        ASSERT_TRUE(std::holds_alternative<LaunchRequest>(parsed)) << std::get<std::string>(parsed);
        EXPECT_EQ(std::get<LaunchRequest>(parsed), c.expected) << c.arguments.size();
    }
}

// The error names the first unknown option even with files after it, and single-dash options are
// treated the same way.
TEST(LaunchRequestTest, AnUnknownOptionGivesItsErrorTextNamingHelp) {
    EXPECT_EQ(std::get<std::string>(parse({"--frobnicate", "a.png"})),
              "Unknown option: --frobnicate (pelmora --help lists the options)");
    EXPECT_EQ(std::get<std::string>(parse({"-x"})), "Unknown option: -x (pelmora --help lists the options)");
    // An option that would steer the terminal is quoted, on the one line.
    EXPECT_EQ(std::get<std::string>(parse({"--x\033]0;owned\a"})),
              "Unknown option: '--x'$'\\033'']0;owned'$'\\a' (pelmora --help lists the options)");
}

// What Qt's application object would take goes before the parse that runs without a
// display; what is left is the launch's own, mistakes included.
TEST(LaunchRequestTest, OptionsForQtsWindowingAreSetAsideBeforeTheParse) {
    using Arguments = std::vector<std::string>;
    struct Case {
        Arguments arguments;
        Arguments left;
    };
    // Options that take a value (-platform, --platform, -display, -name, -qwindowgeometry,
    // -geometry) go with their value. -style=fusion goes as one word, and -reverse goes alone. A
    // trailing -platform with no value stays, nothing after "--" is removed, and an unknown -x
    // stays for the parse to refuse.
    const Case cases[] = {
        {{"--bogus"}, {"--bogus"}},
        {{"-platform", "offscreen", "a.png"}, {"a.png"}},
        {{"--platform", "xcb", "--beautify"}, {"--beautify"}},
        {{"-display", ":1", "-reverse", "-style=fusion", "-name", "pm", "a.png"}, {"a.png"}},
        {{"-qwindowgeometry", "300x200", "-geometry", "10x10", "--help"}, {"--help"}},
        {{"a.png", "-platform"}, {"a.png", "-platform"}},   // no value: Qt leaves it too
        {{"--", "-platform", "xcb"}, {"--", "-platform", "xcb"}},
        {{"-reverse", "-x"}, {"-x"}},
    };
    for (const auto& c : cases) {
        // front() labels failures; every case has at least one argument, so it is defined.
        EXPECT_EQ(withoutWindowingOptions(c.arguments), c.left) << c.arguments.front();
    }
    // Set aside first, the parse sees only "--bogus" and names it, not "-platform".
    EXPECT_EQ(std::get<std::string>(parse(withoutWindowingOptions(Arguments{"-platform", "xcb", "--bogus"}))),
              "Unknown option: --bogus (pelmora --help lists the options)");
}

// --help, -h and --version win over files and --beautify, wherever they stand, but after "--" they
// are file names.
TEST(LaunchRequestTest, HelpAndVersionOnlyPrintUnlessTheOptionsHaveEnded) {
    EXPECT_EQ(std::get<LaunchInfo>(parse({"--help"})), LaunchInfo::usage);
    EXPECT_EQ(std::get<LaunchInfo>(parse({"a.png", "-h"})), LaunchInfo::usage);
    EXPECT_EQ(std::get<LaunchInfo>(parse({"--beautify", "--version"})), LaunchInfo::version);
    const auto file = parse({"--", "--help"});
    ASSERT_TRUE(std::holds_alternative<LaunchRequest>(file));
    EXPECT_EQ(std::get<LaunchRequest>(file).files, std::vector<std::filesystem::path>{"/home/ana/work/--help"});
    // The usage text must show each launch form; only these substrings are checked.
    const std::string usage = launchUsage();
    for (const char* form : {"pelmora FILE...", "pelmora --beautify [FILE...]", "pelmora --help"})
        EXPECT_NE(usage.find(form), std::string::npos) << form;
}

// Each request is encoded, its header is read back as the payload's exact length, and the payload
// decodes to the same request. Paths with a space or a newline survive because fields end at NUL.
TEST(LaunchRequestTest, RequestsAndRepliesSurviveTheirMessages) {
    const LaunchRequest requests[] = {
        {Verb::activate, {}},
        {Verb::open, {"/tmp/a b.png", "/tmp/line\nbreak.png"}},
        {Verb::beautify, {}},
        {Verb::beautify, {"/tmp/c.jpg"}},
    };
    for (const auto& request : requests) {
        const auto bytes = message::encode(request);
        const auto length = message::payloadLength(std::span(bytes).first(message::headerSize));
        ASSERT_EQ(length, bytes.size() - message::headerSize);
        EXPECT_EQ(message::decodeRequest(std::span(bytes).subspan(message::headerSize)), request);
    }
    // An empty reply (success) and one with error text both round-trip.
    for (const LaunchReply& reply : {LaunchReply{}, LaunchReply{"Pelmora couldn't read an image from that."}}) {
        const auto bytes = message::encode(reply);
        EXPECT_EQ(message::decodeReply(std::span(bytes).subspan(message::headerSize)), reply);
    }
}

// Bytes of a payload; the s-suffixed literals below keep their embedded NULs because std::string
// carries its size.
std::vector<std::uint8_t> payload(std::string_view text) { return {text.begin(), text.end()}; }

// Each malformed payload gives nullopt: no partial request is ever returned.
TEST(LaunchRequestTest, MalformedRequestsAreRefusedWhole) {
    using namespace std::string_literals;
    // The loop runs maxFiles + 1 times, one file over the cap.
    const std::string tooManyFiles = [] {
        std::string text = "pelmora/1\0open\0"s;
        for (std::size_t i = 0; i <= message::maxFiles; ++i) text += "/tmp/a.png\0"s;
        return text;
    }();
    // The path is "/" plus maxPathBytes letters, one byte over the cap.
    const std::string overlongPath = "pelmora/1\0open\0/"s + std::string(message::maxPathBytes, 'a') + "\0"s;
    const std::string cases[] = {
        ""s,
        "pelmora/1"s,                                 // not terminated
        "pelmora/1\0"s,                               // no verb
        "pelmora/2\0activate\0"s,                     // another protocol
        "pelmora/1\0delete\0/tmp/a.png\0"s,           // unknown verb
        "pelmora/1\0open\0"s,                         // nothing to open
        "pelmora/1\0open\0relative.png\0"s,           // not absolute
        "pelmora/1\0open\0\0"s,                       // empty path
        "pelmora/1\0open\0/tmp/a.png"s,               // last field not terminated
        "pelmora/1\0activate\0/tmp/a.png\0"s,         // files for activate
        tooManyFiles,
        overlongPath,
    };
    for (const auto& c : cases) EXPECT_EQ(message::decodeRequest(payload(c)), std::nullopt) << c.size();
}

TEST(LaunchRequestTest, AnnouncedLengthsOverTheCapOrOfNothingAreRefused) {
    // Builds a big-endian header: the first byte holds the highest eight bits.
    const auto header = [](std::uint32_t length) {
        return std::vector<std::uint8_t>{std::uint8_t(length >> 24), std::uint8_t(length >> 16),
                                         std::uint8_t(length >> 8), std::uint8_t(length)};
    };
    // A zero length is refused, maxPayload itself is accepted, and anything above it is refused. A
    // header shorter than four bytes is refused too.
    EXPECT_EQ(message::payloadLength(header(0)), std::nullopt);
    EXPECT_EQ(message::payloadLength(header(message::maxPayload)), message::maxPayload);
    EXPECT_EQ(message::payloadLength(header(message::maxPayload + 1)), std::nullopt);
    EXPECT_EQ(message::payloadLength(header(0xFFFFFFFF)), std::nullopt);
    EXPECT_EQ(message::payloadLength(std::vector<std::uint8_t>{0, 0, 1}), std::nullopt);
}

TEST(LaunchRequestTest, ALongErrorTextIsCutToTheReplyLimit) {
    // encode cuts the error text of 5,000 characters; the decoded text is exactly maxReplyText
    // long.
    const auto bytes = message::encode(LaunchReply{std::string(5000, 'x')});
    const auto reply = message::decodeReply(std::span(bytes).subspan(message::headerSize));
    ASSERT_TRUE(reply && reply->error);
    EXPECT_EQ(reply->error->size(), message::maxReplyText);
}


TEST(LaunchRequestTest, AForwardedRequestIsCutToWhatTheRunningApplicationTakes) {
    // Stands for "is an image file": the files named .png.
    const auto isImage = [](const std::filesystem::path& file) { return file.extension() == ".png"; };
    // Each path is "/s/" plus nameBytes characters (padding 'n's, then the index) plus ".png", so
    // nameBytes + 7 bytes; with 1,000 that is 1,007, or 1,008 with its NUL.
    const auto files = [](std::size_t count, std::size_t nameBytes) {
        std::vector<std::filesystem::path> made;
        for (std::size_t i = 0; i < count; ++i) {
            const auto number = std::to_string(i);
            made.emplace_back("/s/" + std::string(nameBytes - number.size(), 'n') + number + ".png");
        }
        return made;
    };
    const std::filesystem::path overlong("/s/" + std::string(5000, 'x') + ".png");
    const auto many = files(300, 8);
    const auto long300 = files(300, 1000);
    // Three hundred files, of which only the last is an image.
    std::vector<std::filesystem::path> notesThenImage;
    for (int i = 0; i < 299; ++i) notesThenImage.emplace_back("/s/note-" + std::to_string(i) + ".txt");
    notesThenImage.emplace_back("/s/zz-shot.png");
    struct Case {
        const char* name;
        LaunchRequest request;
        std::optional<std::vector<std::filesystem::path>> sent;
        std::size_t weighed;   // of the request's files, from the first
    };
    // fitted keeps the first 256 files of 300. It drops an overlong path but keeps the files after
    // it, and drops non-images when any image is present. With no image it keeps only the first
    // file. It gives nullopt when no file fits, and an empty list when there were no files.
    const Case cases[] = {
        {"more files than allowed", {Verb::beautify, many}, std::vector(many.begin(), many.begin() + 256), 256},
        // 65 fields of 1,008 bytes and the 15 of "pelmora/1" and "open" make 65,535 bytes.
        {"more bytes than allowed", {Verb::open, long300}, std::vector(long300.begin(), long300.begin() + 65), 65},
        {"an argument over the limit", {Verb::beautify, {overlong, "/s/good.png"}}, {{"/s/good.png"}}, 2},
        {"files that are no images", {Verb::beautify, {"/s/a.txt", "/s/b", "/s/good.png"}}, {{"/s/good.png"}}, 3},
        {"many files that are no images before one", {Verb::open, notesThenImage}, {{"/s/zz-shot.png"}}, 300},
        {"no image at all", {Verb::open, {"/s/a.txt", "/s/b"}}, {{"/s/a.txt"}}, 2},
        {"nothing that fits", {Verb::beautify, {overlong}}, std::nullopt, 1},
        {"no files", {Verb::beautify, {}}, {{}}, 0},
    };
    // weighed counts how many of the request's files fitted looked at, from the first.
    for (const auto& c : cases) {
        const auto fitted = message::fitted(c.request, isImage);
        ASSERT_EQ(fitted.has_value(), c.sent.has_value()) << c.name;
        if (!fitted) continue;
        EXPECT_EQ(fitted->request.verb, c.request.verb) << c.name;
        EXPECT_EQ(fitted->request.files, *c.sent) << c.name;
        EXPECT_EQ(fitted->weighed, c.weighed) << c.name;
        // What is sent is never refused.
        const auto bytes = message::encode(fitted->request);
        EXPECT_EQ(message::decodeRequest(std::span(bytes).subspan(message::headerSize)), fitted->request) << c.name;
    }
}

}  // namespace
}  // namespace pelmora
