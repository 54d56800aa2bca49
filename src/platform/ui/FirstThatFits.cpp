/*
 * Picks one child to show by width. Candidates are kept in the order added. Each added candidate
 * and each resize makes choose() ask indexFor for the first one whose hinted width fits, lay that
 * one out and hide the rest. currentIndexChanged is emitted only when the choice moves.
 */
#include "platform/ui/FirstThatFits.h"

#include <QResizeEvent>

namespace pelmora::platform {

FirstThatFits::FirstThatFits(QWidget* parent) : QWidget(parent) {}

void FirstThatFits::addCandidate(QWidget* candidate) {
    candidate->setParent(this);
    candidates_.push_back(candidate);
    updateGeometry();
    choose();
}

int FirstThatFits::indexFor(int width) const {
    for (size_t i = 0; i < candidates_.size(); ++i)
        if (candidates_[i]->sizeHint().width() <= width) return static_cast<int>(i);
    // With no candidates this yields -1, matching currentIndex's empty value; otherwise it yields
    // the last candidate, even when that one is too wide.
    return static_cast<int>(candidates_.size()) - 1;
}

QSize FirstThatFits::sizeHint() const {
    return candidates_.empty() ? QSize(0, 0) : candidates_.front()->sizeHint();
}

QSize FirstThatFits::minimumSizeHint() const {
    return candidates_.empty() ? QSize(0, 0) : candidates_.back()->sizeHint();
}

void FirstThatFits::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    choose();
}

void FirstThatFits::choose() {
    const int index = indexFor(width());
    for (size_t i = 0; i < candidates_.size(); ++i) {
        QWidget* candidate = candidates_[i];
        if (static_cast<int>(i) == index) {
            // At its ideal width when that fits, centred vertically in the offered height.
            const QSize hint = candidate->sizeHint();
            const int w = std::min(width(), hint.width());
            const int h = std::min(height(), std::max(hint.height(), 0));
            // Example: width 300, height 50 and hint 200×30 give geometry (50, 10, 200, 30).
            candidate->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
            candidate->show();
        } else {
            candidate->hide();
        }
    }
    if (index != current_) {
        current_ = index;
        emit currentIndexChanged(index);
    }
}

}  // namespace pelmora::platform
