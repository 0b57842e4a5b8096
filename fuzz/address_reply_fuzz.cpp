// The reply readers of the eight address services: any reply, and replies
// built around an address and a place, which must come back as they went in.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzInput.h"
#include "lookup/AddressReply.h"
#include "lookup/AddressServiceTable.h"
#include "text/CodePageText.h"

namespace {

using namespace navoket;
using navoket::fuzz::FuzzInput;

bool holds(std::string_view text, std::string_view part) {
    return !part.empty() && text.find(part) != std::string_view::npos;
}

bool startsWith(std::string_view text, std::string_view start) {
    return text.substr(0, start.size()) == start;
}

bool endsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// Whatever is cut lies in the reply text between, behind or before its markers.
void checkCut(const AddressService& row, const Text& text, const PublicAddress& found) {
    const MarkerPair& marker = row.address;
    if (!found.address.empty()) {
        switch (row.addressCut) {
            case AddressCut::between:
                FUZZ_CHECK(holds(text, marker.left + found.address + marker.right));
                break;
            case AddressCut::afterLast:
                FUZZ_CHECK(endsWith(text, marker.left + found.address));
                break;
            case AddressCut::beforeFirst:
                FUZZ_CHECK(startsWith(text, found.address + marker.left));
                break;
        }
    }
    if (row.place.empty()) {
        FUZZ_CHECK(found.place.empty());
    } else if (row.place.size() == 1 && !found.place.empty()) {
        FUZZ_CHECK(holds(text, row.place[0].left + found.place + row.place[0].right));
    } else if (row.place.size() > 1) {
        FUZZ_CHECK(found.place.find(' ') != Text::npos);
    }
}

bool wholeCharacters(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        at += static_cast<unsigned char>(text[at]) >= 0x80 ? 2 : 1;
    }
    return at == text.size();
}

// A value that a reply can carry so that the row's markers still find it: no
// quote, no marker, whole characters, no line feed for a row that cuts at one,
// and for the rows that read UTF-8 (and unescape) nothing that changes on the
// way there and back.
bool carried(const AddressService& row, const Text& value) {
    if (value.find('"') != Text::npos || !wholeCharacters(value) ||
        holds(value, row.address.left) || holds(value, row.address.right)) {
        return false;
    }
    for (const MarkerPair& marker : row.place) {
        if (holds(value, marker.left) || holds(value, marker.right)) {
            return false;
        }
    }
    if (row.addressCut == AddressCut::beforeFirst && value.find('\n') != Text::npos) {
        return false;
    }
    if (row.reading == ReplyReading::utf8Unescaped &&
        (value.find_first_of("\\%\r\n") != Text::npos || holds(value, "{$}") ||
         holds(value, "\xA1\xAF"))) {
        return false;
    }
    const bool readsUtf8 =
        row.reading == ReplyReading::utf8 || row.reading == ReplyReading::utf8Unescaped;
    return !readsUtf8 || utf8ToAnsi(ansiToUtf8(value)) == value;
}

// The reply text of the row's layout around an address and the place's pieces.
Text builtText(const AddressService& row, const Text& address, const Text (&pieces)[2]) {
    const MarkerPair& marker = row.address;
    switch (row.addressCut) {
        case AddressCut::afterLast:
            return "<p>" + marker.left + address;
        case AddressCut::beforeFirst:
            return address + marker.left + "more";
        case AddressCut::between:
            break;
    }
    Text text = "{" + marker.left + address + marker.right;
    for (std::size_t i = 0; i < row.place.size() && i < 2; ++i) {
        text += row.place[i].left + pieces[i] + row.place[i].right;
    }
    return text;
}

void checkBuiltReply(const AddressService& row, FuzzInput& input) {
    const Text address = input.text();
    const Text pieces[2] = {input.text(), input.text()};
    if (row.request == AddressRequest::framedPage) {
        const Text frame = input.text();
        if (frame.find('"') == Text::npos) {
            const Text found = frameAddress("<html><iframe src=\"" + frame + "\"></iframe>");
            FUZZ_CHECK(found == (startsWith(frame, "http") ? frame : "http:" + frame));
        }
    }
    if (!carried(row, address) || !carried(row, pieces[0]) || !carried(row, pieces[1])) {
        return;
    }
    const Text text = builtText(row, address, pieces);
    const bool readsUtf8 =
        row.reading == ReplyReading::utf8 || row.reading == ReplyReading::utf8Unescaped;
    const Bytes reply = readsUtf8 ? ansiToUtf8(text) : text;
    FUZZ_CHECK(addressReplyText(row.reading, reply) == text);
    const PublicAddress found = cutAddressReply(row, text);
    FUZZ_CHECK(found.address == address);
    Text place;
    for (std::size_t i = 0; i < row.place.size() && i < 2; ++i) {
        place += (i > 0 ? " " : "") + pieces[i];
    }
    FUZZ_CHECK(found.place == place);
}

void checkAnyReply(const AddressService& row, FuzzInput& input) {
    if (row.request == AddressRequest::framedPage) {
        const Bytes rootPage = input.text();
        const Text frame = frameAddress(rootPage);
        FUZZ_CHECK(startsWith(frame, "http") && frame.find('\0') == Text::npos);
    }
    const Bytes reply = input.rest();
    const Text text = addressReplyText(row.reading, reply);
    FUZZ_CHECK(text.find('\0') == Text::npos);
    const PublicAddress found = cutAddressReply(row, text);
    // The pieces of a place are joined with one space each.
    FUZZ_CHECK(found.address.size() <= text.size() &&
               found.place.size() <= text.size() + row.place.size());
    checkCut(row, text, found);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const auto service = static_cast<std::int8_t>(input.byte());
    const bool built = input.flag();
    const AddressService& row = addressServiceRow(service);
    FUZZ_CHECK(row.service == (service >= 1 && service <= 7 ? service : 0));
    if (built) {
        checkBuiltReply(row, input);
    } else {
        checkAnyReply(row, input);
    }
    return 0;
}
