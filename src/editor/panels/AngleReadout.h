#pragma once

#include <array>

#include <QPointer>
#include <QString>
#include <QWidget>

class QVariantAnimation;

namespace pelmora {

class EditorModel;

// The three live angles, pan, tilt and roll, in columns of fixed width, so that no value ever
// changes the block's size. While the user tilts by hand the numbers follow at once (orange on
// a detent); otherwise a changed number rolls in.
class AngleReadout : public QWidget {
    Q_OBJECT
public:
    explicit AngleReadout(EditorModel& model, QWidget* parent = nullptr);

    // "%+.1f°": the sign always shown, one decimal.
    static QString valueText(double degrees);
    // The texts the columns show now.
    std::array<QString, 3> texts() const { return texts_; }
    // Where column `i` lies, and its value's line.
    QRectF columnRect(int column) const;
    QRectF valueRect(int column) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showAngles();

    EditorModel& model_;
    std::array<QString, 3> texts_;
    std::array<QString, 3> previous_;   // what a rolling column leaves
    double roll_ = 1;                   // progress of the rolling change, 1 when still
    QPointer<QVariantAnimation> rolling_;
};

}  // namespace pelmora
