// Tilting by hand. Ending an engagement keeps or discards the dragged angle; only the end
// itself is needed so far.
#include "editor/model/EditorModel.h"

namespace pelmora {

void EditorModel::disengageTilt(bool) { setIsEngaged(false); }

}  // namespace pelmora
