/*
 * Turns a captured output request into file bytes, either on the calling thread or in a background
 * job. encoded renders the preset's image, reads its pixel size, then encodes it. encode and write
 * run that same step in a job that holds its own copy of the request, so the caller's request may
 * change or go away meanwhile. The job turns any exception into a failure value for the callback
 * instead of letting it escape the thread.
 */
#include "export/OutputRequest.h"

#include <utility>

#include "export/OutputFile.h"
#include "export/OutputRender.h"
#include "platform/tasks/Tasks.h"

namespace pelmora {

using platform::TaskPriority;

bool OutputRequest::operator==(const OutputRequest& other) const {
    // The source is compared by identity, not by pixels, so two requests on separate images with
    // equal contents are unequal.
    return source.isSameObject(other.source) && settings == other.settings &&
           preset == other.preset && format == other.format;
}

EncodedOutput OutputRequest::encoded() const {
    platform::Image image = renderForOutput(source, settings, preset);
    EncodedOutput output;
    // The size is taken before the move below, after which the image must not be read.
    output.width = image.width();
    output.height = image.height();
    // Moved in, so the encoder is the image's last holder and can let it go early.
    output.data = encodeOutput(std::move(image), format);
    return output;
}

void OutputRequest::encode(platform::TaskRunner& runner, QObject* context,
                           std::function<void(OutputResult<EncodedOutput>)> done) const {
    platform::runInBackground(
        runner, TaskPriority::userInitiated, context,
        [request = *this]() -> OutputResult<EncodedOutput> {
            try {
                return request.encoded();
            } catch (...) {
                return OutputFailure::current();
            }
        },
        std::move(done));
}

void OutputRequest::write(platform::TaskRunner& runner, QObject* context,
                          std::filesystem::path file,
                          std::function<void(std::optional<OutputFailure>)> done) const {
    platform::runInBackground(
        runner, TaskPriority::userInitiated, context,
        [request = *this, file = std::move(file)]() -> std::optional<OutputFailure> {
            try {
                const EncodedOutput output = request.encoded();
                writeOutputFile(file, output.data);
                return std::nullopt;
            } catch (...) {
                return OutputFailure::current();
            }
        },
        std::move(done));
}

}  // namespace pelmora
