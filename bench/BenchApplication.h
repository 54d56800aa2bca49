#pragma once

#include <QCoreApplication>
#include <QGuiApplication>

namespace pelmora::bench {

// The application object the models and the clipboard need, made once.
inline void ensureApplication() {
    static int argc = 1;
    static char name[] = "pelmora_bench";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QGuiApplication(argc, argv);
}

}  // namespace pelmora::bench
