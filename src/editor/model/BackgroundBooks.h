#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>

#include <QObject>
#include <QUuid>

#include "editor/model/ArrivalOutcome.h"
#include "editor/model/BackgroundWork.h"
#include "editor/model/EditorIntake.h"
#include "editor/model/EditorPins.h"

namespace pelmora {

namespace platform {
class TaskRunner;
}

// The books the editor keeps of its work off the main thread. Each arriving image and each
// copy takes a number first, so only the newest lands whatever order the work ends in; an
// arrival is prepared here and its outcome judged against those numbers. Outputs still being
// rendered or written stay on the books with the pins each will make the baseline, and
// whoever waits for them is called when the last one ends.
//
// Main thread only. The books have no equality: every change of them signals `changed`.
class BackgroundBooks : public QObject {
    Q_OBJECT

public:
    explicit BackgroundBooks(QObject* parent = nullptr);

    const BackgroundWork& work() const { return work_; }
    // The pins each output in progress will make the baseline.
    const std::map<QUuid, EditorPins>& outputPins() const { return outputPins_; }
    // Changes the books in place; always signals.
    void change(const std::function<void(BackgroundWork&)>& change);

    // ---- Arrivals ----
    // The number of a new arrival; every arrival before it is overtaken.
    std::int64_t nextArrival();
    // Overtakes every arrival so far, as cancelled rather than superseded.
    void cancelArrivals();
    // None while `number` is the newest arrival; else how it was overtaken.
    std::optional<ArrivalOutcome::Kind> overtaking(std::int64_t number) const;
    // Loads arrival `number` and prepares it as a shot (balancing its edges when `balance`) in
    // the background at user-initiated priority, and hands its outcome to `done` on the main
    // thread, unless the books are gone by then. It counts as preparing until then.
    void prepare(platform::TaskRunner& runner, std::int64_t number, ImageLoader loader, bool balance,
                 std::function<void(ArrivalOutcome)> done);

    // ---- Copies and outputs ----
    // The number of a new copy; a copy that ends under an older number was overtaken.
    std::int64_t nextCopy();
    bool isNewestCopy(std::int64_t number) const { return number == work_.copy; }
    // Enters an output that starts now, with the pins it will make the baseline; its id.
    QUuid beginOutput(const OutputRequest& request, const EditorPins& pins);
    // Takes a finished or failed output off the books; after the last, calls whoever waits,
    // in the order they came.
    void endOutput(const QUuid& id);
    // Calls `callback` at once when no output is in progress, else when the last one ends.
    void whenOutputsEnd(std::function<void()> callback);

signals:
    void changed();

private:
    BackgroundWork work_;
    std::map<QUuid, EditorPins> outputPins_;
};

}  // namespace pelmora
