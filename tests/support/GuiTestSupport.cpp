/*
 * Gives each GUI test a temporary drive root and records message boxes instead of showing them;
 * both are put back to their defaults on destruction.
 */
#include "tests/support/GuiTestSupport.h"

#include <fstream>
#include <iterator>

#include "platform/DriveC.h"
#include "platform/MessageBox.h"
#include "settings/Settings.h"
#include "text/CodePageText.h"

namespace navoket::test {

GuiFixture::GuiFixture() {
    setDriveRoot(m_folder.path().toStdString());
    // Boxes are appended in the order they are presented, so tests can check boxes() by index.
    setMessageBoxPresenter([this](const Text& text, const Text& title, unsigned flags) {
        m_boxes.push_back({text, title, flags});
    });
}

GuiFixture::~GuiFixture() {
    setMessageBoxPresenter({});
    setDriveRoot({});
}

void GuiFixture::prepareEarlierRun(const Text& vesselName) {
    // keepLookupOnLoopback needs the settings folder, so the first-run setup and the name come
    // before it.
    firstRunSetup();
    writeSetting("Ship", "Name", vesselName);
    keepLookupOnLoopback();
}

void GuiFixture::keepLookupOnLoopback() {
    writeSetting("Endpoints", "lookup0", refusedLookupHost);
}

Text GuiFixture::settingsFileContent() const {
    // A file that cannot be read gives empty text.
    std::ifstream file(hostPath(settingsFilePath), std::ios::binary);
    return Text(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

Text cp(const char* utf8) {
    return ansiText(utf8);
}

QString shown(const Text& text) {
    return QString::fromStdString(ansiToUtf8(text));
}

}  // namespace navoket::test
