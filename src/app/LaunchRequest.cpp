/*
 * Turns a launch's arguments into a request, and carries requests and replies between launches as
 * length-prefixed lists of NUL-terminated fields. parse reads the arguments that
 * withoutWindowingOptions leaves, and fitted cuts a request to the wire limits. encode puts the
 * fields behind a four-byte length, and payloadLength reads that length back. decodeRequest and
 * decodeReply split the payload with fieldsOf and check each field against the limits in the
 * header.
 */
#include "app/LaunchRequest.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "app/TerminalQuoting.h"

namespace pelmora {
namespace {

// First field of every request; decodeRequest refuses a payload whose first field differs, so
// launches that disagree on it refuse each other's requests.
constexpr std::string_view magic = "pelmora/1";

std::string_view verbName(LaunchRequest::Verb verb) {
    switch (verb) {
    case LaunchRequest::Verb::activate:
        return "activate";
    case LaunchRequest::Verb::open:
        return "open";
    case LaunchRequest::Verb::beautify:
        return "beautify";
    }
    // Reached only for a value outside the enumeration, which is then sent as activate.
    return "activate";
}

std::optional<LaunchRequest::Verb> verbNamed(std::string_view name) {
    for (auto verb : {LaunchRequest::Verb::activate, LaunchRequest::Verb::open, LaunchRequest::Verb::beautify}) {
        if (verbName(verb) == name) return verb;
    }
    return std::nullopt;
}

// The NUL-terminated fields of a payload; none when the last one is not terminated.
std::optional<std::vector<std::string_view>> fieldsOf(std::span<const std::uint8_t> payload) {
    // The payload must end with a NUL, so every field, the last one included, is terminated; an
    // empty payload gives none.
    if (payload.empty() || payload.back() != 0) return std::nullopt;
    std::vector<std::string_view> fields;
    const auto* text = reinterpret_cast<const char*>(payload.data());
    std::size_t start = 0;
    // Each NUL closes the field begun after the previous one: "a\0\0" gives "a" and an empty
    // field. The views point into the payload and live only as long as its bytes.
    for (std::size_t at = 0; at < payload.size(); ++at) {
        if (payload[at] != 0) continue;
        fields.emplace_back(text + start, at - start);
        start = at + 1;
    }
    return fields;
}

std::vector<std::uint8_t> framed(const std::vector<std::string_view>& fields) {
    // The first four bytes are reserved and filled in with the length once the fields are
    // appended.
    std::vector<std::uint8_t> message(launch_message::headerSize, 0);
    for (const auto field : fields) {
        message.insert(message.end(), field.begin(), field.end());
        message.push_back(0);
    }
    const auto length = std::uint32_t(message.size() - launch_message::headerSize);
    // Big-endian: i = 0 takes bits 24 to 31, so a 300-byte payload gives the header 0, 0, 1, 44.
    for (int i = 0; i < 4; ++i) message[std::size_t(i)] = std::uint8_t(length >> (24 - 8 * i));
    return message;
}

// What the application object and its X11 platform read off the command line: with a value
// after them, and on their own. Some also take "=value" joined on.
constexpr std::array<std::string_view, 17> windowingOptionsWithValue{
    "platformpluginpath", "platform", "platformtheme", "qwindowgeometry", "geometry", "qwindowtitle",
    "title",              "qwindowicon", "icon",       "plugin",          "session",  "style",
    "stylesheet",         "qmljsdebugger", "display",  "name",            "visual"};
constexpr std::array<std::string_view, 7> windowingFlags{"reverse", "testability", "qdevel", "qdebug",
                                                         "widgetcount", "nograb", "dograb"};
constexpr std::array<std::string_view, 3> windowingOptionsJoined{"style=", "stylesheet=", "qmljsdebugger="};

template <std::size_t count>
bool isOneOf(std::string_view name, const std::array<std::string_view, count>& names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

bool isJoinedWindowingOption(std::string_view name) {
    return std::any_of(windowingOptionsJoined.begin(), windowingOptionsJoined.end(),
                       [name](std::string_view prefix) { return name.starts_with(prefix); });
}

}  // namespace

std::vector<std::string> withoutWindowingOptions(std::span<const std::string> arguments) {
    std::vector<std::string> left;
    for (std::size_t at = 0; at < arguments.size(); ++at) {
        const std::string& argument = arguments[at];
        // Everything from "--" on is kept, the "--" included, so parse still sees where the
        // options end.
        if (argument == "--") {
            left.insert(left.end(), arguments.begin() + std::ptrdiff_t(at), arguments.end());
            break;
        }
        std::string_view name = argument;
        // An argument without a leading dash, such as a file, stays.
        if (!name.starts_with('-')) {
            left.push_back(argument);
            continue;
        }
        // "-platform" and "--platform" both reduce to "platform".
        name.remove_prefix(name.starts_with("--") ? 2 : 1);
        // An option that takes a value drops the next argument too. As the last argument it has no
        // value to take, so it stays, and parse then reports it as unknown.
        if (isOneOf(name, windowingOptionsWithValue) && at + 1 < arguments.size()) {
            ++at;
        } else if (!isOneOf(name, windowingFlags) && !isJoinedWindowingOption(name)) {
            left.push_back(argument);
        }
    }
    return left;
}

// The first help, version or unknown option ends the parse, and later arguments are never read.
std::variant<LaunchRequest, LaunchInfo, std::string> LaunchRequest::parse(std::span<const std::string> arguments,
                                                                          const std::filesystem::path& workingFolder) {
    LaunchRequest request;
    bool beautify = false;
    bool optionsEnded = false;
    for (const auto& argument : arguments) {
        // Each option test checks optionsEnded first, so after "--" even "--help" is taken as a
        // file.
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && argument == "--beautify") {
            beautify = true;
        } else if (!optionsEnded && (argument == "--help" || argument == "-h")) {
            return LaunchInfo::usage;
        } else if (!optionsEnded && argument == "--version") {
            return LaunchInfo::version;
        } else if (!optionsEnded && argument.starts_with('-')) {
            return "Unknown option: " + quotedForTerminal(argument) + " (pelmora --help lists the options)";
        } else if (!argument.empty()) {
            const std::filesystem::path file(argument);
            // A relative name is joined to workingFolder without being resolved: "a.png" in /tmp
            // gives /tmp/a.png.
            request.files.push_back(file.is_absolute() ? file : workingFolder / file);
        }
    }
    // --beautify wins over files, files alone give open, and nothing at all leaves the default
    // activate.
    if (beautify) request.verb = Verb::beautify;
    else if (!request.files.empty()) request.verb = Verb::open;
    return request;
}

std::string launchUsage() {
    return "Usage:\n"
           "  pelmora                      bring the running Pelmora forward, or start it\n"
           "  pelmora FILE...              open the first image among the files in the editor\n"
           "  pelmora --beautify [FILE...] beautify the files, or the clipboard's image without files\n"
           "  pelmora --help | --version   print this text, or the name and version\n"
           "\"--\" ends the options: what follows is a file even when it starts with \"-\".\n";
}

namespace launch_message {

std::vector<std::uint8_t> encode(const LaunchRequest& request) {
    std::vector<std::string_view> fields{magic, verbName(request.verb)};
    // Paths go in as their native bytes. encode checks none of the limits; fitted cuts a request
    // to them.
    for (const auto& file : request.files) fields.emplace_back(file.native());
    return framed(fields);
}

std::vector<std::uint8_t> encode(const LaunchReply& reply) {
    if (!reply.error) return framed({"ok"});
    std::string_view text = *reply.error;
    // The error text is cut to maxReplyText bytes, the most decodeReply accepts.
    return framed({"error", text.substr(0, maxReplyText)});
}

std::optional<std::size_t> payloadLength(std::span<const std::uint8_t> header) {
    if (header.size() < headerSize) return std::nullopt;
    std::size_t length = 0;
    for (std::size_t i = 0; i < headerSize; ++i) length = (length << 8) | header[i];
    // A zero length or one over maxPayload is refused, so any length answered lies between 1 and
    // 65536.
    if (length == 0 || length > maxPayload) return std::nullopt;
    return length;
}

std::optional<LaunchRequest> decodeRequest(std::span<const std::uint8_t> payload) {
    if (payload.size() > maxPayload) return std::nullopt;
    const auto fields = fieldsOf(payload);
    // A request holds at least the magic and the verb.
    if (!fields || fields->size() < 2 || (*fields)[0] != magic) return std::nullopt;
    const auto verb = verbNamed((*fields)[1]);
    if (!verb) return std::nullopt;
    const std::size_t fileCount = fields->size() - 2;
    // activate carries no files and open carries at least one; beautify may carry none, which
    // stands for the clipboard.
    if (fileCount > maxFiles || (*verb == LaunchRequest::Verb::activate && fileCount > 0)) return std::nullopt;
    if (*verb == LaunchRequest::Verb::open && fileCount == 0) return std::nullopt;

    LaunchRequest request{*verb, {}};
    for (std::size_t i = 2; i < fields->size(); ++i) {
        const auto path = (*fields)[i];
        // Each path must be non-empty, at most maxPathBytes long and start with '/', the absolute
        // form that parse produces.
        if (path.empty() || path.size() > maxPathBytes || path.front() != '/') return std::nullopt;
        request.files.emplace_back(std::string(path));
    }
    return request;
}

std::optional<LaunchReply> decodeReply(std::span<const std::uint8_t> payload) {
    const auto fields = fieldsOf(payload);
    if (!fields) return std::nullopt;
    // Accepted replies are exactly "ok", or exactly "error" and its text; extra fields are
    // refused.
    if (fields->size() == 1 && (*fields)[0] == "ok") return LaunchReply{};
    if (fields->size() == 2 && (*fields)[0] == "error" && (*fields)[1].size() <= maxReplyText) {
        return LaunchReply{std::string((*fields)[1])};
    }
    return std::nullopt;
}

std::optional<Fitted> fitted(const LaunchRequest& request,
                             const std::function<bool(const std::filesystem::path&)>& mayBeTaken) {
    // Without files there is nothing to cut, and weighed stays 0.
    if (request.files.empty()) return Fitted{request, 0};
    Fitted fit{{request.verb, {}}, 0};
    std::optional<std::filesystem::path> firstRefused;
    // The payload's fields each end with a NUL.
    std::size_t payload = magic.size() + 1 + verbName(request.verb).size() + 1;
    for (const auto& file : request.files) {
        const std::size_t bytes = file.native().size();
        // An empty or overlong path is skipped, but it still counts as weighed.
        if (bytes > 0 && bytes <= maxPathBytes) {
            // The first file that would break the count or the payload size ends the loop, and
            // weighed then counts only the files before it.
            if (fit.request.files.size() == maxFiles || payload + bytes + 1 > maxPayload) break;
            // A refused file takes no room in the payload; only the first refused one is
            // remembered.
            if (mayBeTaken(file)) {
                fit.request.files.push_back(file);
                payload += bytes + 1;
            } else if (!firstRefused) {
                firstRefused = file;
            }
        }
        ++fit.weighed;
    }
    // When nothing was taken, the first refused file goes alone so the reply can say why; it
    // already passed the size check.
    if (fit.request.files.empty() && firstRefused) fit.request.files.push_back(*firstRefused);
    // Reached only when every file was empty or longer than maxPathBytes.
    if (fit.request.files.empty()) return std::nullopt;
    return fit;
}

}  // namespace launch_message

}  // namespace pelmora
