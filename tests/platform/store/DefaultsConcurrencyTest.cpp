// Several threads reading and writing one store at once.
#include "platform/store/Defaults.h"

#include <array>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/store/DefaultsTestSupport.h"

namespace pelmora::platform {
namespace {

using namespace testing_support;

class DefaultsConcurrencyTest : public DefaultsFolderTest {};

std::string keyOf(int thread, int i) { return "t" + std::to_string(thread) + ".k" + std::to_string(i); }

// Every writer's values are in the store and on disk: once `set` has said a value is
// written, no later write of another thread puts an older document in its place. A checker
// reads the file while the writers run; the file is always a whole document.
TEST_F(DefaultsConcurrencyTest, WritersOnSeveralThreadsLoseNothing) {
    constexpr int threads = 6;
    constexpr int perThread = 40;
    auto store = Defaults::makeStandard(folder);
    std::atomic<int> misreads = 0;
    std::atomic<int> lostOnDisk = 0;
    std::array<std::atomic<int>, threads> confirmed{};
    std::atomic<bool> done = false;

    std::thread checker([&] {
        while (!done) {
            std::array<int, threads> before{};
            for (int t = 0; t < threads; ++t) before[std::size_t(t)] = confirmed[std::size_t(t)];
            const std::string text = contents(standardFile);
            if (text.empty()) continue;  // not written yet
            const auto document = nlohmann::json::parse(text, nullptr, false);
            if (!document.is_object()) {
                lostOnDisk++;
                continue;
            }
            for (int t = 0; t < threads; ++t) {
                for (int i = 0; i < before[std::size_t(t)]; ++i) {
                    if (!document.contains(keyOf(t, i))) lostOnDisk++;
                }
            }
        }
    });
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i) {
                const Defaults::StringArray value{std::to_string(t), std::to_string(i)};
                if (store->set(keyOf(t, i), value)) confirmed[std::size_t(t)] = i + 1;
                if (store->stringArray(keyOf(t, i)) != value) misreads++;
                // Reading what the others write: absent or whole, never anything else.
                const auto other = store->stringArray(keyOf((t + 1) % threads, i));
                if (other && other->size() != 2) misreads++;
                store->set("shared", std::int64_t{t});
            }
        });
    }
    for (auto& w : workers) w.join();
    done = true;
    checker.join();
    EXPECT_EQ(misreads.load(), 0);
    EXPECT_EQ(lostOnDisk.load(), 0);
    for (int t = 0; t < threads; ++t) EXPECT_EQ(confirmed[std::size_t(t)].load(), perThread);

    auto reopened = Defaults::makeStandard(folder);
    for (int t = 0; t < threads; ++t) {
        for (int i = 0; i < perThread; ++i) {
            ASSERT_EQ(reopened->stringArray(keyOf(t, i)),
                      (Defaults::StringArray{std::to_string(t), std::to_string(i)}))
                << keyOf(t, i);
        }
    }
    EXPECT_EQ(reopened->integer("shared"), store->integer("shared"));
    EXPECT_EQ(names(folder), std::set<std::string>{"defaults.json"});
}

// A reader racing a writer sees one whole data value or the other, never a mixture.
TEST_F(DefaultsConcurrencyTest, ReadersSeeWholeValuesWhileTheyChange) {
    auto store = Defaults::makeInMemory();
    const Defaults::Data first(5000, 0x11);
    const Defaults::Data second(3000, 0x22);
    store->set("myLooks", first);
    std::atomic<bool> done = false;
    std::atomic<int> mixtures = 0;
    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r) {
        readers.emplace_back([&] {
            while (!done) {
                const auto value = store->data("myLooks");
                if (!value || (*value != first && *value != second)) mixtures++;
            }
        });
    }
    for (int i = 0; i < 100; ++i) store->set("myLooks", i % 2 ? first : second);
    done = true;
    for (auto& r : readers) r.join();
    EXPECT_EQ(mixtures.load(), 0);
}

// Registering while others read and write: each sees either the registration or the
// stored value, and the stored value wins once it is there.
TEST_F(DefaultsConcurrencyTest, RegistrationRacesWithReadsAndWrites) {
    auto store = Defaults::makeInMemory();
    std::atomic<int> wrong = 0;
    std::thread registrar([&] {
        for (int i = 0; i < 200; ++i) store->registerDefaults({{"r" + std::to_string(i), true}});
    });
    std::thread writer([&] {
        for (int i = 0; i < 200; ++i) {
            store->set("r" + std::to_string(i), false);
            if (store->boolValue("r" + std::to_string(i)) != false) wrong++;
        }
    });
    registrar.join();
    writer.join();
    EXPECT_EQ(wrong.load(), 0);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(store->boolValue("r" + std::to_string(i)), false);
}

}  // namespace
}  // namespace pelmora::platform
