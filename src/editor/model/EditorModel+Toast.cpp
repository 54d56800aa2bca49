// Toasts: one at a time, each newer one replacing the last, gone by itself after its
// lifetime unless something newer came first.
#include "editor/model/EditorModel.h"

#include <utility>

namespace pelmora {

void EditorModel::showToast(EditorToast toast) {
    if (holdsArrivalToasts_) {
        heldToast_ = std::move(toast);   // the newest one is shown with the picture
        return;
    }
    const auto lifetime = toast.action ? actionToastLifetime : plainToastLifetime;
    setToast(std::move(toast));
    if (messageTask_) messageTask_->cancel();
    // Only the newest toast's call can still fire, so it clears whatever is on screen.
    messageTask_ = services_.scheduler->after(lifetime, [this] { setToast(std::nullopt); });
}

void EditorModel::releaseArrivalToasts() {
    if (!holdsArrivalToasts_) return;
    holdsArrivalToasts_ = false;
    if (auto held = std::exchange(heldToast_, std::nullopt)) showToast(std::move(*held));
}

void EditorModel::showPlainToast(std::string text) {
    if (toast_ && toast_->action) return;   // never hide an offer
    showToast(EditorToast::plain(std::move(text)));
}

void EditorModel::dismissToast() {
    if (messageTask_) messageTask_->cancel();
    setToast(std::nullopt);
}

}  // namespace pelmora
