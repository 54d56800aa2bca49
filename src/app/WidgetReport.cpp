/*
 * Writes a text picture of what is on screen to the file the environment names, every quarter
 * second and again whenever a toast first comes up. describe() builds that picture from the widget
 * tree each time, while shownToasts_ gathers one line per toast over the whole run and is appended
 * after it. The application-wide event filter catches toasts as they show, so one that shows and
 * goes between two ticks still reaches the file.
 */
#include "app/WidgetReport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QSaveFile>
#include <QScreen>
#include <QTimer>
#include <QVariant>
#include <QWidget>

#include "editor/model/EditorModel.h"
#include "editor/window/EditorWindowController.h"
#include "editor/window/ToastView.h"
#include "sheet/SheetText.h"

namespace pelmora {

namespace {

// A quarter second, so a report reflects the windows at most this long after they change; toasts
// are written at once.
constexpr int intervalMs = 250;

// Cards and sheets a test looks for besides buttons.
constexpr const char* reportedClasses[] = {
    "pelmora::ToolPanel", "pelmora::ToastView", "pelmora::TipView", "pelmora::platform::Popover",
    "pelmora::ExportSheet", "pelmora::DropPrompt", "pelmora::SheetText", "pelmora::TitlebarFeedbackButton",
};

// Whether a click at the widget's middle would reach it rather than something over it.
bool answersClicks(const QWidget* widget) {
    // widgetAt gives the topmost widget at that global point; a hit on one of the widget's
    // children counts as reaching it.
    const QWidget* hit = QApplication::widgetAt(widget->mapToGlobal(widget->rect().center()));
    return hit && (hit == widget || widget->isAncestorOf(hit));
}

// Walks the whole parent chain, so a control nested at any depth under an editor bar counts as in
// the bar.
bool isInBar(const QWidget* widget) {
    for (const QWidget* up = widget->parentWidget(); up; up = up->parentWidget()) {
        if (up->inherits("pelmora::EditorBar")) return true;
    }
    return false;
}

// The class, and the object name where one was given ("QWidget#editorWindow").
QString kindOf(const QWidget* widget) {
    QString kind = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty()) kind += '#' + widget->objectName();
    return kind;
}

// Position and size are logical pixels times the widget's device pixel ratio, rounded: at ratio 2,
// a widget at 10,20 sized 30×15 gives 20 40 60 30. Newlines in the label become spaces, so each
// entry stays on one line.
QString line(const char* kind, const QWidget* widget, const QString& label) {
    const double scale = widget->devicePixelRatioF();
    const QPoint at = widget->mapToGlobal(QPoint(0, 0));
    QString name = label;
    name.replace('\n', ' ');
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7|%8\n")
        .arg(QString::fromLatin1(kind))
        .arg(qRound(at.x() * scale))
        .arg(qRound(at.y() * scale))
        .arg(qRound(widget->width() * scale))
        .arg(qRound(widget->height() * scale))
        .arg(answersClicks(widget) ? 1 : 0)
        .arg(kindOf(widget), name);
}

// Button text wins when it is not empty; a button with only an icon falls through to its
// accessible name, then its tool tip, then its object name.
QString labelOf(const QWidget* widget) {
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget); button && !button->text().isEmpty()) {
        return button->text();
    }
    if (const auto* line = qobject_cast<const SheetText*>(widget)) return line->text();
    if (const auto* toast = qobject_cast<const ToastView*>(widget)) return QString::fromStdString(toast->toast().text);
    if (!widget->accessibleName().isEmpty()) return widget->accessibleName();
    if (!widget->toolTip().isEmpty()) return widget->toolTip();
    return widget->objectName();
}

// Any button counts, and so does anything inheriting a listed class, matched by name through the
// meta-object.
bool isReported(const QWidget* widget) {
    if (qobject_cast<const QAbstractButton*>(widget)) return true;
    for (const char* name : reportedClasses) {
        if (widget->inherits(name)) return true;
    }
    return false;
}

}  // namespace

// The report belongs to `parent`, which deletes it; when the variable is unset or empty, nothing
// is made.
void WidgetReport::startIfAsked(QObject* parent) {
    const QString file = qEnvironmentVariable("PELMORA_WIDGET_REPORT");
    if (!file.isEmpty()) new WidgetReport(file, parent);
}

WidgetReport::WidgetReport(QString file, QObject* parent) : QObject(parent), file_(std::move(file)) {
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &WidgetReport::write);
    timer->start(intervalMs);
    // Filtering the whole application sees every widget's Show event, so toasts in any window are
    // caught.
    qApp->installEventFilter(this);
}

bool WidgetReport::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show) {
        auto* toast = qobject_cast<ToastView*>(watched);
        // Once a toast: a card shown again as the bar lays itself out is the same toast. One
        // in a minimised window has not come up yet; it does when the window is restored.
        const QWidget* window = toast ? toast->window() : nullptr;
        if (toast && window->isVisible() && !window->isMinimized() && !toast->property("reportedShown").toBool()) {
            toast->setProperty("reportedShown", true);
            shownToasts_ += line("shown", toast, QString::fromStdString(toast->toast().text));
            write();
        }
    }
    // Never consumes the event; the filter only watches.
    return false;
}

QString WidgetReport::describe() {
    QString report;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        const double scale = screen->devicePixelRatio();
        report += QStringLiteral("screen %1 %2 %3 %4\n")
                      .arg(qRound(area.x() * scale))
                      .arg(qRound(area.y() * scale))
                      .arg(qRound(area.width() * scale))
                      .arg(qRound(area.height() * scale));
    }
    report += QStringLiteral("waiting %1\n").arg(EditorWindowController::shared().model().landingsWaiting());
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible()) continue;
        report += line("window", window, window->windowTitle());
        for (QWidget* widget : window->findChildren<QWidget*>()) {
            // What a child window (a sheet, a popup) holds follows that window's own line.
            const bool ownWindow = widget->window() == window || widget->isWindow();
            // findChildren also descends into child windows, so a widget inside one is listed only
            // with that window's own line.
            if (!widget->isVisible() || !isReported(widget) || !ownWindow) continue;
            report += line(isInBar(widget) ? "bar" : "widget", widget, labelOf(widget));
        }
    }
    return report;
}

// When the file cannot be opened nothing is written, and the next tick tries again.
void WidgetReport::write() const {
    // Whole or not at all: the test may read it at any moment.
    QSaveFile out(file_);
    if (!out.open(QIODevice::WriteOnly)) return;
    out.write((describe() + shownToasts_).toUtf8());
    out.commit();
}

}  // namespace pelmora
