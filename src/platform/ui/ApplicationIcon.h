#pragma once

class QIcon;

namespace pelmora::platform {

// The application's own icon: the one the application set for its windows, else the
// bundled drawing, so views show it also before start-up names one (and in tests).
QIcon applicationIcon();

}  // namespace pelmora::platform
