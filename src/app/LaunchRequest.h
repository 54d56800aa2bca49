#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace pelmora {

// A launch that only prints something and asks the running application nothing.
enum class LaunchInfo { usage, version };

// What one launch of the program asks of the running application: come forward, open the
// first image among some files, or beautify files or (without files) the clipboard.
struct LaunchRequest {
    enum class Verb { activate, open, beautify };
    Verb verb = Verb::activate;
    std::vector<std::filesystem::path> files;   // absolute, in the order given

    bool operator==(const LaunchRequest&) const = default;

    // The program's arguments, without the program's own name:
    //   (nothing)                 activate
    //   FILE…                     open
    //   --beautify [FILE…]        beautify
    //   --help, -h / --version    only print the usage / the name and version
    // "--" ends the options; relative files are taken from `workingFolder`. An unknown
    // option gives its error text instead, the option in it quoted as a terminal shows it.
    static std::variant<LaunchRequest, LaunchInfo, std::string> parse(std::span<const std::string> arguments,
                                                                      const std::filesystem::path& workingFolder);
};

// What `--help` prints: the forms of a launch, one a line.
std::string launchUsage();

// `arguments` without the options that Qt's application object takes off them itself (and
// the value each of those takes), so that what is left can be parsed before anything opens
// a display. Qt reads a "--" prefix as "-" too; "--" on its own ends the options, and all
// that follows it stays.
std::vector<std::string> withoutWindowingOptions(std::span<const std::string> arguments);

// The answer the running application gives to a forwarded request: none when it was taken,
// else the text to show the user.
struct LaunchReply {
    std::optional<std::string> error;
    bool operator==(const LaunchReply&) const = default;
};

// The bytes of requests and replies between two launches on the instance socket. A message
// is a 4-byte big-endian length and that many bytes of NUL-terminated fields:
//   request  "pelmora/1", verb ("activate" | "open" | "beautify"), then one absolute path each
//   reply    "ok" | "error", text
// Anything else is refused whole: a wrong length, a missing terminator, an unknown verb, a
// relative or overlong path, more files than allowed, files for "activate".
namespace launch_message {

constexpr std::size_t headerSize = 4;
constexpr std::size_t maxPayload = 64 * 1024;
constexpr std::size_t maxFiles = 256;
constexpr std::size_t maxPathBytes = 4096;
constexpr std::size_t maxReplyText = 1024;

std::vector<std::uint8_t> encode(const LaunchRequest& request);
std::vector<std::uint8_t> encode(const LaunchReply& reply);
// The payload's length from a message's first four bytes; none when over the limit.
std::optional<std::size_t> payloadLength(std::span<const std::uint8_t> header);
std::optional<LaunchRequest> decodeRequest(std::span<const std::uint8_t> payload);
std::optional<LaunchReply> decodeReply(std::span<const std::uint8_t> payload);

// `request` cut to what a running application takes, for a launch to forward. The running
// application only ever uses the first readable image, so what cannot be that goes: a path
// over the limit (no file can be opened by it), a file `mayBeTaken` refuses, and whatever
// comes after the files that fit the count and size limits. When every file that fits is
// refused, the first of them stays, so the answer says why. `weighed` counts the request's
// files, from the first, that were looked at; those after it did not fit. None when a
// request with files has no file that fits at all (every one was weighed then): without
// files it would ask for something else.
struct Fitted {
    LaunchRequest request;
    std::size_t weighed = 0;
};
std::optional<Fitted> fitted(const LaunchRequest& request,
                             const std::function<bool(const std::filesystem::path&)>& mayBeTaken);

}  // namespace launch_message

}  // namespace pelmora
