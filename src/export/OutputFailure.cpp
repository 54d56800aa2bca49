/*
 * Turns the exception being handled into an OutputFailure, and that failure into the sentence the
 * user sees: render errors get one of two fixed sentences, file errors their own.
 */
#include "export/OutputFailure.h"

namespace pelmora {

OutputFailure OutputFailure::current() {
    try {
        // Rethrows the exception in flight so the catch clauses sort it by type; called outside a
        // catch block this ends in std::terminate.
        throw;
    } catch (const RenderError& error) {
        return error;
    } catch (const OutputFileError& error) {
        return error;
    } catch (...) {
        return Other{};
    }
}

std::string OutputFailure::text() const {
    if (const RenderError* error = renderError()) {
        if (error->kind() == RenderError::Kind::canvasTooLarge) {
            return "Too large to make at this size. Try a smaller size.";
        }
        return "Couldn't render this screenshot. Try again, or send feedback if it keeps happening.";
    }
    if (const OutputFileError* error = fileError()) return error->description();
    return "Something went wrong. Try again, or send feedback if it keeps happening.";
}

}  // namespace pelmora
