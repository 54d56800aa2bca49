// Toasts, timed by the model's ToastLine.
#include "editor/model/EditorModel.h"

#include <utility>

namespace pelmora {

void EditorModel::showToast(EditorToast toast) { toasts_.show(std::move(toast), *services_.scheduler); }

void EditorModel::showPlainToast(std::string text) {
    if (toasts_.hasOffer()) return;   // never hide an offer, even one still waiting for its picture
    showToast(EditorToast::plain(std::move(text)));
}

void EditorModel::dismissToast() { toasts_.dismiss(*services_.scheduler); }

}  // namespace pelmora
