/*
 * Lays out the empty-window prompt as a centred column: the icon, two lines of text, and a row
 * holding the paste and choose buttons. Stretches above and below keep the group centred
 * vertically. The two callbacks are moved into the buttons' click handlers and are called only
 * when set. The helper widgets PromptIcon and PromptText fix their own sizes and read the palette
 * at each paint, so light and dark follow.
 */
#include "editor/window/DropPrompt.h"

#include <cmath>

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QPainter>
#include <QVBoxLayout>

#include "kit/ProminentButton.h"
#include "kit/ViewMetrics.h"
#include "platform/desktop/Formatters.h"
#include "platform/ui/ViewFonts.h"
#include "platform/ui/ViewPalette.h"

namespace pelmora {

namespace m = metrics::drop;
using platform::ViewPalette;

namespace {

// The application's icon at a fixed size, whatever the window's size; not for accessibility.
class PromptIcon : public QWidget {
public:
    explicit PromptIcon(QWidget* parent) : QWidget(parent) {
        setFixedSize(int(m::iconSide), int(m::iconSide));
        setAccessibleName({});
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const QIcon icon = QGuiApplication::windowIcon();
        // With no window icon set, nothing is painted, but the widget keeps its space.
        if (icon.isNull()) return;
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        icon.paint(&p, rect());
    }
};

// One line of text in one of the palette's foreground levels, kept in step with light and dark.
class PromptText : public QWidget {
public:
    // level points to one of ViewPalette's colour members; it is resolved at each paint, so the
    // line follows palette changes.
    PromptText(QString text, QFont font, QColor ViewPalette::*level, QWidget* parent)
        : QWidget(parent), text_(std::move(text)), level_(level) {
        setFont(font);
        setAccessibleName(text_);
        const QFontMetricsF fm(font);
        // One pixel of slack beyond the rounded-up advance; the fixed size keeps the layout from
        // stretching the line.
        setFixedSize(int(std::ceil(fm.horizontalAdvance(text_))) + 1, int(std::ceil(fm.height())));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setPen(ViewPalette::from(palette()).*level_);
        p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text_);
    }

private:
    QString text_;
    QColor ViewPalette::*level_;
};

// Turns a key string into its display form for the tooltips; the keycaps get the raw string.
QString shortcut(const char* keys) { return QString::fromStdString(platform::shortcutDisplayText(keys)); }

}  // namespace

DropPrompt::DropPrompt(std::function<void()> onChoose, std::function<void()> onPaste, QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setSpacing(int(m::itemGap));
    // This stretch and the final one have equal factors, so they split the spare height and keep
    // the group centred.
    column->addStretch(1);
    column->addWidget(new PromptIcon(this), 0, Qt::AlignHCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(int(m::textGap));
    texts->addWidget(new PromptText(tr("Drop a screenshot in for its mora day"),
                                    platform::ViewFonts::system(m::headlineSize, platform::FontWeight::medium),
                                    &ViewPalette::secondary, this),
                     0, Qt::AlignHCenter);
    texts->addWidget(new PromptText(tr("or paste one, or pick one from your files"),
                                    platform::ViewFonts::system(m::lineSize), &ViewPalette::tertiary, this),
                     0, Qt::AlignHCenter);
    column->addLayout(texts);

    paste_ = new ProminentButton({"doc.on.clipboard", tr("Paste Image"), true}, true, this);
    paste_->setKeycap("⌘V");
    paste_->setToolTip(tr("Paste an image from the clipboard (%1)").arg(shortcut("⌘V")));
    open_ = new ProminentButton({"folder", tr("Choose File…"), true}, false, this);
    open_->setKeycap("⌘O");
    open_->setToolTip(tr("Open a screenshot (%1)").arg(shortcut("⌘O")));
    // An empty std::function is checked first, so a missing callback makes the click do nothing.
    connect(paste_, &QPushButton::clicked, this, [onPaste = std::move(onPaste)] { if (onPaste) onPaste(); });
    connect(open_, &QPushButton::clicked, this, [onChoose = std::move(onChoose)] { if (onChoose) onChoose(); });

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(int(m::buttonGap));
    // Extra room above the buttons, added on top of the column's item gap.
    buttons->setContentsMargins(0, int(m::buttonsExtraTop), 0, 0);
    // Stretches on both sides centre the buttons horizontally.
    buttons->addStretch(1);
    buttons->addWidget(paste_, 0, Qt::AlignVCenter);
    buttons->addWidget(open_, 0, Qt::AlignVCenter);
    buttons->addStretch(1);
    column->addLayout(buttons);
    column->addStretch(1);
}

}  // namespace pelmora
