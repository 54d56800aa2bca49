#pragma once

#include <vector>

#include <QWidget>

namespace pelmora::platform {

// Shows the first of its candidates whose ideal (size hint) width fits the width it is given;
// when none fits, the last. The others are hidden. Its own size hint is that of the first
// candidate, its minimum that of the last, so a layout can squeeze it down the list.
class FirstThatFits : public QWidget {
    Q_OBJECT
public:
    explicit FirstThatFits(QWidget* parent = nullptr);

    // Takes ownership; candidates are tried in the order added.
    void addCandidate(QWidget* candidate);
    // The index of the candidate on show, or -1 without candidates.
    int currentIndex() const { return current_; }
    // The candidate that `width` chooses.
    int indexFor(int width) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void currentIndexChanged(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void choose();

    std::vector<QWidget*> candidates_;
    int current_ = -1;
};

}  // namespace pelmora::platform
