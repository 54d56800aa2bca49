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
//   window X Y W H HIT CLASS|TITLE     a visible top-level window (popups included)
//   bar X Y W H HIT CLASS|LABEL        a visible button or card inside the editor's bar column
//   widget X Y W H HIT CLASS|LABEL     any other visible button (its text, accessible name or
//                                      tip) or card, or line of the export sheet (its text)
class WidgetReport : public QObject {
    Q_OBJECT
public:
    // Starts the report when the environment asks for one; otherwise does nothing.
    static void startIfAsked(QObject* parent);

    // The report as it stands now.
    static QString describe();

private:
    explicit WidgetReport(QString file, QObject* parent);
    void write() const;

    QString file_;
};

}  // namespace pelmora
