/*
 * Turns a lookup service's raw reply into text, then cuts the public address and place out of it
 * using the row's markers. addressReplyText runs first, and cutAddressReply reads only the text it
 * gives.
 */
#include "lookup/AddressReply.h"

#include "text/CodePageText.h"
#include "text/TextSearch.h"
#include "text/UnescapeText.h"

namespace navoket {
namespace {

// With no zero byte, find gives npos and the whole reply is kept.
Text upToFirstZero(const Bytes& bytes) {
    return bytes.substr(0, bytes.find('\0'));
}

Text cutAddress(const AddressService& row, const Text& text) {
    switch (row.addressCut) {
        case AddressCut::afterLast:
            return textAfter(text, row.address.left);
        case AddressCut::beforeFirst:
            return textBefore(text, row.address.left);
        case AddressCut::between:
            break;
    }
    return textBetween(text, row.address.left, row.address.right);
}

Text cutPlace(const AddressService& row, const Text& text) {
    Text place;
    // Each place marker pair adds one piece, and pieces are joined by single spaces; a missing
    // piece still gets its space, so an absent first piece leaves a leading space.
    for (std::size_t i = 0; i < row.place.size(); ++i) {
        if (i > 0) {
            place += ' ';
        }
        place += textBetween(text, row.place[i].left, row.place[i].right);
    }
    return place;
}

}  // namespace

Text addressReplyText(ReplyReading reading, const Bytes& reply) {
    switch (reading) {
        case ReplyReading::bytesToFirstZero:
        case ReplyReading::returnedText:
            return upToFirstZero(reply);
        case ReplyReading::utf8Unescaped:
            return unescapeText(utf8BytesToAnsi(reply));
        case ReplyReading::utf8:
            break;
    }
    return utf8BytesToAnsi(reply);
}

PublicAddress cutAddressReply(const AddressService& row, const Text& text) {
    return {cutAddress(row, text), cutPlace(row, text)};
}

Text frameAddress(const Bytes& rootPage) {
    Text address = upToFirstZero(bytesBetween(rootPage, "<iframe src=\"", "\""));
    // An address shorter than four bytes also compares unequal and gets the prefix.
    if (address.compare(0, 4, "http") != 0) {
        address.insert(0, "http:");
    }
    return address;
}

}  // namespace navoket
