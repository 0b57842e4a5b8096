#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include <QApplication>
#include <QByteArray>

#include "platform/DriveC.h"
#include "platform/ui/DesktopNotice.h"
#include "platform/ui/SaveFileDialog.h"
#include "platform/ui/WindowRegistry.h"
#include "platform/ui/WindowRuntime.h"
#include "platform/ui/WindowWork.h"
#include "tools/driver/LineReader.h"
#include "tools/driver/RecordedBoxes.h"
#include "tools/driver/RequestDispatcher.h"
#include "tools/driver/UiSession.h"
#include "watch/HistoryRecorder.h"

// navoket-driver: JSON lines on standard input call the program's operations
// and work its windows; replies go to standard output, one line each.
int main(int argc, char** argv) {
    // The windows are real but never shown on a screen.
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QApplication application(argc, argv);
    navoket::startWindowRuntime();
    navoket::driver::startRecordingBoxes();
    // "导出 CSV" and every other save asks for no place: the file goes into
    // the root, under the name the program proposes.
    navoket::setSaveFileChooser([](const navoket::Text&, const navoket::Text& suggestedName) {
        return std::optional<std::filesystem::path>(navoket::driveRoot() / suggestedName);
    });
    // Desktop notifications stay off the desktop of whoever runs the tests:
    // they go to the log.
    const navoket::ScopedDesktopNoticeSink notices(
        [](const navoket::Text& summary, const navoket::Text&) {
            std::fprintf(stderr, "desktop notice: %s\n", summary.c_str());
        });

    navoket::driver::RequestDispatcher dispatcher(
        {navoket::modalDepth, [] { navoket::closeInnermostModalForm(); }, navoket::windowWorkOut});
    navoket::setOpenFormsObserver([&dispatcher] { dispatcher.schedulePump(); });
    navoket::setWindowWorkObserver([&dispatcher] { dispatcher.schedulePump(); });
    navoket::driver::LineReader reader(
        &application, [&dispatcher](std::string line) { dispatcher.enqueue(std::move(line)); },
        [&dispatcher] { dispatcher.endOfInput(); });

    const int code = QApplication::exec();
    navoket::setOpenFormsObserver({});
    navoket::setWindowWorkObserver({});
    navoket::driver::endUiSession();
    navoket::closeHistoryRecorder();
    return code;
}
