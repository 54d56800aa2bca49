#pragma once

#include <mutex>
#include <span>
#include <string>
#include <vector>

#include <QString>
#include <QtGlobal>

namespace pelmora {

// Qt's application object ends the process with an abort, and several lines of its own, when
// its platform cannot start: no display to connect to, a platform plugin that is not there.
// While a guard lives, Qt's messages are held: a fatal one becomes one line on stderr and exit
// status 1, "pelmora: no display could be opened: …" when a display could not be reached and
// Qt's own words otherwise; the others go on to the handler before it, in order, when the
// guard goes. Made on the main thread just before the application object and gone once it
// stands; one at a time.
class DisplayOpeningGuard {
public:
    DisplayOpeningGuard();
    ~DisplayOpeningGuard();
    DisplayOpeningGuard(const DisplayOpeningGuard&) = delete;
    DisplayOpeningGuard& operator=(const DisplayOpeningGuard&) = delete;

    // One of Qt's messages.
    struct Message {
        QtMsgType type = QtDebugMsg;
        std::string category;
        QString text;
    };

    // The line, "pelmora: …" without a line break, that answers Qt's fatal message `fatal`
    // given after the messages `said`. `displayVariableSet` tells whether DISPLAY or
    // WAYLAND_DISPLAY is set.
    static std::string answer(std::span<const Message> said, const QString& fatal, bool displayVariableSet);

private:
    struct Held {
        Message message;
        std::string file;
        std::string function;
        int line = 0;
    };
    static void hold(QtMsgType type, const QMessageLogContext& context, const QString& text);

    QtMessageHandler previous_ = nullptr;
    std::mutex mutex_;
    std::vector<Held> held_;
};

}  // namespace pelmora
