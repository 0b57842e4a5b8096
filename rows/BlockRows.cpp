#include "rows/BlockRows.h"

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>

#include <climits>
#include <memory>
#include <string>
#include <string_view>

#include "rows/RowCollector.h"
#include "text/CodePageText.h"

namespace navoket {
namespace {

std::string_view nameOf(const xmlChar* name) {
    return name == nullptr ? std::string_view() : reinterpret_cast<const char*>(name);
}

// libxml2 hands the callbacks the user data it was given: the collector.
RowCollector& collectorOf(void* context) {
    return *static_cast<RowCollector*>(context);
}

void startElement(void* context, const xmlChar* name, const xmlChar** /*attributes*/) {
    collectorOf(context).startElement(nameOf(name));
}

void endElement(void* context, const xmlChar* name) {
    collectorOf(context).endElement(nameOf(name));
}

void characters(void* context, const xmlChar* text, int length) {
    if (length > 0) {
        collectorOf(context).text(std::string_view(reinterpret_cast<const char*>(text),
                                                   static_cast<std::size_t>(length)));
    }
}

struct ParserContextFree {
    void operator()(htmlParserCtxtPtr context) const { htmlFreeParserCtxt(context); }
};

// The block cut from the page begins inside the tag that holds the left
// marker (in its style attribute): the rest of that tag, up to its ">", is
// no content.
std::string_view withoutTagRest(std::string_view block) {
    if (block.empty() || (block.front() != '"' && block.front() != '\'')) {
        return block;
    }
    const std::size_t close = block.find('>');
    if (close == std::string_view::npos || block.find('<') < close) {
        return block;
    }
    return block.substr(close + 1);
}

// The parser's input: UTF-8, without control characters (which HTML does not
// allow and libxml2 would stop at), at most INT_MAX bytes.
std::string parserInput(const Text& block) {
    std::string utf8 = ansiToUtf8(withoutTagRest(bytesToText(block)));
    for (char& c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\t' && c != '\n' && c != '\r') || byte == 0x7F) {
            c = ' ';
        }
    }
    if (utf8.size() > static_cast<std::size_t>(INT_MAX)) {
        utf8.resize(static_cast<std::size_t>(INT_MAX));
    }
    return utf8;
}

void parseInto(const std::string& utf8, RowCollector& collector) {
    static const bool initialised = [] {
        xmlInitParser();
        return true;
    }();
    (void)initialised;
    // SAX: no tree is built, and the parser keeps its open elements on a
    // stack of its own, so deep nesting costs neither recursion nor a
    // quadratic walk.
    htmlSAXHandler handler{};
    handler.startElement = startElement;
    handler.endElement = endElement;
    handler.characters = characters;
    handler.ignorableWhitespace = characters;
    const std::unique_ptr<htmlParserCtxt, ParserContextFree> context(htmlCreatePushParserCtxt(
        &handler, &collector, nullptr, 0, nullptr, XML_CHAR_ENCODING_UTF8));
    if (!context) {
        return;
    }
    // The input is UTF-8 whatever a <meta charset> in it says; no network and
    // no error reports on standard error. The parser adds <html> and <body>
    // around the block (without them it would stop after the first element).
    htmlCtxtUseOptions(context.get(), HTML_PARSE_RECOVER | HTML_PARSE_NOERROR |
                                          HTML_PARSE_NOWARNING | HTML_PARSE_NONET |
                                          HTML_PARSE_IGNORE_ENC);
    htmlParseChunk(context.get(), utf8.data(), static_cast<int>(utf8.size()), 1);
}

}  // namespace

std::vector<Text> blockRows(const Text& block) {
    RowCollector collector;
    parseInto(parserInput(block), collector);
    std::vector<Text> rows;
    for (const std::string& row : collector.finish()) {
        rows.push_back(utf8ToAnsi(row));
    }
    return rows;
}

}  // namespace navoket
