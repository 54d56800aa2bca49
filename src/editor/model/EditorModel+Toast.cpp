// Toasts, timed by the model's ToastLine.
#include "editor/model/EditorModel.h"

#include <utility>

namespace pelmora {

void EditorModel::showToast(EditorToast toast) { toasts_.show(std::move(toast), *services_.scheduler); }

void EditorModel::showPlainToast(std::string text) {
    if (toast_ && toast_->action) return;   // never hide an offer
    showToast(EditorToast::plain(std::move(text)));
}

void EditorModel::dismissToast() { toasts_.dismiss(); }

}  // namespace pelmora
