// The charset decoding of web replies: any bytes under any charset name.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzInput.h"
#include "text/CodePageText.h"
#include "text/TextSearch.h"
#include "web/CharsetText.h"

namespace {

using namespace navoket;
using navoket::fuzz::FuzzInput;

bool namesUtf8(const Text& charset) {
    return charset.size() == 5 && searchForward(charset, "utf-8", 1, true) == 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const Text charset = input.text();
    const Bytes bytes = input.rest();
    const std::optional<Text> text = charsetToAnsi(bytes, charset);
    if (charset.empty() || charset.find('/') != Text::npos) {
        FUZZ_CHECK(!text);
    }
    if (!text) {
        FUZZ_CHECK(!namesUtf8(charset));
        return 0;
    }
    FUZZ_CHECK(text->find('\0') == Text::npos);
    // No charset makes more than two bytes of code page 936 of one input byte
    // (a byte-order mark and the U+FFFD of a broken sequence included).
    FUZZ_CHECK(text->size() <= 2 * bytes.size());
    // What code page 936 wrote reads back and writes the same again.
    FUZZ_CHECK(utf16ToAnsi(ansiToUtf16(*text)) == *text);
    if (namesUtf8(charset)) {
        const bool marked = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
        FUZZ_CHECK(*text == utf8BytesToAnsi(marked ? bytes.substr(3) : bytes));
    }
    return 0;
}
