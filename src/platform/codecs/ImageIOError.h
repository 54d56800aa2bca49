#pragma once

#include <stdexcept>
#include <string>

namespace pelmora::platform {

// Why an image could not be read or written. Thrown by ImageIO; the caller picks the text
// it shows from the kind, and the message says what exactly went wrong.
class ImageIOError : public std::runtime_error {
public:
    enum class Kind {
        unreadableFile,  // the file could not be opened or read
        unsupported,     // not an image format read here, or a variant of one that is not
        tooLarge,        // a side outside 1 to 16,384 pixels, or more than 120,000,000 pixels
        corrupt,         // truncated or damaged data
        outOfMemory,     // the bitmap could not be had although it is within the limits
        encodingFailed,  // the encoder gave no data
    };

    ImageIOError(Kind kind, const std::string& message)
        : std::runtime_error(message), kind_(kind) {}

    Kind kind() const { return kind_; }
    std::string message() const { return what(); }

private:
    Kind kind_;
};

}  // namespace pelmora::platform
