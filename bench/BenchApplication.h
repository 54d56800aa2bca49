#pragma once

#include <QApplication>
#include <QCoreApplication>

namespace pelmora::bench {

// The application object the models, the clipboard and the stage widgets need, made once.
inline void ensureApplication() {
    static int argc = 1;
    static char name[] = "pelmora_bench";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QApplication(argc, argv);
}

}  // namespace pelmora::bench
