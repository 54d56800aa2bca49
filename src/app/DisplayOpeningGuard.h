#pragma once

#include <mutex>
#include <string>
#include <vector>

#include <QString>
#include <QtGlobal>

namespace pelmora {

// Qt's application object ends the process with an abort, and several lines of its own, when
// it cannot open a display. While a guard lives, Qt's messages are held: a fatal one becomes
// one line on stderr ("pelmora: no display could be opened: …") and exit status 1; the
// others go on to the handler before it, in order, when the guard goes. Made on the main
// thread just before the application object and gone once it stands; one at a time.
class DisplayOpeningGuard {
public:
    DisplayOpeningGuard();
    ~DisplayOpeningGuard();
    DisplayOpeningGuard(const DisplayOpeningGuard&) = delete;
    DisplayOpeningGuard& operator=(const DisplayOpeningGuard&) = delete;

private:
    struct Held {
        QtMsgType type;
        std::string category;
        std::string file;
        std::string function;
        int line;
        QString text;
    };
    static void hold(QtMsgType type, const QMessageLogContext& context, const QString& text);

    QtMessageHandler previous_ = nullptr;
    std::mutex mutex_;
    std::vector<Held> held_;
};

}  // namespace pelmora
