#pragma once

#include <optional>

#include <QImage>
#include <QPointer>
#include <QWidget>

class QTimer;
class QVariantAnimation;

namespace pelmora {

class ExportSheetModel;

// The export sheet's preview: a rounded ground, the newest preview (or a placeholder before
// the first) in the shape of the output, floating with a drop shadow, dimmed under a spinner
// while a new one renders. It reads everything from the sheet model. It asks for its full
// height and takes less, down to its least, where its sheet has no more room.
class ExportPreviewBox : public QWidget {
    Q_OBJECT
public:
    static constexpr double boxHeight = 244;
    // Still a picture of the output's shape, when a short screen takes the rest.
    static constexpr double leastHeight = 120;
    static constexpr double groundRadius = 12;
    static constexpr double inset = 18;

    explicit ExportPreviewBox(ExportSheetModel& model, QWidget* parent = nullptr);

    // The shape the preview takes: the target's while it is known, else the preview's own,
    // else the composition's.
    double previewAspect() const;
    // Where the preview (or its placeholder) is drawn now, in this widget.
    QRectF previewRect() const;
    bool showsSpinner() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF fittedRect(double aspect) const;
    void reshape();
    void previewArrived();
    void renderingChanged();
    // The preview at the size it is drawn, made once per preview and size.
    const QImage& scaledPreview(QSize deviceSize);
    void paintPreview(QPainter& p, const QRectF& frame);
    void paintSpinner(QPainter& p) const;

    ExportSheetModel& model_;
    double shownAspect_;
    double previewLevel_ = 1;     // the newest preview's share while it fades in
    double dimLevel_ = 1;         // 1, or 0.7 while rendering
    double spinnerLevel_ = 0;     // 0 → 1 as the spinner enters
    int spinnerAngle_ = 0;
    std::optional<QImage> fadingOut_;
    QImage scaled_;
    int scaledID_ = -1;
    QPointer<QVariantAnimation> shape_;
    QPointer<QVariantAnimation> fade_;
    QPointer<QVariantAnimation> dim_;
    QTimer* spin_;
};

}  // namespace pelmora
