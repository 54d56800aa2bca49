#pragma once

#include <optional>

#include <QImage>
#include <QWidget>

namespace pelmora {

class FeedbackDraft;
class FeedbackWellTile;
class FeedbackAttachedRow;

// The attachment area of the feedback form. With nothing attached it offers "This shot"
// (the editor's shot, while it renders and once it is ready) and "Choose or drop"; with an
// image attached it shows exactly the JPEG that will be sent, its size, and Remove. A file
// dropped anywhere on it is handed to the draft. Everything it shows lives in the draft;
// it keeps only whether a drag is over it.
class FeedbackScreenshotWell : public QWidget {
    Q_OBJECT
public:
    explicit FeedbackScreenshotWell(FeedbackDraft& draft, QWidget* parent = nullptr);

    bool isTargeted() const { return targeted_; }
    // The pieces on show; null when absent.
    QWidget* shotTile() const;
    QWidget* chooseTile() const;
    QWidget* attachedRow() const;
    QWidget* removeButton() const;

    // "1600 × 1000 · 412 KB": the pixel size of `image` and the byte count.
    static QString sizeCaption(const QImage& image, qsizetype byteCount);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void refresh();
    void refreshTiles();
    void setTargeted(bool targeted);
    static std::optional<QImage> decoded(const std::optional<QByteArray>& bytes);

    FeedbackDraft& draft_;
    QWidget* tiles_;
    FeedbackWellTile* shot_;
    FeedbackWellTile* choose_;
    FeedbackAttachedRow* attached_;
    bool targeted_ = false;
};

}  // namespace pelmora
