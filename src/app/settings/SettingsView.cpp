#include "app/settings/SettingsView.h"

#include <algorithm>
#include <cmath>

#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLayout>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include "app/settings/SettingsStyle.h"
#include "kit/FocusRing.h"
#include "kit/KeyboardButton.h"
#include "platform/desktop/BundleInfo.h"
#include "platform/ui/DevicePixels.h"
#include "platform/ui/ScrollColumn.h"
#include "platform/ui/Symbols.h"
#include "platform/ui/ViewFonts.h"
#include "platform/ui/ViewPalette.h"
#include "platform/ui/WindowForward.h"
#include "platform/ui/WindowPlacement.h"

namespace pelmora {

using platform::FontWeight;
using platform::ViewFonts;
using platform::ViewPalette;

namespace {

constexpr int toolbarHeight = 58;
constexpr int tabWidth = 64;
constexpr int tabHeight = 46;
constexpr double tabRadius = 7;
constexpr double tabSymbolSize = 17;
constexpr int tabTitleSize = 11;

// The window's two bands: the toolbar a step off the window colour with a hairline below,
// the body a shade darker in the light look so the pane's white plates stand out.
class SettingsBand : public QWidget {
public:
    enum class Kind { toolbar, body };
    SettingsBand(Kind kind, QWidget* parent) : QWidget(parent), kind_(kind) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const ViewPalette colors = ViewPalette::from(palette());
        const QColor window = colors.windowBackground;
        if (kind_ == Kind::body) {
            painter.fillRect(rect(), colors.isDark ? window : window.darker(103));
            return;
        }
        painter.fillRect(rect(), colors.isDark ? window.lighter(118) : window.lighter(103));
        const double pixel = 1.0 / platform::devicePixelRatio(painter);
        painter.fillRect(QRectF(0, height() - pixel, width(), pixel), colors.separator);
    }

private:
    Kind kind_;
};

}  // namespace

SettingsTabButton::SettingsTabButton(std::string symbol, const QString& title, QWidget* parent)
    : QAbstractButton(parent), symbol_(std::move(symbol)) {
    setText(title);
    setCheckable(true);
    setAutoExclusive(true);
    setFont(ViewFonts::system(tabTitleSize, FontWeight::medium));
    makeKeyboardButton(*this);
}

QSize SettingsTabButton::sizeHint() const { return {tabWidth, tabHeight}; }

void SettingsTabButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ViewPalette colors = ViewPalette::from(palette());
    if (isChecked() || isDown()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(ViewPalette::withOpacity(colors.primary, isChecked() ? 0.09 : 0.05));
        painter.drawPath(smoothRoundedRect(QRectF(rect()), tabRadius));
    }
    const QColor ink = isChecked() ? colors.accentText : colors.secondary;
    platform::Symbols::draw(painter, symbol_, QPointF(width() / 2.0, 17),
                            platform::SymbolStyle{tabSymbolSize, FontWeight::regular, ink, std::nullopt});
    painter.setPen(isChecked() ? colors.accentText : colors.primary);
    painter.setFont(font());
    painter.drawText(QRectF(0, 30, width(), 14), Qt::AlignHCenter | Qt::AlignVCenter, text());
    if (hasFocus()) paintFocusRing(painter, QRectF(rect()), tabRadius, colors);
}

SettingsView::SettingsView(GeneralSettingsView::Services general, AboutSettingsView::Services about,
                           QWidget* parent)
    : QWidget(parent, Qt::Window) {
    setWindowTitle("General");
    setWindowIcon(QIcon(applicationIcon(256, 1)));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    toolbar_ = new SettingsBand(SettingsBand::Kind::toolbar, this);
    toolbar_->setFixedHeight(toolbarHeight);
    auto* items = new QHBoxLayout(toolbar_);
    items->setContentsMargins(0, 0, 0, 0);
    items->setSpacing(4);
    items->addStretch();
    tabs_.push_back(new SettingsTabButton("gearshape", "General", toolbar_));
    tabs_.push_back(new SettingsTabButton("info.circle", "About", toolbar_));
    for (size_t i = 0; i < tabs_.size(); ++i) {
        items->addWidget(tabs_[i]);
        connect(tabs_[i], &SettingsTabButton::clicked, this, [this, i] { choose(Tab(i)); });
    }
    items->addStretch();
    column->addWidget(toolbar_);

    // The panes scroll only where the screen is shorter than they are (a small one at scale 2),
    // and then bring the control the keyboard focus reaches into view.
    auto* body = new SettingsBand(SettingsBand::Kind::body, this);
    auto* panes = new QVBoxLayout(body);
    panes->setContentsMargins(0, 0, 0, 0);
    general_ = new GeneralSettingsView(std::move(general), body);
    about_ = new AboutSettingsView(std::move(about), body);
    panes->addWidget(general_);
    panes->addWidget(about_);
    auto* scroll = new platform::ScrollColumn(body, this);
    body->installEventFilter(this);
    column->addWidget(scroll);

    about_->hide();
    markChosen(Tab::general);
    // The window opens with no control focused, so none wears the ring before the keyboard
    // is used; the first Tab reaches the chosen tab.
    setFocus();
    fitToPane();
}

SettingsView& SettingsView::shared(std::function<void()> sendFeedback) {
    static auto* window = new SettingsView(GeneralSettingsView::Services::application(),
                                             AboutSettingsView::Services::application(std::move(sendFeedback)));
    return *window;
}

void SettingsView::present() {
    // Centred the first time, on the screen the user works on; later where it was left.
    if (!placed_) {
        placed_ = true;
        platform::placeCentred(this, size(), platform::screenForNewWindow());
    }
    platform::bringForward(*this);
}

void SettingsView::markChosen(Tab tab) {
    tabs_[size_t(tab)]->setChecked(true);
    // The tabs are one stop for Tab, as a group of choices: the chosen one. The arrow keys
    // move between them.
    for (size_t i = 0; i < tabs_.size(); ++i) tabs_[i]->setFocusPolicy(i == size_t(tab) ? Qt::TabFocus : Qt::NoFocus);
}

void SettingsView::choose(Tab tab) {
    markChosen(tab);
    if (tab == current_) return;
    current_ = tab;
    // Hide first, so the pane that leaves is off screen before the other one arrives.
    if (tab == Tab::general) {
        about_->hide();
        general_->show();
    } else {
        general_->hide();
        about_->show();
    }
    setWindowTitle(tabs_[size_t(tab)]->text());
    fitToPane();
}

void SettingsView::fitToPane() {
    QWidget* pane = current_ == Tab::general ? static_cast<QWidget*>(general_) : about_;
    QLayout* layout = pane->layout();
    const int paneHeight = layout->hasHeightForWidth() ? layout->totalHeightForWidth(fixedWidth)
                                                       : layout->totalSizeHint().height();
    int height = toolbarHeight + paneHeight;
    if (const QScreen* screen = this->screen()) {
        height = std::min(height, (screen->availableGeometry() - platform::frameAllowance(this)).height());
    }
    setFixedSize(fixedWidth, height);
}

bool SettingsView::eventFilter(QObject* watched, QEvent* event) {
    // The panes live inside the scroll area, whose layout requests stop there.
    if (event->type() == QEvent::LayoutRequest) fitToPane();
    return QWidget::eventFilter(watched, event);
}

bool SettingsView::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    // A notice coming or going, or a longer text, changes what the pane needs.
    if (event->type() == QEvent::LayoutRequest) fitToPane();
    return handled;
}

}  // namespace pelmora
