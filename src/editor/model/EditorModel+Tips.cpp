// The tips walkthrough. It starts with each new shot; the walkthrough itself comes later.
#include "editor/model/EditorModel.h"

namespace pelmora {

void EditorModel::startTips() {}

}  // namespace pelmora
