#include "app/DisplayOpeningGuard.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <QString>
#include <QStringList>

#include "app/TerminalQuoting.h"

namespace pelmora {
namespace {

// The guard alive now; Qt's handler is a plain function and finds it here.
DisplayOpeningGuard* active = nullptr;

bool isSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

using Message = DisplayOpeningGuard::Message;

// A platform plugin's report that it could not reach a display. The X one names the display
// it tried ("could not connect to display :5"), and nothing when none was given; the Wayland
// one only gives the system's error.
struct DisplayFailure {
    bool namesDisplay = false;
};

std::optional<DisplayFailure> displayFailureIn(const Message& message) {
    static const QString xcbFailure = QStringLiteral("could not connect to display");
    if (message.category == "qt.qpa.xcb" && message.text.startsWith(xcbFailure)) {
        return DisplayFailure{!message.text.mid(xcbFailure.size()).trimmed().isEmpty()};
    }
    if (message.text.startsWith(QStringLiteral("Failed to create wl_display"))) return DisplayFailure{false};
    return std::nullopt;
}

// What the platform plugins said on the way to the fatal message: their warnings and errors,
// display failures included (the Wayland one comes without a category). Other messages, and
// what is only information ("… even though it was found"), say nothing of why.
bool isFromThePlatform(const Message& message) {
    if (message.type != QtWarningMsg && message.type != QtCriticalMsg) return false;
    return message.category.starts_with("qt.qpa") || displayFailureIn(message).has_value();
}

// A message on one line: Qt's plugin message spans several, with blank ones between.
QString oneLine(const QString& text) {
    QStringList lines;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (const QString kept = line.trimmed(); !kept.isEmpty()) lines.push_back(kept);
    }
    return lines.join(QLatin1Char(' '));
}

std::string joined(const QStringList& words) {
    return quotedForTerminal(words.join(QStringLiteral("; ")).toStdString());
}

}  // namespace

std::string DisplayOpeningGuard::answer(std::span<const Message> said, const QString& fatal,
                                        bool displayVariableSet) {
    QStringList platformWords;
    bool displayFailed = false;
    bool displayNamed = displayVariableSet;
    for (const Message& message : said) {
        if (!isFromThePlatform(message)) continue;
        platformWords.push_back(oneLine(message.text));
        if (const auto failure = displayFailureIn(message)) {
            displayFailed = true;
            displayNamed = displayNamed || failure->namesDisplay;
        }
    }
    if (displayFailed) {
        const std::string why = displayNamed ? joined(platformWords) : "neither DISPLAY nor WAYLAND_DISPLAY is set";
        return "pelmora: no display could be opened: " + why;
    }
    platformWords.push_back(oneLine(fatal));
    platformWords.removeAll(QString());
    if (platformWords.isEmpty()) return "pelmora: the application could not start";
    return "pelmora: " + joined(platformWords);
}

DisplayOpeningGuard::DisplayOpeningGuard() {
    active = this;
    previous_ = qInstallMessageHandler(&DisplayOpeningGuard::hold);
}

DisplayOpeningGuard::~DisplayOpeningGuard() {
    qInstallMessageHandler(previous_);
    active = nullptr;
    for (const Held& held : held_) {
        const QMessageLogContext context(held.file.c_str(), held.line, held.function.c_str(),
                                         held.message.category.c_str());
        if (previous_) previous_(held.message.type, context, held.message.text);
    }
}

void DisplayOpeningGuard::hold(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    DisplayOpeningGuard* guard = active;
    if (!guard) return;
    std::lock_guard lock(guard->mutex_);
    if (type != QtFatalMsg) {
        guard->held_.push_back({{type, context.category ? context.category : "", text},
                                context.file ? context.file : "",
                                context.function ? context.function : "",
                                context.line});
        return;
    }
    std::vector<Message> said;
    for (const Held& held : guard->held_) said.push_back(held.message);
    const std::string line = answer(said, text, isSet("DISPLAY") || isSet("WAYLAND_DISPLAY")) + "\n";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    // Qt would abort once this returns; nothing of the application has started yet.
    std::_Exit(1);
}

}  // namespace pelmora
