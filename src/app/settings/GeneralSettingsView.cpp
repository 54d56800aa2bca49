/*
 * Builds the General tab: build() creates every control once, and refresh() reads each setting
 * from the watch coordinator, the login item and the defaults and shows it. Each control writes
 * its setting and then calls refresh(). Change signals from those sources also call refresh(), so
 * edits made elsewhere show up here. Notice rows and the after-screenshot block appear, fade or
 * dim through spring animations. The picker's item order matches allAfterScreenshotCases, which
 * both the picker's activated handler and refresh() rely on to map index to choice.
 */
#include "app/settings/GeneralSettingsView.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QIcon>
#include <QLabel>
#include <QVBoxLayout>

#include "app/LaunchAtLogin.h"
#include "app/settings/SettingBlocks.h"
#include "app/settings/SettingsStyle.h"
#include "kit/FocusRing.h"
#include "watch/WatchCoordinator.h"
#include "platform/desktop/BundleInfo.h"
#include "platform/desktop/ScreenCaptureDomain.h"
#include "platform/desktop/UsageAnalytics.h"
#include "platform/desktop/Workspace.h"
#include "platform/store/Defaults.h"
#include "platform/ui/CrossFade.h"
#include "platform/ui/FadeVisibility.h"
#include "platform/ui/Motion.h"
#include "platform/ui/Symbols.h"
#include "platform/ui/ViewFonts.h"
#include "platform/ui/ViewPalette.h"

namespace pelmora {

using platform::NamedColor;
using platform::TextStyle;
using platform::ViewFonts;

namespace {

// Vertical gap between the picker line and its detail line.
constexpr int blockSpacing = 4;
// The picker's title stands after a row's icon and gap; the detail line starts there too.
constexpr int detailIndent = 22 + 10;
// The springs of the pane's changes: watching turned on or off and notices coming and going,
// the after-screenshot choice.
const platform::Spring paneSpring{0.25, 0.85};
// Spring for the cross-fade of the after-screenshot detail text.
const platform::Spring afterScreenshotSpring{0.2, 0.85};
// Symbol size in the picker. The combo's icon area is 3 pixels larger, 16×16.
constexpr int pickerSymbolSize = 13;

}  // namespace

// The home folder comes from Qt. privacySettingsURL may be invalid, and then the privacy button
// row is never shown.
GeneralSettingsView::Services GeneralSettingsView::Services::application() {
    return Services{WatchCoordinator::shared(),
                    LaunchAtLogin::shared(),
                    platform::Defaults::standard(),
                    platform::Workspace::shared(),
                    [] { platform::UsageAnalytics::shared().restartAnalytics(); },
                    QDir::homePath().toStdString(),
                    platform::privacySettingsURL()};
}

// Each switch covers every case. The return after it only runs for a value outside the
// enumeration.
QString GeneralSettingsView::optionTitle(AfterScreenshot choice) {
    switch (choice) {
        case AfterScreenshot::open: return "Open in Pelmora";
        case AfterScreenshot::openAndCopy: return "Open and copy";
        case AfterScreenshot::copyOnly: return "Copy only";
    }
    return {};
}

const char* GeneralSettingsView::optionSymbol(AfterScreenshot choice) {
    switch (choice) {
        case AfterScreenshot::open: return "macwindow";
        case AfterScreenshot::openAndCopy: return "macwindow.badge.plus";
        case AfterScreenshot::copyOnly: return "doc.on.clipboard";
    }
    return "";
}

QString GeneralSettingsView::detailLine(AfterScreenshot choice) {
    switch (choice) {
        case AfterScreenshot::open: return "Pelmora opens with your screenshot, ready to tweak.";
        case AfterScreenshot::openAndCopy: return QString::fromUtf8("Pelmora opens, and it's already copied — just paste.");
        case AfterScreenshot::copyOnly: return "Nothing opens. The polished version is copied, ready to paste.";
    }
    return {};
}

// For example, a place of "Clipboard" gives "Your screenshots go to Clipboard, not a folder, …".
QString GeneralSettingsView::destinationText(const std::string& place) {
    // The desktop's screenshot tools keep their destination in their own settings.
    return "Your screenshots go to " + displayText(place) + ", not a folder, so Pelmora can't see them. " +
           "Choose a folder in your screenshot tool's settings.";
}

GeneralSettingsView::GeneralSettingsView(Services services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
    // build() must run first, because refresh() dereferences every control pointer.
    build();
    refresh();
    // Any of these signals redraws the whole pane, whichever setting changed.
    connect(&services_.defaults, &platform::Defaults::changed, this, &GeneralSettingsView::refresh);
    connect(&services_.watch, &WatchCoordinator::watchedPathChanged, this, &GeneralSettingsView::refresh);
    connect(&services_.watch, &WatchCoordinator::nonFileDestinationChanged, this, &GeneralSettingsView::refresh);
    connect(&services_.watch, &WatchCoordinator::lastErrorChanged, this, &GeneralSettingsView::refresh);
    connect(&services_.launchAtLogin, &LaunchAtLogin::isEnabledChanged, this, &GeneralSettingsView::refresh);
}

void GeneralSettingsView::build() {
    auto* form = new QVBoxLayout(this);
    form->setContentsMargins(settingsFormMargin, settingsFormMargin, settingsFormMargin, settingsFormMargin);
    form->setSpacing(settingsSectionGap);
    form->setSizeConstraint(QLayout::SetMinimumSize);

    auto* screenshots = new SettingsSection("Screenshots", "Your original screenshots are never changed.", this);
    watching_ = new SettingSwitch;
    screenshots->addRow(new SettingRow("wand.and.stars", NamedColor::purple, "Beautify as I screenshot",
                                       "Every screenshot you take (PrtSc) comes back polished. "
                                       "Off: screenshots are left as they are."),
                        watching_);
    connect(watching_, &SettingSwitch::clicked, this, [this](bool on) {
        // After writing, refresh() reads the value back, so the switch shows what the coordinator
        // actually holds.
        services_.watch.setIsEnabled(on);
        refresh();
    });

    // The picker and its detail line sit in one widget, so enabling or disabling it dims or
    // brightens both together.
    afterBlock_ = new QWidget;
    auto* block = new QVBoxLayout(afterBlock_);
    block->setContentsMargins(0, 0, 0, 0);
    block->setSpacing(blockSpacing);
    auto* pickerLine = new QWidget(afterBlock_);
    auto* pickerRow = new QHBoxLayout(pickerLine);
    pickerRow->setContentsMargins(0, 0, 0, 0);
    pickerRow->addWidget(new SettingRow("arrow.turn.down.right", NamedColor::blue, "After a screenshot"), 1);
    picker_ = new WithFocusRing<QComboBox>(pickerLine);
    picker_->setFont(settingsFont());
    picker_->setIconSize(QSize(pickerSymbolSize + 3, pickerSymbolSize + 3));
    // Item i is case i of allAfterScreenshotCases.
    for (AfterScreenshot choice : allAfterScreenshotCases) picker_->addItem(optionTitle(choice));
    // Runs after the items exist, because it sets each item's icon by index.
    paintOptionSymbols();
    pickerRow->addWidget(picker_, 0, Qt::AlignRight | Qt::AlignVCenter);
    block->addWidget(pickerLine);
    afterDetail_ = makeToneLabel({}, ViewFonts::style(TextStyle::caption), Foreground::secondary, afterBlock_);
    // A 32-pixel indent puts the detail line under the row title.
    afterDetail_->setContentsMargins(detailIndent, 0, 0, 0);
    afterDetail_->setWordWrap(true);
    block->addWidget(afterDetail_);
    screenshots->addWideRow(afterBlock_);
    // activated fires only on user choice, not on refresh()'s setCurrentIndex, so there is no
    // feedback loop. The bounds check guards the index cast.
    connect(picker_, &QComboBox::activated, this, [this](int index) {
        if (index < 0 || index >= int(allAfterScreenshotCases.size())) return;
        services_.watch.setAfterScreenshot(allAfterScreenshotCases[size_t(index)]);
        refresh();
    });

    centring_ = new SettingSwitch;
    screenshots->addRow(new SettingRow("square.dashed.inset.filled", NamedColor::teal, "Center automatically",
                                       "Trims extra empty space on one side."),
                        centring_);
    connect(centring_, &SettingSwitch::clicked, this, [this](bool on) {
        services_.defaults.set(balanceEdgesKey, on);
        refresh();
    });

    depth_ = new SettingSwitch;
    screenshots->addRow(new SettingRow("rotate.3d", NamedColor::indigo, "Tilt looks in 3D", "Off keeps every look flat on."),
                        depth_);
    connect(depth_, &SettingSwitch::clicked, this, [this](bool on) {
        services_.defaults.set(looksIn3DKey, on);
        refresh();
    });

    // The detail stays empty until refresh() fills in the path.
    folderRow_ = new SettingRow("folder.fill", NamedColor::orange, "Screenshot folder", QString());
    // A long path stays on one line instead of wrapping.
    folderRow_->detailLabel()->setWordWrap(false);
    showInFolder_ = new SmallButton("Show in Folder");
    screenshots->addRow(folderRow_, showInFolder_);
    connect(showInFolder_, &SmallButton::clicked, this, [this] {
        const std::string& path = services_.watch.watchedPath();
        // Empty while nothing is watched. The button is also disabled then.
        if (!path.empty()) services_.workspace.openFolder(std::filesystem::path(path));
    });

    destinationNotice_ = new Notice("exclamationmark.triangle.fill", {}, NamedColor::orange);
    // addWideRow returns the row widget, which is kept so setRowShown can fade the whole row.
    destinationRow_ = screenshots->addWideRow(destinationNotice_);
    errorNotice_ = new Notice("xmark.octagon.fill", {}, NamedColor::red);
    errorRow_ = screenshots->addWideRow(errorNotice_);
    privacyButton_ = new SmallButton("Open Privacy Settings");
    auto* privacyLine = new QWidget;
    auto* privacyRow = new QHBoxLayout(privacyLine);
    privacyRow->setContentsMargins(0, 0, 0, 0);
    privacyRow->addWidget(privacyButton_, 0, Qt::AlignLeft);
    privacyRow_ = screenshots->addWideRow(privacyLine);
    connect(privacyButton_, &SmallButton::clicked, this, [this] {
        if (services_.privacySettingsURL.isValid()) services_.workspace.openURL(services_.privacySettingsURL);
    });
    form->addWidget(screenshots);

    auto* app = new SettingsSection("App", {}, this);
    login_ = new SettingSwitch;
    app->addRow(new SettingRow("power", NamedColor::green, "Open at login"), login_);
    connect(login_, &SettingSwitch::clicked, this, [this](bool on) {
        services_.launchAtLogin.setEnabled(on);
        refresh();
    });
    usage_ = new SettingSwitch;
    app->addRow(new SettingRow("chart.bar.fill", NamedColor::gray, "Share anonymous usage",
                               "Feature counts only. Never your screenshots."),
                usage_);
    connect(usage_, &SettingSwitch::clicked, this, [this](bool on) {
        services_.defaults.set(platform::UsageAnalytics::enabledKey, on);
        refresh();
    });
    form->addWidget(app);
}

// A key that was never written counts as on.
bool GeneralSettingsView::storedFlag(const char* key) const {
    return services_.defaults.boolValue(key).value_or(true);
}

void GeneralSettingsView::setRowShown(QWidget* row, bool shown, RowKind kind) {
    // A notice fades in moving down from its top edge, and leaves the same way; other rows
    // only fade. Either way the rows below move on the spring to make or close the room.
    platform::Transition transition = platform::Transition::opacity();
    if (kind == RowKind::notice) {
        // A notice starts or ends one row-height above its place. A 40-pixel-high notice, for
        // example, slides from −40 to 0.
        transition = transition.combined(platform::Transition::move({0, -double(row->sizeHint().height())}));
    }
    // Room::follows makes the rows below move on the same spring as the row opens or closes.
    platform::fadeVisibility(row, shown, platform::Timing::springy(paneSpring), transition, platform::Room::follows);
    if (row->parentWidget()) row->parentWidget()->update();
}

// Safe to call at any time: it only reads the sources and sets the controls from them.
void GeneralSettingsView::refresh() {
    WatchCoordinator& watch = services_.watch;
    const bool watching = watch.isEnabled();
    watching_->showValue(watching);

    const AfterScreenshot choice = watch.afterScreenshot();
    for (size_t i = 0; i < allAfterScreenshotCases.size(); ++i)
        if (allAfterScreenshotCases[i] == choice) picker_->setCurrentIndex(int(i));
    afterDetail_->crossFadeText(detailLine(choice), platform::Timing::springy(afterScreenshotSpring));
    // Animates only when the enabled state really changes, so refreshes for other settings do not
    // redim the block.
    if (afterBlock_->isEnabled() != watching) {
        // Watching turned on or off dims or brightens the block on the watching spring.
        platform::crossFadeChange(afterBlock_, platform::Timing::springy(paneSpring),
                                [this, watching] { afterBlock_->setEnabled(watching); });
    }

    centring_->showValue(storedFlag(balanceEdgesKey));
    depth_->showValue(storedFlag(looksIn3DKey));

    const std::string& path = watch.watchedPath();
    platform::ScreenCaptureDomain domain;
    domain.home = services_.home;
    // With home /home/a, the path /home/a/Pictures is shown as ~/Pictures. An empty path clears
    // the detail.
    folderRow_->setDetail(path.empty() ? QString() : displayText(domain.abbreviatingTilde(path)));
    showInFolder_->setEnabled(!path.empty());

    const auto& place = watch.nonFileDestination();
    // The destination notice shows only while watching and while the coordinator reports a place
    // that is not a file.
    const bool showsDestination = watching && place.has_value();
    // The text is set only when the notice shows, so a notice that is fading out keeps its last
    // text.
    if (showsDestination) destinationNotice_->setText(destinationText(*place));
    setRowShown(destinationRow_, showsDestination, RowKind::notice);

    const auto& error = watch.lastError();
    if (error) errorNotice_->setText(displayText(*error));
    setRowShown(errorRow_, error.has_value(), RowKind::notice);
    // The privacy button appears only under an error, and only if there is a URL for it to open.
    setRowShown(privacyRow_, error.has_value() && services_.privacySettingsURL.isValid(), RowKind::plain);

    login_->showValue(services_.launchAtLogin.isEnabled());

    // A missing value counts as on, the same rule as storedFlag.
    const bool sharing = services_.defaults.boolValue(platform::UsageAnalytics::enabledKey).value_or(true);
    usage_->showValue(sharing);
    // The client follows the switch whenever it changes while the pane exists, but opening
    // the pane starts nothing.
    if (shownUsage_ && *shownUsage_ != sharing && services_.restartAnalytics) {
        // shownUsage_ is empty on the first refresh, so building the pane never restarts
        // analytics. Later, a flip such as on→off restarts it once, and the new value is recorded
        // so the next refresh sees no change.
        shownUsage_ = sharing;
        services_.restartAnalytics();
    }
    // Records the value on the first call and on calls where nothing changed.
    shownUsage_ = sharing;
}

void GeneralSettingsView::paintOptionSymbols() {
    // Symbols take the primary colour of the widget's current palette and the current pixel ratio.
    const platform::ViewPalette colors = platform::ViewPalette::from(palette());
    const double ratio = devicePixelRatioF();
    for (size_t i = 0; i < allAfterScreenshotCases.size(); ++i) {
        const QPixmap symbol = platform::Symbols::pixmap(
            optionSymbol(allAfterScreenshotCases[i]),
            platform::SymbolStyle{pickerSymbolSize, platform::FontWeight::regular, colors.primary, std::nullopt}, ratio);
        picker_->setItemIcon(int(i), QIcon(symbol));
    }
}

void GeneralSettingsView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A palette change, such as a light/dark switch, redraws the symbols in the new primary
    // colour.
    if (event->type() == QEvent::PaletteChange) paintOptionSymbols();
}

}  // namespace pelmora
