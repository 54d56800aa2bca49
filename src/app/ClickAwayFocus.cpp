/*
 * Ends the editing of a text field when a left press lands elsewhere in its window. An
 * application-wide filter passes each left press's widget to resignFieldOnClickAway and never
 * consumes the event. editedField walks up from a widget to the first line edit, text edit, plain
 * text edit or spin box that is not read-only, and stops at the widget's window.
 */
#include "app/ClickAwayFocus.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace pelmora {
namespace {

bool isEditableText(const QWidget* widget) {
    if (const auto* line = qobject_cast<const QLineEdit*>(widget)) return !line->isReadOnly();
    if (const auto* text = qobject_cast<const QTextEdit*>(widget)) return !text->isReadOnly();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget)) return !plain->isReadOnly();
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(widget)) return !spin->isReadOnly();
    return false;
}

// The editable field a focused widget belongs to: a text view's viewport answers for its view.
QWidget* editedField(QWidget* focused) {
    // Stopping at the window keeps a field in a parent window from ever being picked.
    for (QWidget* widget = focused; widget; widget = widget->parentWidget()) {
        if (isEditableText(widget)) return widget;
        if (widget->isWindow()) break;
    }
    return nullptr;
}

class ClickAwayFilter final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && watched->isWidgetType()) {
            resignFieldOnClickAway(static_cast<QWidget*>(watched));
        }
        return false;
    }
};

}  // namespace

bool resignFieldOnClickAway(QWidget* target) {
    if (!target) return false;
    QWidget* window = target->window();
    // A window without a focus widget hands editedField a null pointer, and the loop then answers
    // nullptr at once.
    QWidget* field = editedField(window->focusWidget());
    if (!field) return false;
    if (target == field || field->isAncestorOf(target)) return false;
    if (editedField(target)) return false;  // the click moves the focus there itself
    field->clearFocus();
    return true;
}

void installClickAwayFocus() {
    // The function-local static makes later calls return early, so only one filter is ever
    // installed; qApp owns it as its parent.
    static ClickAwayFilter* filter = nullptr;
    if (filter) return;
    filter = new ClickAwayFilter(qApp);
    qApp->installEventFilter(filter);
}

}  // namespace pelmora
