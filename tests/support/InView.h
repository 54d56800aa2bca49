#pragma once

#include <QPoint>
#include <QRect>
#include <QWidget>
#include <gtest/gtest.h>

namespace pelmora::testing {

// Whether `button` lies whole inside `window` and a click at its middle reaches it.
inline ::testing::AssertionResult inViewIn(QWidget* button, QWidget& window) {
    const QRect placed(button->mapTo(&window, QPoint()), button->size());
    if (!window.rect().contains(placed)) {
        return ::testing::AssertionFailure() << "at " << placed.y() << ".." << placed.bottom() << " of "
                                             << window.height();
    }
    QWidget* hit = window.childAt(placed.center());
    if (hit != button && !button->isAncestorOf(hit)) return ::testing::AssertionFailure() << "covered";
    return ::testing::AssertionSuccess();
}

}  // namespace pelmora::testing
