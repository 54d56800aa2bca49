// Toasts, timed by the model's ToastLine.
#include "editor/model/EditorModel.h"

#include <utility>

namespace pelmora {

void EditorModel::showToast(EditorToast toast) { toasts_.show(std::move(toast), *services_.scheduler); }

// The line drops it while any toast with an action is up, even one still waiting for its picture.
void EditorModel::showPlainToast(std::string text) {
    toasts_.showNotice(EditorToast::plain(std::move(text)), *services_.scheduler);
}

void EditorModel::dismissToast() { toasts_.dismiss(*services_.scheduler); }

}  // namespace pelmora
