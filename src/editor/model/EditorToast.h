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

    // A toast without an action.
    static EditorToast plain(std::string text) { return EditorToast{QUuid::createUuid(), std::move(text), {}, {}}; }
};

}  // namespace pelmora
