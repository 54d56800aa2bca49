/*
 * Tests a container that shows the first of its candidates whose width hint fits its own width,
 * falls back to the last one when none fit, and hides the rest. Its size hint comes from the first
 * candidate and its minimum from the last. It signals only when the chosen index changes.
 */
#include "platform/ui/FirstThatFits.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace pelmora::platform {
namespace {

class FixedWidth : public QWidget {
public:
    explicit FixedWidth(int width) : width_(width) {}
    QSize sizeHint() const override { return {width_, 20}; }

private:
    int width_;
};

// The candidates are added widest first, 300, 200 and 100, and are owned by the container.
struct Layouts {
    FirstThatFits fits;
    Layouts() {
        for (int width : {300, 200, 100}) fits.addCandidate(new FixedWidth(width));
        fits.show();
    }
};

TEST(FirstThatFits, ShowsTheFirstCandidateWhoseIdealWidthFits) {
    // A width of 299 misses the 300 candidate and takes index 1. A width of 40 fits none, and the
    // last one is still chosen.
    const std::pair<int, int> cases[] = {{400, 0}, {300, 0}, {299, 1}, {200, 1}, {150, 2}, {100, 2}, {40, 2}};
    for (auto [width, index] : cases) {
        Layouts layouts;
        layouts.fits.resize(width, 30);
        EXPECT_EQ(layouts.fits.currentIndex(), index) << width;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(layouts.fits.findChildren<FixedWidth*>()[i]->isVisibleTo(&layouts.fits), i == index) << width;
    }
}

TEST(FirstThatFits, AsksForItsFirstCandidateAndAcceptsItsLast) {
    Layouts layouts;
    EXPECT_EQ(layouts.fits.sizeHint(), QSize(300, 20));
    EXPECT_EQ(layouts.fits.minimumSizeHint(), QSize(100, 20));
}

TEST(FirstThatFits, TellsOnlyWhenTheChoiceChanges) {
    Layouts layouts;
    layouts.fits.resize(400, 30);
    QSignalSpy changed(&layouts.fits, &FirstThatFits::currentIndexChanged);
    layouts.fits.resize(350, 30);
    layouts.fits.resize(250, 30);
    layouts.fits.resize(220, 30);
    // Going 400 → 350 keeps index 0, 350 → 250 moves to 1, and 250 → 220 keeps 1, so exactly one
    // signal is sent, carrying 1.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.front().front().toInt(), 1);
}

}  // namespace
}  // namespace pelmora::platform
