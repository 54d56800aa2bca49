#include "platform/tasks/Observation.h"

#include <chrono>
#include <optional>

#include <QObject>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "platform/image/Image.h"
#include "platform/tasks/Clock.h"
#include "platform/tasks/Scheduler.h"

namespace pelmora::platform {
namespace {

using namespace std::chrono_literals;

// A small model written the way the editor's models are: observed properties set through
// the compare-and-emit helper, and a delayed reaction through the scheduler.
class DimmerModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(double level READ level NOTIFY levelChanged)
    Q_PROPERTY(bool isSettled READ isSettled NOTIFY isSettledChanged)

public:
    explicit DimmerModel(Scheduler& scheduler) : scheduler_(scheduler) {}
    ~DimmerModel() override { settle_.cancel(); }

    double level() const { return level_; }
    bool isSettled() const { return isSettled_; }

    // Every change unsettles the dimmer; it settles 0.2 s after the last change.
    void setLevel(double value) {
        if (!assignProperty(this, level_, value, &DimmerModel::levelChanged)) return;
        assignProperty(this, isSettled_, false, &DimmerModel::isSettledChanged);
        settle_.cancel();
        settle_ = scheduler_.after(200ms, [this] {
            assignProperty(this, isSettled_, true, &DimmerModel::isSettledChanged);
        });
    }

signals:
    void levelChanged();
    void isSettledChanged();

private:
    Scheduler& scheduler_;
    ScheduledCall settle_;
    double level_ = 0;
    bool isSettled_ = true;
};

TEST(Observation, ModelSignalsOnlyRealChangesAndSettlesOnTheManualClock) {
    ManualClock clock;
    ManualScheduler scheduler(clock);
    DimmerModel model(scheduler);
    QSignalSpy levels(&model, &DimmerModel::levelChanged);
    QSignalSpy settled(&model, &DimmerModel::isSettledChanged);

    model.setLevel(0.5);
    scheduler.advance(150ms);
    model.setLevel(0.5);   // the same value: nobody is told, the settle is not restarted
    model.setLevel(0.7);
    EXPECT_EQ(levels.count(), 2);
    EXPECT_FALSE(model.isSettled());

    scheduler.advance(199ms);
    EXPECT_FALSE(model.isSettled());
    scheduler.advance(1ms);
    EXPECT_TRUE(model.isSettled());
    EXPECT_EQ(settled.count(), 2);   // unsettled once, settled once
}

TEST(Observation, ImagesCompareByIdentityAndOptionalsByPresence) {
    const auto pixels = QImage(2, 2, QImage::Format_ARGB32_Premultiplied);
    const auto a = Image::fromQImage(pixels);
    const auto b = Image::fromQImage(pixels);
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(sameValue(*a, Image(*a)));
    EXPECT_FALSE(sameValue(*a, *b));
    EXPECT_TRUE(sameValue(std::optional<Image>(), std::optional<Image>()));
    EXPECT_FALSE(sameValue(a, std::optional<Image>()));
    EXPECT_TRUE(sameValue(std::optional<int>(3), std::optional<int>(3)));
}

}  // namespace
}  // namespace pelmora::platform

#include "ObservationTest.moc"
