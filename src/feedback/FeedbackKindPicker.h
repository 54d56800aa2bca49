#pragma once

#include <array>
#include <optional>

#include <QWidget>

#include "feedback/Feedback.h"

namespace pelmora {

class KindSegment;

// The segmented choice of a message's kind: one segment per kind in a faint trough, the
// chosen one filled with the accent colour. Nothing clears the choice. One stop for Tab,
// wearing the focus ring while it has the focus; there the arrow keys move the choice (from
// none, Right and Down take the first kind, Left and Up the last) and stop at either end.
// Owns no data: the form sets the selection and hears the user's choice.
class FeedbackKindPicker : public QWidget {
    Q_OBJECT
public:
    explicit FeedbackKindPicker(QWidget* parent = nullptr);

    const std::optional<Feedback::Kind>& selection() const { return selection_; }
    void setSelection(std::optional<Feedback::Kind> kind);
    KindSegment* segment(Feedback::Kind kind) const;

    // What each segment shows.
    static const char* symbolName(Feedback::Kind kind, bool filled);
    static QString label(Feedback::Kind kind);

signals:
    void chosen(Feedback::Kind kind);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::optional<Feedback::Kind> selection_;
    std::array<KindSegment*, 4> segments_{};
};

// One segment of the picker.
class KindSegment : public QWidget {
    Q_OBJECT
public:
    KindSegment(Feedback::Kind kind, QWidget* parent);

    Feedback::Kind kind() const { return kind_; }
    bool isSelected() const { return selected_; }
    bool isHovered() const { return hovered_; }
    void setSelected(bool selected);

    QSize sizeHint() const override;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    Feedback::Kind kind_;
    bool selected_ = false;
    bool hovered_ = false;
    double selection_ = 0;  // 0 → 1 along the selection spring
};

}  // namespace pelmora
