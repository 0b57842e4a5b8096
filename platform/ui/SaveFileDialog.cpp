/*
 * Finds where to save a file. When a non-empty chooser is installed it answers in place of the
 * dialog, and it receives no filter. Otherwise a Qt save dialog proposes suggestedName inside the
 * documents folder. Cancelling gives nothing, and a chosen name becomes a path built from the file
 * system's byte encoding.
 */
#include "platform/ui/SaveFileDialog.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QStandardPaths>

#include <utility>

#include "platform/ui/UiText.h"

namespace navoket {
namespace {

SaveFileChooser& chooser() {
    // A function-local static, built on first use and empty until setSaveFileChooser stores one.
    static SaveFileChooser current;
    return current;
}

}  // namespace

void setSaveFileChooser(SaveFileChooser newChooser) {
    chooser() = std::move(newChooser);
}

std::optional<std::filesystem::path> chooseSaveFile(const Text& caption, const Text& suggestedName,
                                                    const Text& filter) {
    if (chooser()) {
        return chooser()(caption, suggestedName);
    }
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString chosen = QFileDialog::getSaveFileName(
        nullptr, toQString(caption), QDir(folder).filePath(toQString(suggestedName)),
        toQString(filter));
    if (chosen.isEmpty()) {
        return std::nullopt;
    }
    // The file system's own encoding of the name, not a guess.
    const QByteArray name = QFile::encodeName(chosen);
    return std::filesystem::path(
        std::string(name.constData(), static_cast<std::size_t>(name.size())));
}

}  // namespace navoket
