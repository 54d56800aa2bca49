#include "platform/ui/ScrollColumn.h"

#include <algorithm>

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QScrollBar>

namespace pelmora::platform {

ScrollColumn::ScrollColumn(QWidget* content, QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidgetResizable(true);
    // No stop of its own in the tab order.
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    if (const QLayout* layout = content->layout()) rightMargin_ = layout->contentsMargins().right();
    setWidget(content);
    // Set after setWidget, which fills the content's background.
    content->setAutoFillBackground(false);
    content->installEventFilter(this);
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, &ScrollColumn::makeRoomForBar);
    // Qt scrolls to a control only when Tab moves between two controls inside the column, and
    // then only to its caret; focus coming in from outside, by Tab, Shift+Tab or the code,
    // would stay out of view.
    focusWatch_ =
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { bringIntoView(now); });
}

ScrollColumn::~ScrollColumn() { disconnect(focusWatch_); }

void ScrollColumn::bringIntoView(QWidget* focused) {
    QWidget* content = widget();
    if (!focused || !content || !content->isAncestorOf(focused)) return;
    // A press of the pointer gave the focus: what lies under the pointer stays there.
    if (QGuiApplication::mouseButtons() != Qt::NoButton) return;
    QWidget* control = focused;
    while (control->parentWidget() != content && control->parentWidget()->focusProxy() == control) {
        control = control->parentWidget();
    }
    ensureWidgetVisible(control, 0, 0);
}

bool ScrollColumn::scrolls() const { return verticalScrollBar()->maximum() > verticalScrollBar()->minimum(); }

int ScrollColumn::lentMargin() const {
    const QLayout* layout = widget() ? widget()->layout() : nullptr;
    return layout ? rightMargin_ - layout->contentsMargins().right() : 0;
}

int ScrollColumn::contentHeight(int width) const {
    const QWidget* content = widget();
    if (!content) return 0;
    // Asked as at rest, without a scroll bar: the margin lent to one counts as given back.
    const int inner = width - 2 * frameWidth() - lentMargin();
    const int height = content->hasHeightForWidth() ? content->heightForWidth(inner) : content->sizeHint().height();
    return std::clamp(height, content->minimumHeight(), content->maximumHeight()) + 2 * frameWidth();
}

QSize ScrollColumn::sizeHint() const {
    const QWidget* content = widget();
    if (!content) return QScrollArea::sizeHint();
    const int width = content->sizeHint().width() + lentMargin() + 2 * frameWidth();
    return {width, contentHeight(width)};
}

QSize ScrollColumn::minimumSizeHint() const {
    const QWidget* content = widget();
    const int width = content ? content->minimumSizeHint().width() + 2 * frameWidth() : 0;
    return {width, verticalScrollBar()->minimumSizeHint().height() + 2 * frameWidth()};
}

bool ScrollColumn::hasHeightForWidth() const { return widget() && widget()->hasHeightForWidth(); }

int ScrollColumn::heightForWidth(int width) const { return contentHeight(width); }

bool ScrollColumn::eventFilter(QObject* watched, QEvent* event) {
    // The content's wish changed: the layouts around the column learn it, as they would of a
    // child of their own.
    if (watched == widget() && event->type() == QEvent::LayoutRequest) updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}

void ScrollColumn::makeRoomForBar() {
    QWidget* content = widget();
    QLayout* layout = content ? content->layout() : nullptr;
    if (!layout) return;
    QMargins margins = layout->contentsMargins();
    const int right = scrolls() ? std::max(0, rightMargin_ - verticalScrollBar()->sizeHint().width()) : rightMargin_;
    if (margins.right() == right) return;
    margins.setRight(right);
    layout->setContentsMargins(margins);
}

}  // namespace pelmora::platform
