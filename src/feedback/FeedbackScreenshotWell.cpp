/*
 * Shows and runs the attachment area of the feedback form: a row of two tiles when nothing is
 * attached, or the attached row when an image is. Both sit in one grid cell and cross-fade. Every
 * draft signal it listens to runs refresh(), which decodes the draft's screenshot bytes to decide
 * which part shows. The tiles draw their faces through lambdas that read the draft on each paint.
 * The only state of its own is whether a drag of a local file is over it, and that colours the
 * choose tile.
 */
#include "feedback/FeedbackScreenshotWell.h"

#include <functional>

#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QGridLayout>
#include <QTimer>
#include <QVBoxLayout>

#include "kit/FocusRing.h"
#include "feedback/FeedbackDraft.h"
#include "feedback/FeedbackMetrics.h"
#include "platform/codecs/ImageIO.h"
#include "platform/desktop/Formatters.h"
#include "platform/ui/FadeVisibility.h"
#include "platform/ui/Motion.h"
#include "platform/ui/Symbols.h"
#include "platform/ui/ViewFonts.h"
#include "platform/ui/ViewPalette.h"

namespace pelmora {

namespace m = metrics::feedback::well;
using platform::FontWeight;
using platform::Motion;
using platform::Symbols;
using platform::SymbolStyle;
using platform::TextStyle;
using platform::ViewFonts;
using platform::ViewPalette;

namespace {

// The face outline is the rect as given; callers round its corners with faceRadius.
QRectF faceShape(const QRectF& face) { return face; }

// Space presses a focused button here, as it does the form's Cancel and Send; true when it did.
bool pressedBySpace(QKeyEvent& event, const std::function<void()>& press) {
    // Only a plain, non-repeating Space counts, so holding the key presses once. Any other key is
    // left for the caller to pass to its base handler.
    if (event.key() != Qt::Key_Space || event.modifiers() != Qt::NoModifier || event.isAutoRepeat()) return false;
    event.accept();
    press();
    return true;
}

void fillFace(QPainter& painter, const QRectF& face, const QColor& color) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRoundedRect(faceShape(face), m::faceRadius, m::faceRadius);
}

// The indeterminate spinner at the small control size: twelve spokes, the brightest
// turning, standing still while animations are off.
void paintSpinner(QPainter& painter, const QPointF& centre, int step, const QColor& color) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(centre);
    constexpr int spokes = 12;
    for (int i = 0; i < spokes; ++i) {
        // Spokes are painted clockwise, and age counts back from the current step. For example, at
        // step 3 spoke 3 has age 0 and full opacity, spoke 2 has age 1 and opacity 0.93, and spoke
        // 4 has age 11 and opacity 0.23. Adding `spokes` keeps the left operand of % non-negative.
        const int age = (step - i + spokes) % spokes;
        painter.setPen(QPen(ViewPalette::withOpacity(color, 1.0 - 0.07 * age), 1.6, Qt::SolidLine, Qt::RoundCap));
        // Each spoke runs from radius 4 to 7.5 above the centre, and the painter then turns 30°
        // for the next one.
        painter.drawLine(QPointF(0, -4), QPointF(0, -7.5));
        painter.rotate(360.0 / spokes);
    }
    painter.restore();
}

// The picture scaled to fill the face, cut to its rounded shape, with a faint border.
void paintThumbnail(QPainter& painter, const QRectF& face, const QImage& image, double opacity,
                    const ViewPalette& colors) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(face, m::faceRadius, m::faceRadius);
    painter.setClipPath(clip);
    if (!image.isNull()) {
        // The image is scaled to cover the face, cropping rather than letterboxing. A 1600 × 1000
        // image fits 112 × 70 exactly. A 1000 × 1000 image becomes 112 × 112, centred, with 21 px
        // cut off at top and bottom.
        const QSizeF filled = QSizeF(image.size()).scaled(face.size(), Qt::KeepAspectRatioByExpanding);
        const QRectF target(face.center().x() - filled.width() / 2, face.center().y() - filled.height() / 2,
                            filled.width(), filled.height());
        painter.setOpacity(opacity);
        painter.drawImage(target, image);
        painter.setOpacity(1);
    }
    // Clipping is dropped before the border so the stroke isn't cut in half. The half-pixel inset
    // puts the 1 px pen on whole pixels inside the face.
    painter.setClipping(false);
    painter.setPen(QPen(ViewPalette::withOpacity(colors.primary, m::thumbnailBorderOpacity), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(face.adjusted(0.5, 0.5, -0.5, -0.5), m::faceRadius - 0.5, m::faceRadius - 0.5);
    painter.restore();
}

}  // namespace

// One tile of the nothing-attached row: a face of 112 × 70 and a caption under it; the
// whole tile takes clicks and hovering, and a disabled tile never shows its hover look. Tab
// reaches an enabled tile, which then wears the focus ring round its face, and Space presses it.
class FeedbackWellTile : public QWidget {
public:
    using Face = std::function<void(QPainter&, const QRectF& face, double highlight, int spinnerStep)>;

    // The tile's size is fixed from the face and one caption line. The spinner timer advances
    // spinnerStep_ every 80 ms and repaints; it only runs while set() asks it to spin.
    FeedbackWellTile(Face face, FocusRingGround ground, QWidget* parent)
        : QWidget(parent), face_(std::move(face)), ground_(ground) {
        setAttribute(Qt::WA_Hover);
        setFocusPolicy(Qt::TabFocus);
        const QFontMetricsF metrics(captionFont());
        setFixedSize(int(m::faceWidth), int(std::ceil(m::faceHeight + m::captionGap + metrics.height())));
        spinner_.setInterval(80);
        QObject::connect(&spinner_, &QTimer::timeout, this, [this] {
            ++spinnerStep_;
            update();
        });
    }

    void set(const QString& caption, const QString& help, bool enabled, std::function<void()> action, bool spins) {
        caption_ = caption;
        setToolTip(help);
        setAccessibleName(caption);
        action_ = std::move(action);
        setEnabled(enabled);
        // With animations off the timer stays stopped, so the face still paints the spinner,
        // frozen at its current step.
        if (spins && !Motion::animationsOff()) spinner_.start();
        else spinner_.stop();
        update();
    }

    const QString& caption() const { return caption_; }
    // Hovering is remembered even while disabled, but the hover look only appears when the tile is
    // enabled.
    bool isHighlighted() const { return hovered_ && isEnabled(); }
    QRectF faceRect() const { return QRectF(0, 0, m::faceWidth, m::faceHeight); }
    void click() {
        if (isEnabled() && action_) action_();
    }

protected:
    static QFont captionFont() { return ViewFonts::style(TextStyle::caption); }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        face_(painter, faceRect(), highlight_, spinnerStep_);
        const ViewPalette colors = ViewPalette::from(palette());
        if (hasFocus()) paintFocusRing(painter, faceRect(), m::faceRadius, colors, ground_);
        painter.setFont(captionFont());
        painter.setPen(colors.secondary);
        painter.drawText(QRectF(0, m::faceHeight + m::captionGap, width(), height() - m::faceHeight - m::captionGap),
                         Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, caption_);
    }

    void mouseReleaseEvent(QMouseEvent* event) override {
        // The action fires only if the left button is released inside the tile, so dragging off
        // before release cancels the click.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) click();
    }

    void keyPressEvent(QKeyEvent* event) override {
        if (!pressedBySpace(*event, [this] { click(); })) QWidget::keyPressEvent(event);
    }

    bool event(QEvent* event) override {
        if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave) {
            hovered_ = event->type() == QEvent::HoverEnter;
            // Highlight eases from its current value toward 1 on entry and 0 on exit over
            // hoverSeconds, repainting on each step. A disabled tile eases toward 0 even when the
            // pointer enters.
            const double target = isHighlighted() ? 1 : 0;
            Motion::animate(this, highlight_, target, platform::Timing::easeOut(m::hoverSeconds),
                            [this](const QVariant& v) {
                                highlight_ = v.toDouble();
                                update();
                            });
        }
        // Disabling drops the highlight at once instead of letting it fade.
        if (event->type() == QEvent::EnabledChange && !isEnabled()) {
            highlight_ = 0;
            update();
        }
        return QWidget::event(event);
    }

private:
    Face face_;
    FocusRingGround ground_;  // what the face shows under the focus ring
    QString caption_;
    std::function<void()> action_;
    bool hovered_ = false;
    double highlight_ = 0;
    QTimer spinner_;
    int spinnerStep_ = 0;
};

// The row shown while an image is attached: the picture with Remove over its corner, and
// what will be sent.
class FeedbackAttachedRow : public QWidget {
public:
    FeedbackAttachedRow(std::function<void()> remove, QWidget* parent) : QWidget(parent) {
        // Remove is a child of the picture and sits flush in its top-right corner. Because the
        // face is drawn removeOverhang down and ends removeOverhang short of the right edge, the
        // button overlaps the face's corner.
        const double side = Symbols::boxSize(m::removePointSize);
        picture_ = new Picture(this);
        picture_->setFixedSize(int(m::faceWidth + m::removeOverhang), int(m::faceHeight + m::removeOverhang));
        remove_ = new RemoveButton(std::move(remove), picture_);
        remove_->setGeometry(int(m::faceWidth + m::removeOverhang - side), 0, int(side), int(side));

        auto* lines = new QVBoxLayout;
        lines->setSpacing(int(m::captionLineGap));
        title_ = new QLabel(QStringLiteral("This is what will be sent"), this);
        title_->setFont(ViewFonts::style(TextStyle::callout));
        size_ = new QLabel(this);
        size_->setFont(ViewFonts::style(TextStyle::caption));
        lines->addStretch(1);
        lines->addWidget(title_);
        lines->addWidget(size_);
        lines->addStretch(1);

        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(int(m::tileGap));
        row->addWidget(picture_, 0, Qt::AlignVCenter);
        row->addLayout(lines);
        row->addStretch(1);
    }

    // The caption gets the decoded image's pixel size and the raw byte count of the data to be
    // sent.
    void present(const QImage& image, qsizetype byteCount) {
        picture_->image = image;
        picture_->update();
        size_->setText(FeedbackScreenshotWell::sizeCaption(image, byteCount));
        recolor();
    }

protected:
    // The size label carries its own palette, so it is recoloured whenever the row's palette
    // changes; otherwise it would keep the old secondary colour.
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::PaletteChange) recolor();
        QWidget::changeEvent(event);
    }

    // The size line in the secondary level of whatever palette the row has now.
    void recolor() {
        QPalette secondary = size_->palette();
        secondary.setColor(QPalette::WindowText, ViewPalette::from(palette()).secondary);
        size_->setPalette(secondary);
    }

public:

    QWidget* removeButton() const { return remove_; }
    QString sizeText() const { return size_->text(); }

private:
    class Picture : public QWidget {
    public:
        using QWidget::QWidget;
        QImage image;

    protected:
        void paintEvent(QPaintEvent*) override {
            QPainter painter(this);
            // The face starts at x 0 and y removeOverhang, leaving the top strip and the right
            // strip for the Remove button.
            paintThumbnail(painter, QRectF(0, m::removeOverhang, m::faceWidth, m::faceHeight), image, 1,
                           ViewPalette::from(palette()));
        }
    };

    // Tab reaches it, and it wears the focus ring round its disc; Space presses it.
    class RemoveButton : public QWidget {
    public:
        RemoveButton(std::function<void()> action, QWidget* parent) : QWidget(parent), action_(std::move(action)) {
            setObjectName(QStringLiteral("remove"));
            setToolTip(QStringLiteral("Remove"));
            setAccessibleName(QStringLiteral("Remove"));
            setCursor(Qt::ArrowCursor);
            setFocusPolicy(Qt::TabFocus);
        }

    protected:
        void paintEvent(QPaintEvent*) override {
            QPainter painter(this);
            Symbols::draw(painter, "xmark.circle.fill", QRectF(rect()),
                          SymbolStyle{m::removePointSize, FontWeight::regular, Qt::white,
                                      QColor(0, 0, 0, int(255 * m::removeDiscOpacity))});
            // A ring radius of half the width makes the focus ring a circle round the disc.
            if (hasFocus()) paintFocusRing(painter, QRectF(rect()), width() / 2.0, ViewPalette::from(palette()));
        }
        void mouseReleaseEvent(QMouseEvent* event) override {
            if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) action_();
        }
        void keyPressEvent(QKeyEvent* event) override {
            if (!pressedBySpace(*event, action_)) QWidget::keyPressEvent(event);
        }

    private:
        std::function<void()> action_;
    };

    Picture* picture_;
    RemoveButton* remove_;
    QLabel* title_;
    QLabel* size_;
};

FeedbackScreenshotWell::FeedbackScreenshotWell(FeedbackDraft& draft, QWidget* parent)
    : QWidget(parent), draft_(draft) {
    setAcceptDrops(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    shot_ = new FeedbackWellTile(
        [this](QPainter& painter, const QRectF& face, double highlight, int step) {
            const ViewPalette colors = ViewPalette::from(palette());
            // While the editor's shot renders, the face shows only a faint fill and the spinner,
            // with no thumbnail and no hover plus.
            if (draft_.isRenderingEditorShot()) {
                fillFace(painter, face, ViewPalette::withOpacity(colors.primary, m::renderingFill));
                paintSpinner(painter, face.center(), step, colors.secondary);
                return;
            }
            const auto image = decoded(draft_.editorShot());
            // An undecodable or missing editor shot paints an empty, bordered face. The opacity
            // falls with hover: 0.775 at half highlight.
            paintThumbnail(painter, face, image.value_or(QImage()), 1 - (1 - m::dimmedShot) * highlight, colors);
            // Below this line only the hover plus is drawn, faded in by highlight.
            if (highlight <= 0) return;
            painter.save();
            painter.setOpacity(highlight);
            const QPointF centre = face.center();
            // A soft dark halo stands in for the symbol's shadow.
            Symbols::draw(painter, "circle.fill", centre + QPointF(0, 0.5),
                          SymbolStyle{m::plusDiscPointSize + 2, FontWeight::regular, QColor(0, 0, 0, 84), std::nullopt});
            Symbols::draw(painter, "plus.circle.fill", centre,
                          SymbolStyle{m::plusDiscPointSize, FontWeight::regular, Qt::white, colors.accent});
            painter.restore();
        },
        FocusRingGround::picture, this);
    shot_->setObjectName(QStringLiteral("thisShot"));
    choose_ = new FeedbackWellTile(
        [this](QPainter& painter, const QRectF& face, double highlight, int step) {
            const ViewPalette colors = ViewPalette::from(palette());
            // A drag target overrides hover: the fill is 0.14 flat. Otherwise it is 0.06 ×
            // highlight, so a resting tile has no fill.
            const double fill = targeted_ ? m::targetedFill : m::hoverFill * highlight;
            fillFace(painter, face, ViewPalette::withOpacity(colors.accent, fill));
            QPen dash(targeted_ ? colors.accent : ViewPalette::withOpacity(colors.primary, m::dashOpacity), 1);
            dash.setDashPattern({m::dashLength, m::dashGap});
            dash.setCapStyle(Qt::FlatCap);
            dash.setJoinStyle(Qt::MiterJoin);
            painter.setPen(dash);
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(face.adjusted(0.5, 0.5, -0.5, -0.5), m::faceRadius - 0.5, m::faceRadius - 0.5);
            // While a chosen file is being prepared, the spinner replaces the plus, but the dashed
            // outline stays.
            if (draft_.isPreparingScreenshot()) {
                paintSpinner(painter, face.center(), step, colors.secondary);
                return;
            }
            // The plus ink blends from secondary toward accentText as hover grows, and is full
            // accentText while a drag is over the well.
            const QColor ink = targeted_ ? colors.accentText
                                         : Motion::interpolate(colors.secondary, colors.accentText, highlight).value<QColor>();
            Symbols::draw(painter, "plus", face.center(),
                          SymbolStyle{m::plusPointSize, FontWeight::medium, ink, std::nullopt});
        },
        FocusRingGround::plain, this);
    choose_->setObjectName(QStringLiteral("chooseOrDrop"));

    tiles_ = new QWidget(this);
    auto* tileRow = new QHBoxLayout(tiles_);
    tileRow->setContentsMargins(0, 0, 0, 0);
    tileRow->setSpacing(int(m::tileGap));
    tileRow->addWidget(shot_, 0, Qt::AlignTop);
    tileRow->addWidget(choose_, 0, Qt::AlignTop);
    tileRow->addStretch(1);

    // Remove only clears the draft's screenshot. The well itself changes only when a draft signal
    // runs refresh().
    attached_ = new FeedbackAttachedRow([this] { draft_.setScreenshot(std::nullopt); }, this);

    // The tiles and the attached row share one place: one fades out as the other fades in.
    auto* stack = new QGridLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(tiles_, 0, 0, Qt::AlignTop);
    stack->addWidget(attached_, 0, 0, Qt::AlignTop);
    // Neither part shows until the first refresh says which one does.
    tiles_->hide();
    attached_->hide();

    for (auto signal : {&FeedbackDraft::feedbackChanged, &FeedbackDraft::editorShotChanged,
                        &FeedbackDraft::isRenderingEditorShotChanged, &FeedbackDraft::isPreparingScreenshotChanged}) {
        connect(&draft_, signal, this, &FeedbackScreenshotWell::refresh);
    }
    refresh();
}

// Returns null when the editor's shot can't be offered or when the whole tile row is hidden behind
// the attached row.
QWidget* FeedbackScreenshotWell::shotTile() const { return shot_->isHidden() || tiles_->isHidden() ? nullptr : shot_; }

// The choose tile is returned even while the tile row is hidden.
QWidget* FeedbackScreenshotWell::chooseTile() const { return choose_; }

QWidget* FeedbackScreenshotWell::attachedRow() const { return attached_->isHidden() ? nullptr : attached_; }

QWidget* FeedbackScreenshotWell::removeButton() const { return attached_->isHidden() ? nullptr : attached_->removeButton(); }

// Missing or empty bytes give none, and so does any exception from the decoder. copy() returns an
// image with its own pixel data.
std::optional<QImage> FeedbackScreenshotWell::decoded(const std::optional<QByteArray>& bytes) {
    if (!bytes || bytes->isEmpty()) return std::nullopt;
    try {
        const auto span = std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), std::size_t(bytes->size()));
        return platform::ImageIO::decode(span).qImage().copy();
    } catch (...) {
        return std::nullopt;
    }
}

// A null image gives only the byte text, with no pixel size and no separator.
QString FeedbackScreenshotWell::sizeCaption(const QImage& image, qsizetype byteCount) {
    QString text;
    if (!image.isNull()) {
        text = QString::number(image.width()) + QStringLiteral(" \u00D7 ") + QString::number(image.height()) +
               QStringLiteral(" \u00B7 ");
    }
    return text + QString::fromStdString(platform::byteCountText(byteCount));
}

void FeedbackScreenshotWell::refresh() {
    // The screenshot is decoded on every refresh. Bytes that fail to decode count as nothing
    // attached, so the tiles show.
    const auto& screenshot = draft_.feedback().screenshot;
    const auto image = decoded(screenshot);
    // Attaching and removing change with the form's spring of the attachment: one part fades
    // out as the other fades in, and the well takes the height of the one that comes on the
    // same spring, so the form below moves rather than jumps.
    const platform::Timing change = platform::Timing::springy(m::attachmentSpring);
    // This is true when the part on show must change. For example, with an image and the attached
    // row hidden, it is true == true, so the well switches. With an image and the row already
    // showing and not fading, it is true == false, so the row is only re-presented. With no image
    // and the row hidden, it is false == true, so the tiles are only refreshed.
    const bool switches = image.has_value() == (attached_->isHidden() || platform::isFadingOut(attached_));
    auto show = [&] {
        platform::fadeVisibility(attached_, image.has_value(), change);
        platform::fadeVisibility(tiles_, !image, change);
        if (image) {
            attached_->present(*image, screenshot->size());
        } else {
            refreshTiles();
        }
        QWidget* shown = image ? static_cast<QWidget*>(attached_) : tiles_;
        // The returned height is the one the incoming part needs at the well's current width.
        return shown->hasHeightForWidth() ? shown->heightForWidth(width()) : shown->sizeHint().height();
    };
    if (switches) {
        platform::animateHeight(this, change, show);
    } else {
        show();
    }
}

void FeedbackScreenshotWell::refreshTiles() {
    // The shot tile has three states: disabled and spinning while rendering; enabled with an
    // attach action once the editor's shot decodes; hidden otherwise.
    if (draft_.isRenderingEditorShot()) {
        shot_->set(QStringLiteral("This shot"), QStringLiteral("Getting the editor's shot ready\u2026"), false, nullptr,
                   true);
        shot_->setVisible(true);
    } else if (decoded(draft_.editorShot())) {
        shot_->set(QStringLiteral("This shot"), QStringLiteral("Attach the shot in the editor, as it looks there"),
                   true, [this] { draft_.attachEditorShot(); }, false);
        shot_->setVisible(true);
    } else {
        shot_->setVisible(false);
    }

    // While a file is prepared, the choose tile is disabled, so it takes no clicks, shows no hover
    // and spins with the caption "Preparing…".
    const bool preparing = draft_.isPreparingScreenshot();
    choose_->set(preparing ? QStringLiteral("Preparing\u2026") : QStringLiteral("Choose or drop"),
                 QStringLiteral("Choose a screenshot, or drop one here"), !preparing,
                 [this] {
                     // The open panel runs its own loop; not from inside the click's handler.
                     QMetaObject::invokeMethod(this, [this] { draft_.chooseFile(); }, Qt::QueuedConnection);
                 },
                 preparing);
}

void FeedbackScreenshotWell::setTargeted(bool targeted) {
    // Repeated drag enters with the same state cause no extra repaint.
    if (targeted_ == targeted) return;
    targeted_ = targeted;
    choose_->update();
}

void FeedbackScreenshotWell::dragEnterEvent(QDragEnterEvent* event) {
    const auto urls = event->mimeData()->urls();
    // Only the first URL is checked. A drag whose first URL isn't a local file is not accepted, so
    // the well never shows as a target for it.
    if (urls.isEmpty() || !urls.first().isLocalFile()) return;
    event->acceptProposedAction();
    setTargeted(true);
}

void FeedbackScreenshotWell::dragLeaveEvent(QDragLeaveEvent*) { setTargeted(false); }

void FeedbackScreenshotWell::dropEvent(QDropEvent* event) {
    // The target look is cleared before the checks, so even a refused drop removes it.
    setTargeted(false);
    const auto urls = event->mimeData()->urls();
    if (urls.isEmpty() || !urls.first().isLocalFile()) return;
    event->acceptProposedAction();
    // Only the first dropped file is handed on, as a local path converted to a standard string.
    draft_.attachFile(urls.first().toLocalFile().toStdString());
}

}  // namespace pelmora
