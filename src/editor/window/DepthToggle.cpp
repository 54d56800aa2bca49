/*
 * A mode button bound to the looksIn3D preference. A click writes the inverse of the stored value,
 * and refresh, which runs at construction and on every Defaults change, sets the on state, tooltip
 * and description from that value.
 */
#include "editor/window/DepthToggle.h"

#include "platform/store/Defaults.h"

namespace pelmora {

namespace {
constexpr const char* looksIn3DKey = "looksIn3D";
}

DepthToggle::DepthToggle(platform::Defaults& defaults, QWidget* parent)
    : BarButton(Role::mode, parent), defaults_(defaults) {
    setLabel({"rotate.3d", QStringLiteral("3D"), true});
    setAccessibleName(tr("3D"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The click only writes the preference; the on state changes when the changed signal arrives
    // and refresh runs.
    connect(this, &QAbstractButton::clicked, this, [this] { defaults_.set(looksIn3DKey, !looksIn3D()); });
    connect(&defaults_, &platform::Defaults::changed, this, &DepthToggle::refresh);
    refresh();
}

// A missing key reads as on.
bool DepthToggle::looksIn3D() const { return defaults_.boolValue(looksIn3DKey).value_or(true); }

void DepthToggle::setShowsName(bool shows) {
    SymbolLabel l = label();
    l.showsText = shows;
    setLabel(l);
}

void DepthToggle::refresh() {
    const bool on = looksIn3D();
    setOn(on);
    setToolTip(on ? tr("3D on: every look tilted. Press D for flat.") : tr("Flat: every look straight on. Press D for 3D."));
    // Widgets carry no accessible value of their own; the description stands in for it.
    setAccessibleDescription(on ? tr("On") : tr("Off"));
}

}  // namespace pelmora
