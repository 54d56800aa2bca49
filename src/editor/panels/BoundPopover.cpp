/*
 * Keeps a platform popover open in step with an owner's flag. `sync` creates the popover, with
 * freshly made content, when the flag is true and the anchor is visible, and closes it when the
 * flag is false. The bind handler reports a close back through setPresented, and the closed signal
 * schedules the popover for deletion so the next `sync` builds a new one.
 */
#include "editor/panels/BoundPopover.h"

#include <QWidget>

namespace pelmora {

BoundPopover::BoundPopover(QWidget* anchor, std::function<QWidget*()> makeContent,
                           std::function<void(bool)> setPresented)
    : anchor_(anchor), makeContent_(std::move(makeContent)), setPresented_(std::move(setPresented)) {}

BoundPopover::~BoundPopover() {
    if (!popover_) return;
    // Unbinding first means that closing here does not write false into the owner's flag while the
    // owner is being destroyed.
    popover_->bind(nullptr);
    delete popover_.data();
}

void BoundPopover::sync(bool presented) {
    // A hidden anchor gets no popover even when presented. The flag is left true, so a later
    // `sync` can open it.
    const bool wanted = presented && anchor_->isVisible();
    if (wanted && !popover_) {
        popover_ = new platform::Popover(anchor_);
        popover_->setContent(makeContent_());
        popover_->bind([this](bool open) {
            if (!open) setPresented_(false);
        });
        QObject::connect(popover_, &platform::Popover::closed, popover_, [this] {
            // deleteLater rather than delete, since this runs inside the popover's own signal.
            // Clearing popover_ lets the next `sync` create a fresh one.
            if (popover_) popover_->deleteLater();
            popover_ = nullptr;
        });
        popover_->present(anchor_, platform::ArrowEdge::bottom);
    } else if (!presented && popover_) {
        popover_->close();
    }
}

}  // namespace pelmora
