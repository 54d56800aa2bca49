#pragma once

#include <QObject>
#include <QString>

namespace pelmora {

// For end-to-end tests only, and only when PELMORA_WIDGET_REPORT names a file: writes, a few
// times a second, where the application's windows and the controls a user clicks are on
// screen, so a test driving the real window knows what is shown and where to click. One line
// each, in the screen's device pixels; the lines of a window's controls follow its own; HIT is
// 1 when a click at the middle reaches the widget:
//   screen X Y W H                     the primary screen's free area
//   waiting N                          how many landings wait for the editor's stage while
//                                      the export sheet or a question stands over it
//   window X Y W H HIT CLASS|TITLE     a visible top-level window (popups included)
//   bar X Y W H HIT CLASS|LABEL        a visible button or card inside the editor's bar column
//   widget X Y W H HIT CLASS|LABEL     any other visible button (its text, accessible name or
//                                      tip) or card, line of the export sheet or toast (its
//                                      text)
//   shown X Y W H HIT CLASS|TEXT       a toast that came up in a visible window not minimised,
//                                      where it came up; one line for every toast since the
//                                      start, oldest first, so a toast is never missed between
//                                      two reports
class WidgetReport : public QObject {
    Q_OBJECT
public:
    // Starts the report when the environment asks for one; otherwise does nothing.
    static void startIfAsked(QObject* parent);

    // The report as it stands now.
    static QString describe();

private:
    explicit WidgetReport(QString file, QObject* parent);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void write() const;

    QString file_;
    QString shownToasts_;
};

}  // namespace pelmora
