#pragma once

#include <QScrollArea>

class QEvent;

namespace pelmora::platform {

// A column of content that scrolls up and down only where it is given less height than the
// content needs. Its preferred height is the content's whole height at the width it is given,
// so a window sized to its wish shows everything at rest; it gives way down to a scroll bar's
// least height, so what stands beside it in a layout (a button row) keeps its place. A scroll
// bar, when shown, takes its width out of the content layout's right margin, so the column
// inside keeps its width. No stop of its own for Tab: whichever way the keyboard focus comes to
// a control inside it, from a control inside or outside the column, that control (a field
// whose editor takes its focus, as a whole) is scrolled wholly into view; a click that gives
// the focus leaves the content where it is. Transparent: what lies behind shows through.
// Main thread.
class ScrollColumn : public QScrollArea {
    Q_OBJECT
public:
    // Takes ownership of `content`.
    explicit ScrollColumn(QWidget* content, QWidget* parent = nullptr);
    ~ScrollColumn() override;

    // Whether some of the content lies out of view.
    bool scrolls() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void bringIntoView(QWidget* focused);
    // What of the content's right margin the scroll bar has now.
    int lentMargin() const;
    int contentHeight(int width) const;
    void makeRoomForBar();

    int rightMargin_ = 0;
    // Dropped before the widgets go: taking them down moves the focus.
    QMetaObject::Connection focusWatch_;
};

}  // namespace pelmora::platform
