#include "app/DisplayOpeningGuard.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include <QString>

namespace pelmora {
namespace {

// The guard alive now; Qt's handler is a plain function and finds it here.
DisplayOpeningGuard* active = nullptr;

bool isSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// Why no display could be opened: from the environment, else from what Qt said (`said`, its
// messages in order, then its fatal one).
std::string noDisplayLine(const std::vector<QString>& said, const QString& fatal) {
    std::string why;
    if (!isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY")) {
        why = "neither DISPLAY nor WAYLAND_DISPLAY is set";
    } else {
        // The platform's own words ("could not connect to display :5") come first; Qt's fatal
        // text is only the general one.
        const QString& first = said.empty() ? fatal : said.front();
        why = first.section('\n', 0, 0).trimmed().toStdString();
    }
    return "pelmora: no display could be opened: " + why;
}

}  // namespace

DisplayOpeningGuard::DisplayOpeningGuard() {
    active = this;
    previous_ = qInstallMessageHandler(&DisplayOpeningGuard::hold);
}

DisplayOpeningGuard::~DisplayOpeningGuard() {
    qInstallMessageHandler(previous_);
    active = nullptr;
    for (const Held& message : held_) {
        const QMessageLogContext context(message.file.c_str(), message.line, message.function.c_str(),
                                         message.category.c_str());
        if (previous_) previous_(message.type, context, message.text);
    }
}

void DisplayOpeningGuard::hold(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    DisplayOpeningGuard* guard = active;
    if (!guard) return;
    std::lock_guard lock(guard->mutex_);
    if (type != QtFatalMsg) {
        guard->held_.push_back({type, context.category ? context.category : "", context.file ? context.file : "",
                                context.function ? context.function : "", context.line, text});
        return;
    }
    std::vector<QString> said;
    for (const Held& message : guard->held_) said.push_back(message.text);
    const std::string line = noDisplayLine(said, text) + "\n";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    // Qt would abort once this returns; nothing of the application has started yet.
    std::_Exit(1);
}

}  // namespace pelmora
