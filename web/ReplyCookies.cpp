/*
 * Turns a reply's header block into a cookie text. collectReplyCookies keeps the first name=value
 * pair of each Set-Cookie line. receivedCookieSet returns that text, or merges it into the
 * caller's send set and returns the updated set.
 */
#include "web/ReplyCookies.h"

#include "text/TextSearch.h"
#include "text/Trim.h"
#include "web/BlockLines.h"
#include "web/Cookies.h"
#include "web/HeaderRules.h"

namespace navoket {

Text collectReplyCookies(const Text& headerBlock) {
    Text cookies;
    // A cookie line holds "Set-Cookie" exactly; without it there is none.
    if (headerBlock.find("Set-Cookie") == Text::npos) {
        return cookies;
    }
    forEachBlockLine(headerBlock, [&cookies](const Text& line) {
        if (textBefore(line, ": ") != "Set-Cookie") {
            return true;
        }
        Text cookie;
        // The ";" may be anywhere on the line. For example, "Set-Cookie: a=1; Path=/" yields "
        // a=1", which trimming turns into "a=1".
        if (line.find(';') != Text::npos) {
            cookie = textBetween(line, "Set-Cookie:", ";");
        } else {
            cookie = line;
            removeEveryIgnoringCase(cookie, "Set-Cookie:");
        }
        cookies += trimText(cookie) + "; ";
        return true;
    });
    // This drops the trailing "; ", so "a=1; b=2; " becomes "a=1; b=2". When no line counted, the
    // text is empty and nothing is cut.
    if (cookies.size() >= 2) {
        cookies.resize(cookies.size() - 2);
    }
    return cookies;
}

Text receivedCookieSet(const Text& headerBlock, Text* sendCookies, bool merge) {
    Text received = collectReplyCookies(headerBlock);
    // A null sendCookies gives the received cookies alone, even when merge is asked for.
    if (merge && sendCookies != nullptr) {
        mergeCookies(*sendCookies, received);
        return *sendCookies;
    }
    return received;
}

}  // namespace navoket
