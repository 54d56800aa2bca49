/*
 * Builds the About tab of the settings window: a hero section with the animated application icon,
 * display name and tagline, then a section with the version, the website, privacy and support
 * links when their URLs are valid, and a feedback button. Everything comes from the injected
 * Services, so the view itself holds only widget pointers. Showing or hiding the view from within
 * Qt makes the icon view run or reset its spring. Each frame of that spring writes presence_,
 * which paintEvent turns into opacity and a scale about the centre.
 */
#include "app/settings/AboutSettingsView.h"

#include <algorithm>

#include <QHideEvent>
#include <QLabel>
#include <QPainter>
#include <QShowEvent>
#include <QSvgRenderer>
#include <QVBoxLayout>

#include "app/settings/SettingBlocks.h"
#include "app/settings/SettingsStyle.h"
#include "kit/LinkButton.h"
#include "platform/desktop/BundleInfo.h"
#include "platform/desktop/Workspace.h"
#include "platform/ui/Motion.h"
#include "platform/ui/ViewFonts.h"

namespace pelmora {

using platform::FontWeight;
using platform::NamedColor;
using platform::TextStyle;
using platform::ViewFonts;

namespace {

// Gap between the icon, name and tagline, and the empty space above and below the hero stack.
constexpr int heroSpacing = 10;
constexpr int heroPadding = 12;
// Icon scale at presence 0; presence 1 draws it at full size.
constexpr double startScale = 0.9;
constexpr platform::Spring appearSpring{0.45, 0.7};

}  // namespace

// The pixmap holds edge × ratio device pixels: edge 128 at ratio 2 gives 256×256. If the SVG fails
// to load, a transparent pixmap of that size is returned.
QPixmap applicationIcon(int edge, double devicePixelRatio) {
    QSvgRenderer renderer(QStringLiteral(":/app/pelmora.svg"));
    QPixmap pixmap(QSize(edge, edge) * devicePixelRatio);
    pixmap.fill(Qt::transparent);
    if (renderer.isValid()) {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The ratio is not set yet, so the painter works in device pixels and the SVG fills the
        // whole pixmap.
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixmap.size())));
    }
    // Set after rendering, so the pixmap's logical size is back to edge × edge.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

// Fixed size, so layouts cannot stretch the icon. Growth is drawn by paintEvent, not by the
// geometry.
AppIconView::AppIconView(QWidget* parent) : QWidget(parent) { setFixedSize(edge, edge); }

void AppIconView::appear() {
    // Stops a running spring first, so two animations never write presence_ at once. QPointer is
    // null once the animation object is gone.
    if (spring_) spring_->stop();
    presence_ = 0;
    spring_ = platform::Motion::animate(this, 0.0, 1.0, platform::Timing::springy(appearSpring),
                                        [this](const QVariant& value) {
                                            // Each spring frame stores the value and repaints.
                                            // paintEvent clamps the opacity to 0..1, but the scale
                                            // follows the value as it is.
                                            presence_ = value.toDouble();
                                            update();
                                        });
    // Paints the reset to 0 at once, before the first spring frame.
    update();
}

void AppIconView::disappear() {
    if (spring_) spring_->stop();
    // Hides without animation, so the next appear() starts again from nothing.
    presence_ = 0;
    update();
}

void AppIconView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Presence 0 gives 0.9, 0.5 gives 0.95 and 1 gives 1.0.
    const double scale = startScale + (1 - startScale) * presence_;
    painter.setOpacity(std::clamp(presence_, 0.0, 1.0));
    // Translate, scale, translate back: this scales about the centre. At 0.9 the 128-pixel icon
    // covers 6.4 to 121.6 on each axis.
    painter.translate(edge / 2.0, edge / 2.0);
    painter.scale(scale, scale);
    painter.translate(-edge / 2.0, -edge / 2.0);
    // An empty source rectangle means the whole pixmap. The icon is rendered again at the current
    // device pixel ratio on every paint.
    painter.drawPixmap(QRectF(0, 0, edge, edge), applicationIcon(edge, devicePixelRatioF()),
                       QRectF());
}

// Joins the shared bundle and workspace and the platform URLs with the caller's feedback callback.
AboutSettingsView::Services AboutSettingsView::Services::application(std::function<void()> sendFeedback) {
    return Services{platform::BundleInfo::main(), platform::Workspace::shared(), platform::websiteURL(),
                    platform::privacyPolicyURL(), platform::supportMailURL(), std::move(sendFeedback)};
}

// Version and build number from the bundle, with the build in parentheses.
QString AboutSettingsView::versionText(const platform::BundleInfo& bundle) {
    return displayText(platform::appVersion(bundle)) + " (" + displayText(platform::appBuildNumber(bundle)) + ")";
}

QString AboutSettingsView::websiteTitle(const QUrl& website) {
    QString path = website.path();
    // A bare root path is dropped, so host h with path "/" shows "h", while path "/p" shows "h/p".
    // The scheme, query and fragment never appear.
    if (path == "/") path.clear();
    return website.host() + path;
}

// For a mail URL the path is the address; any query is left out.
QString AboutSettingsView::supportTitle(const QUrl& mail) { return mail.path(); }

AboutSettingsView::AboutSettingsView(Services services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
    auto* form = new QVBoxLayout(this);
    form->setContentsMargins(settingsFormMargin, settingsFormMargin, settingsFormMargin, settingsFormMargin);
    form->setSpacing(settingsSectionGap);
    // The layout keeps the view at least its minimum size.
    form->setSizeConstraint(QLayout::SetMinimumSize);

    // No title and no footer: the hero is one wide row.
    auto* heroSection = new SettingsSection({}, {}, this);
    auto* hero = new QWidget;
    auto* stack = new QVBoxLayout(hero);
    stack->setContentsMargins(0, heroPadding, 0, heroPadding);
    stack->setSpacing(heroSpacing);
    icon_ = new AppIconView(hero);
    stack->addWidget(icon_, 0, Qt::AlignHCenter);
    name_ = makeToneLabel(displayText(platform::appDisplayName(services_.bundle)),
                          ViewFonts::style(TextStyle::title2, FontWeight::semibold), Foreground::primary, hero);
    stack->addWidget(name_, 0, Qt::AlignHCenter);
    stack->addWidget(makeToneLabel(tagline, ViewFonts::style(TextStyle::callout), Foreground::secondary, hero), 0,
                     Qt::AlignHCenter);
    heroSection->addWideRow(hero);
    form->addWidget(heroSection);

    // The credit is the footer of the links section, centred and in the faintest tone.
    auto* links = new SettingsSection({}, credit, this);
    links->footerLabel()->setAlignment(Qt::AlignHCenter);
    links->footerLabel()->setLevel(Foreground::tertiary);

    version_ = makeToneLabel(versionText(services_.bundle), settingsFont(), Foreground::secondary);
    version_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    version_->setCursor(Qt::IBeamCursor);
    // Text to copy, not a control: a click selects it, Tab passes it by.
    version_->setFocusPolicy(Qt::ClickFocus);
    links->addRow(new SettingRow("info", NamedColor::gray, "Version"), version_);

    // Each link row exists only for a valid URL. Otherwise its pointer stays nullptr, which is
    // what the accessors return.
    if (services_.website.isValid()) {
        website_ = link(websiteTitle(services_.website), services_.website);
        links->addRow(new SettingRow("globe", NamedColor::blue, "Website"), website_);
    }
    if (services_.privacyPolicy.isValid()) {
        privacy_ = link("Privacy policy", services_.privacyPolicy);
        links->addRow(new SettingRow("hand.raised.fill", NamedColor::indigo, "Privacy",
                                     "What leaves your computer, and what never does."),
                      privacy_);
    }
    // The feedback row is always added, whether or not a callback was given.
    feedback_ = new SmallButton(QString::fromUtf8("Send Feedback…"));
    links->addRow(new SettingRow("bubble.left.and.text.bubble.right.fill", NamedColor::purple, "Feedback",
                                 "A bug or an idea, with a screenshot if it helps."),
                  feedback_);
    connect(feedback_, &SmallButton::clicked, this, [this] {
        // An empty callback makes the click do nothing.
        if (services_.sendFeedback) services_.sendFeedback();
    });
    if (services_.supportMail.isValid()) {
        support_ = link(supportTitle(services_.supportMail), services_.supportMail);
        links->addRow(new SettingRow("envelope.fill", NamedColor::orange, "Support"), support_);
    }
    form->addWidget(links);
}

LinkButton* AboutSettingsView::link(const QString& title, const QUrl& url) {
    auto* button = new LinkButton(title);
    button->setFont(settingsFont());
    button->setReachableByTab(true);
    // The lambda captures the URL by value. services_.workspace is a reference, so the workspace
    // must outlive this view.
    connect(button, &LinkButton::clicked, this, [this, url] { services_.workspace.openURL(url); });
    return button;
}

void AboutSettingsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only shows that Qt itself sends replay the animation, such as switching to this tab.
    // Spontaneous ones, sent by the window system, leave the icon as it is.
    if (!event->spontaneous()) icon_->appear();
}

void AboutSettingsView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // The same filter as showEvent, so the next non-spontaneous show starts from presence 0.
    if (!event->spontaneous()) icon_->disappear();
}

}  // namespace pelmora
