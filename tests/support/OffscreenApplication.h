#pragma once

#include <QApplication>

namespace navoket::test {

// The one QApplication of a GoogleTest program, on the offscreen platform
// unless QT_QPA_PLATFORM names another; made at the first call, kept to the
// program's end.
inline void startOffscreenApplication() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    static int argc = 1;
    static char name[] = "navoket-tests";
    static char* argv[] = {name, nullptr};
    static QApplication application(argc, argv);
}

}  // namespace navoket::test
