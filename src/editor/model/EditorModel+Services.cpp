// What the editor's views reach of the services the model was made with.
#include "editor/model/EditorModel.h"

namespace pelmora {

platform::Defaults& EditorModel::standardDefaults() const { return *services_.standardDefaults; }

}  // namespace pelmora
