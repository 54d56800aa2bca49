// The services the looks panel shares with the model.
#include "editor/model/EditorModel.h"
#include "look/MyLooks.h"
#include "platform/desktop/Alerts.h"
#include "platform/store/Defaults.h"

namespace pelmora {

MyLooks& EditorModel::myLooks() const { return *services_.myLooks; }

platform::Defaults& EditorModel::appDefaultsStore() const { return *services_.appDefaults; }

platform::Alerts& EditorModel::alerts() const {
    return services_.alerts ? *services_.alerts : platform::Alerts::shared();
}

}  // namespace pelmora
