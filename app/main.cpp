#include <cstdlib>
#include <cstring>

#include <QApplication>

#include "app/MainWindow.h"
#include "platform/DriveC.h"
#include "platform/ui/WindowRuntime.h"
#include "settings/ProgramTexts.h"
#include "watch/HistoryRecorder.h"

namespace {

// The exit routine: the global texts are released when the program ends.
void releaseProgramTexts() {
    navoket::programTexts() = navoket::ProgramTexts{};
}

// The program reads no command line, with one exception for the demo: a drive
// folder of its own instead of the user's.
void takeDemoDriveRoot(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--drive-root") == 0) {
            navoket::setDriveRoot(argv[i + 1]);
            return;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    takeDemoDriveRoot(argc, argv);
    navoket::startWindowRuntime();
    // The texts exist before the routine is registered, so they are still
    // there when it runs (exit destroys in the reverse order of both).
    navoket::programTexts();
    std::atexit(releaseProgramTexts);

    // Closing the main window ends its waits (their threads are joined), so
    // no thread is left when static objects are destroyed at exit.
    navoket::MainWindow mainWindow;
    mainWindow.form().onClosed([] { QApplication::quit(); });
    mainWindow.open();
    if (mainWindow.form().isOpen()) {
        QApplication::exec();
    }
    // The history's log is folded into its file when its last store closes.
    navoket::closeHistoryRecorder();
    return 0;
}
