#pragma once

#include <functional>

#include <QPointer>

#include "platform/ui/Popover.h"

class QWidget;

namespace pelmora {

// A popover that is open exactly while its owner's flag is true: `sync` opens it below the
// anchor when the flag is true and closes it when false, and the popover closing by itself
// (a click outside, Escape) writes false. The owner keeps it as a member: going with the
// owner closes the popover quietly, leaving the flag as it is for the owner's successor.
class BoundPopover {
public:
    BoundPopover(QWidget* anchor, std::function<QWidget*()> makeContent, std::function<void(bool)> setPresented);
    ~BoundPopover();
    BoundPopover(const BoundPopover&) = delete;
    BoundPopover& operator=(const BoundPopover&) = delete;

    void sync(bool presented);
    // The open popover; null while closed.
    platform::Popover* popover() const { return popover_; }
    QWidget* content() const { return popover_ ? popover_->content() : nullptr; }

private:
    QWidget* anchor_;
    std::function<QWidget*()> makeContent_;
    std::function<void(bool)> setPresented_;
    QPointer<platform::Popover> popover_;
};

}  // namespace pelmora
