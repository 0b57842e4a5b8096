// The update window's detail text for any version file: the running version,
// then the offered one whole or cut on a character at most 100 bytes long.
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzInput.h"
#include "text/CodePageText.h"
#include "update/UpdateVersionText.h"

namespace {

using namespace navoket;
using navoket::fuzz::FuzzInput;

bool endsOnCharacter(const Text& text, std::size_t length) {
    std::size_t at = 0;
    while (at < length) {
        at += static_cast<unsigned char>(text[at]) >= 0x80 ? 2 : 1;
    }
    return at == length;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const Text programVersion = input.text();
    // The window reads the version file up to its first zero byte.
    const Text version = bytesToText(input.rest());

    const Text detail = versionDetailText(programVersion, version);
    const Text head = ansiText("当前您的版本为 ") + programVersion +
                      ansiText(" 。然而，从服务器上获取的最新版本是 ");
    const Text tail = ansiText(" 。");
    FUZZ_CHECK(detail.size() >= head.size() + tail.size());
    FUZZ_CHECK(detail.compare(0, head.size(), head) == 0);
    FUZZ_CHECK(detail.compare(detail.size() - tail.size(), tail.size(), tail) == 0);
    const Text shown = detail.substr(head.size(), detail.size() - head.size() - tail.size());
    if (version.size() <= shownVersionBytes) {
        FUZZ_CHECK(shown == version);
        return 0;
    }
    const Text mark = ansiText("……");
    FUZZ_CHECK(shown.size() > mark.size());
    FUZZ_CHECK(shown.compare(shown.size() - mark.size(), mark.size(), mark) == 0);
    const Text cut = shown.substr(0, shown.size() - mark.size());
    FUZZ_CHECK(cut.size() <= shownVersionBytes && cut.size() + 1 >= shownVersionBytes);
    FUZZ_CHECK(version.compare(0, cut.size(), cut) == 0);
    FUZZ_CHECK(endsOnCharacter(version, cut.size()));
    return 0;
}
