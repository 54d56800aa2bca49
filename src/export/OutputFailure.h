#pragma once

#include <exception>
#include <optional>
#include <string>
#include <variant>

#include "export/OutputFile.h"
#include "render/RenderError.h"

namespace pelmora {

// Why an output job ended without its result: a render or encode error, a file that could
// not be written, or anything else. A plain value that crosses back to the main thread,
// where the editor shows `text()`.
class OutputFailure {
public:
    struct Other {
        bool operator==(const Other&) const = default;
    };
    using Value = std::variant<RenderError, OutputFileError, Other>;

    OutputFailure(RenderError error) : value_(std::move(error)) {}
    OutputFailure(OutputFileError error) : value_(std::move(error)) {}
    OutputFailure(Other other) : value_(other) {}

    // The failure of the exception being handled; call only inside a catch block.
    static OutputFailure current();

    const Value& value() const { return value_; }
    const RenderError* renderError() const { return std::get_if<RenderError>(&value_); }
    const OutputFileError* fileError() const { return std::get_if<OutputFileError>(&value_); }

    // "Too large to make at this size. Try a smaller size." for a canvas over the limit,
    // "Couldn't render this screenshot. …" for any other render error, the file error's own
    // sentence, or "Something went wrong. …".
    std::string text() const;

private:
    Value value_;
};

// What an output job hands back: its result or why there is none.
template <class T>
using OutputResult = std::variant<T, OutputFailure>;

}  // namespace pelmora
