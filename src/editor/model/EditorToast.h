#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <QUuid>

namespace pelmora {

// A short message on the editor, with at most one action button. Every toast shown gets a
// fresh id, so two toasts with the same text are two toasts. It has no equality: showing a
// toast always notifies. The action runs on the main thread.
struct EditorToast {
    QUuid id = QUuid::createUuid();
    std::string text;
    std::optional<std::string> actionTitle;   // given together with the action
    std::function<void()> action;              // its presence decides the lifetime
    // It tells that something failed (an output, a read, a store): such news is never dropped.
    bool isFailure = false;
    // Its action is the only way back to work the stage no longer holds (an "Undo" after a
    // replacement or a clear): what is said while it is up must not push it away. Set only
    // together with the action.
    bool offersWayBack = false;
    // Kept while the toast is said (waiting its turn or on screen) and let go once it has gone,
    // such as a hold on the stage that lets what waits land only after this news was seen.
    // Never handed on to the views.
    std::shared_ptr<void> keptWhileSaid;

    // A toast without an action that tells of a success or of nothing to do.
    static EditorToast plain(std::string text) {
        return EditorToast{QUuid::createUuid(), std::move(text), {}, {}, false, false, nullptr};
    }
    // A toast without an action that tells of a failure.
    static EditorToast failure(std::string text) {
        return EditorToast{QUuid::createUuid(), std::move(text), {}, {}, true, false, nullptr};
    }
    // An "Undo" that brings back replaced or cleared work.
    static EditorToast undoOffer(std::string text, std::function<void()> undo) {
        return EditorToast{QUuid::createUuid(), std::move(text), "Undo", std::move(undo), false, true, nullptr};
    }
};

}  // namespace pelmora
