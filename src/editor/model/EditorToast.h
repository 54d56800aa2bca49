#pragma once

#include <functional>
#include <optional>
#include <string>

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

    // A toast without an action that tells of a success or of nothing to do.
    static EditorToast plain(std::string text) {
        return EditorToast{QUuid::createUuid(), std::move(text), {}, {}, false};
    }
    // A toast without an action that tells of a failure.
    static EditorToast failure(std::string text) {
        return EditorToast{QUuid::createUuid(), std::move(text), {}, {}, true};
    }
};

}  // namespace pelmora
