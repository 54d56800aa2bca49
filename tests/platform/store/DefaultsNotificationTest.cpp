// The change signal: delivered later, on the application's thread, for real changes only.
#include "platform/store/Defaults.h"

#include <atomic>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include "platform/store/DefaultsTestSupport.h"
#include "support/Patience.h"

namespace pelmora::platform {
namespace {

using namespace testing_support;

// Counts deliveries and remembers whether every one ran on the application thread.
struct Listener {
    // The listener records whether each delivery ran on the application's thread; the tests need
    // delivery there even when the write came from another thread.
    explicit Listener(Defaults& store) {
        QObject::connect(&store, &Defaults::changed, [this] {
            ++count;
            if (QThread::currentThread() != QCoreApplication::instance()->thread()) offMainThread = true;
        });
    }
    int count = 0;
    bool offMainThread = false;
};

// Delivers everything posted so far.
void settle() { QCoreApplication::processEvents(); }

class DefaultsNotificationTest : public DefaultsFolderTest {};

TEST_F(DefaultsNotificationTest, IsDeliveredAfterTheWriteOnTheMainThread) {
    auto store = Defaults::makeStandard(folder);
    Listener listener(*store);
    store->set("looksIn3D", false);
    // The change is posted, so the count is still zero when set returns; only the event loop run
    // by qWaitFor delivers it.
    EXPECT_EQ(listener.count, 0);  // never from inside the write
    EXPECT_TRUE(QTest::qWaitFor([&] { return listener.count == 1; }, pelmora::testing::patientWaitMs));
    EXPECT_FALSE(listener.offMainThread);

    // A change after a delivery is announced again.
    store->set("looksIn3D", true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return listener.count == 2; }, pelmora::testing::patientWaitMs));
}

TEST_F(DefaultsNotificationTest, ChangesFromOtherThreadsArriveOnTheMainThread) {
    auto store = Defaults::makeInMemory();
    Listener listener(*store);
    std::thread([&] { store->set("watchEnabled", false); }).join();
    EXPECT_TRUE(QTest::qWaitFor([&] { return listener.count == 1; }, pelmora::testing::patientWaitMs));
    EXPECT_FALSE(listener.offMainThread);
}

TEST_F(DefaultsNotificationTest, AStoreMadeOnAnotherThreadStillAnnouncesOnTheMainThread) {
    std::unique_ptr<Defaults> store;
    std::thread([&] {
        store = Defaults::makeStandard(folder);
        store->set("before listening", 1);
    }).join();
    // The store was made on a worker thread, yet it belongs to the application's thread, which is
    // where its deliveries arrive.
    EXPECT_EQ(store->thread(), QCoreApplication::instance()->thread());
    Listener listener(*store);
    std::thread([&] { store->set("tip.next", 3); }).join();
    EXPECT_TRUE(QTest::qWaitFor([&] { return listener.count >= 1; }, pelmora::testing::patientWaitMs));
    EXPECT_FALSE(listener.offMainThread);
}

TEST_F(DefaultsNotificationTest, OnlyRealChangesAreAnnounced) {
    // Values come from the file first, so setting the same value later must count as no change.
    writeBytes(standardFile, R"({"tip.next": 3, "recentLooks": ["studio"]})");
    auto store = Defaults::makeStandard(folder);
    store->set("exportFormat", "png");
    // Negative zero is stored now so that a later positive zero can be checked as a real change.
    store->set("negative zero", -0.0);
    store->registerDefaults({{"NSInitialToolTipDelay", 400}});
    // Settling before the spy is connected keeps these set-up changes out of the count.
    settle();

    Listener listener(*store);
    QSignalSpy spy(store.get(), &Defaults::changed);
    store->set("exportFormat", "png");           // the same value
    store->set("tip.next", 3);                    // the same as read from the file
    store->set("recentLooks", Defaults::StringArray{"studio"});
    store->remove("never there");                 // nothing to remove
    // A NaN value is refused, so nothing is written and nothing is announced.
    store->set("k", std::numeric_limits<double>::quiet_NaN());  // refused
    store->registerDefaults({{"NSInitialToolTipDelay", 400}});  // the same registration
    settle();
    EXPECT_EQ(spy.count(), 0);

    struct Case {
        const char* what;
        std::function<void()> change;
    };
    // Equal-looking values of another kind are changes: 3.0 replaces the integer 3, and the Data
    // bytes "jpeg" replace the text "jpeg".
    const std::vector<Case> changes = {
        {"new value", [&] { store->set("exportFormat", "jpeg"); }},
        {"whole number as a double", [&] { store->set("tip.next", 3.0); }},
        {"same text, other type", [&] { store->set("exportFormat", Defaults::Data{'j', 'p', 'e', 'g'}); }},
        {"positive zero after negative zero", [&] { store->set("negative zero", 0.0); }},
        {"removal", [&] { store->remove("exportFormat"); }},
        {"new registration", [&] { store->registerDefaults({{"NSInitialToolTipDelay", 500}}); }},
    };
    // Each change is settled on its own, so it must bring exactly one signal and not one merged
    // with the next.
    for (const auto& c : changes) {
        const int before = spy.count();
        c.change();
        settle();
        EXPECT_EQ(spy.count(), before + 1) << c.what;
    }
    EXPECT_FALSE(listener.offMainThread);
}

TEST_F(DefaultsNotificationTest, AReadOnlyDomainNeverAnnounces) {
    writeBytes(folder / "domain.json", R"({"location": "/x"})");
    auto domain = Defaults::makeReadOnly(folder / "domain.json");
    QSignalSpy spy(domain.get(), &Defaults::changed);
    // Writes to a read-only domain change nothing and so raise no signal.
    domain->set("location", "/y");
    domain->remove("location");
    settle();
    EXPECT_EQ(spy.count(), 0);
}

// Many writers at once: at least one signal, and the last one comes after the last change,
// so a listener that reads then sees every value.
TEST_F(DefaultsNotificationTest, ABurstOfChangesEndsWithASignalAfterTheLastOne) {
    auto store = Defaults::makeInMemory();
    std::atomic<bool> sawEverything = false;
    // The handler sets the flag only once all four writers read 99, their last value. That happens
    // only if a delivery comes after the final write of each writer.
    QObject::connect(store.get(), &Defaults::changed, [&] {
        bool all = true;
        for (int t = 0; t < 4; ++t) all = all && store->integer("writer" + std::to_string(t)) == 99;
        if (all) sawEverything = true;
    });
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t) {
        writers.emplace_back([&, t] {
            for (int i = 0; i < 100; ++i) store->set("writer" + std::to_string(t), i);
        });
    }
    for (auto& w : writers) w.join();
    EXPECT_TRUE(QTest::qWaitFor([&] { return sawEverything.load(); }, pelmora::testing::patientWaitMs));
}

TEST_F(DefaultsNotificationTest, NothingIsDeliveredToAStoreThatIsGone) {
    auto store = Defaults::makeInMemory();
    int count = 0;
    QObject::connect(store.get(), &Defaults::changed, [&] { ++count; });
    store->set("a", 1);
    // The store is destroyed while its signal from set is still queued; settling afterwards must
    // not run the handler.
    store.reset();
    settle();
    EXPECT_EQ(count, 0);
}

}  // namespace
}  // namespace pelmora::platform
