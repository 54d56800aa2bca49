// Toasts, timed by the model's ToastLine.
#include "editor/model/EditorModel.h"

#include <utility>

namespace pelmora {

void EditorModel::showToast(EditorToast toast) { toasts_.show(std::move(toast), *services_.scheduler); }

// The line drops it while an offer is up, even one still waiting for its picture.
void EditorModel::showPlainToast(std::string text) { showToast(EditorToast::plain(std::move(text))); }

void EditorModel::dismissToast() { toasts_.dismiss(*services_.scheduler); }

}  // namespace pelmora
