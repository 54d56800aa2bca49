#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QWidget>

#include "kit/Keycap.h"

namespace pelmora {

// The sheet listing the editor's keyboard shortcuts: a dimmed backdrop over the whole window
// and, in its middle, a card with a title row and two columns of titled groups. It only
// informs: a click on the backdrop runs `onClose`; a click on the card does nothing.
class ShortcutsOverlay : public QWidget {
    Q_OBJECT
public:
    struct Shortcut {
        std::vector<std::string> keys;   // as the design writes them; "–" is a plain dash
        std::string action;
    };
    struct Group {
        std::string title;
        std::vector<Shortcut> shortcuts;
    };
    using Column = std::vector<Group>;

    explicit ShortcutsOverlay(std::function<void()> onClose, QWidget* parent = nullptr);

    const std::vector<Column>& columns() const { return columns_; }
    // The table every overlay shows.
    static std::vector<Column> table();

    // The card, centred in the widget, and its parts, all in the widget's coordinates.
    QRectF cardRect() const;
    // One row's keys as drawn: key caps and the plain dash.
    struct RowLayout {
        QString action;
        QRectF actionRect;
        InlineRun keys;
        QPointF keysOrigin;
    };
    struct GroupLayout {
        QString title;   // upper-cased
        QRectF titleRect;
        std::vector<RowLayout> rows;
    };
    const std::vector<GroupLayout>& groups() const { return groups_; }

    // The card's own size, which the window never stretches or squeezes.
    static QSizeF cardSize();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutParts();
    void drawCard(QPainter& p) const;

    std::function<void()> onClose_;
    std::vector<Column> columns_;
    std::vector<GroupLayout> groups_;   // laid out relative to the card's top-left corner
    QRectF titleRect_;
    InlineRun closeHint_;
    QPointF closeHintOrigin_;
    bool pressedBackdrop_ = false;
};

}  // namespace pelmora
