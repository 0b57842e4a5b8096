// Both URL splitters over any address: splitUrl, urlPort and urlPath, and
// crackWinHttpUrl with the object name and Host header built from it. Where
// an address is plain (scheme, lower-case host, port, path), both agree.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzInput.h"
#include "text/TextSearch.h"
#include "web/Url.h"
#include "web/WinHttpUrl.h"

namespace {

using namespace navoket;
using navoket::fuzz::FuzzInput;

bool endsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// No byte of `bytes` stands as a character of its own (a byte of 0x80 or
// above takes the next one along).
bool noneStandsAlone(std::string_view text, std::string_view bytes) {
    for (std::size_t at = 0; at < text.size();
         at += static_cast<unsigned char>(text[at]) >= 0x80 ? 2 : 1) {
        if (bytes.find(text[at]) != std::string_view::npos) {
            return false;
        }
    }
    return true;
}

void checkSplitUrl(const Text& url) {
    const Text host = splitUrl(url);
    const Text hostAndPort = splitUrl(url, true);
    FUZZ_CHECK(hostAndPort.compare(0, host.size(), host) == 0);
    FUZZ_CHECK(noneStandsAlone(hostAndPort, "/ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
    FUZZ_CHECK(noneStandsAlone(host, ":"));
    const int port = urlPort(url);
    FUZZ_CHECK(port >= 0);
    if (searchForward(hostAndPort, ":") == -1) {
        FUZZ_CHECK(port == 80 || port == 443);
    }
    const Text path = urlPath(url);
    FUZZ_CHECK(path == "/" || (path.front() == '/' && endsWith(url, path)));
}

bool plainHostCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

// "http://" or "https://" in any case, a lower-case host, an optional port of
// digits that is not 0, and a path without query or fragment.
bool plainAddress(const Text& url, const WinHttpUrl& cracked) {
    const std::size_t hostStart = url.find("://") + 3;
    if (cracked.host.empty() || url.find_first_of("@?#") != Text::npos ||
        searchForward(url, cracked.host, 1, true) != static_cast<int>(hostStart) + 1) {
        return false;
    }
    for (const char c : cracked.host) {
        if (!plainHostCharacter(c)) {
            return false;
        }
    }
    const std::size_t portStart = hostStart + cracked.host.size();
    if (url.compare(portStart, 1, ":") != 0) {
        return true;
    }
    const std::size_t portEnd = std::min(url.find('/', portStart), url.size());
    const std::string_view port =
        std::string_view(url).substr(portStart + 1, portEnd - portStart - 1);
    return !port.empty() && port.find_first_not_of('0') != std::string_view::npos;
}

void checkCrackedUrl(const Text& url) {
    const std::optional<WinHttpUrl> cracked = crackWinHttpUrl(url);
    if (!cracked) {
        return;
    }
    FUZZ_CHECK(cracked->port >= 0 && cracked->port <= 65535);
    FUZZ_CHECK(cracked->host.find_first_of("/?#@") == Text::npos);
    FUZZ_CHECK(cracked->path.empty() || cracked->path.front() == '/');
    FUZZ_CHECK(cracked->path.find_first_of("?#") == Text::npos);
    FUZZ_CHECK(cracked->extra.empty() || cracked->extra.front() == '?' ||
               cracked->extra.front() == '#');
    FUZZ_CHECK(endsWith(url, cracked->path + cracked->extra));
    FUZZ_CHECK(url.find(cracked->host) != Text::npos);
    const Text objectName = winHttpObjectName(*cracked);
    FUZZ_CHECK(objectName.front() == '/' && objectName.find('#') == Text::npos);
    FUZZ_CHECK(winHttpHostHeader(*cracked).compare(0, cracked->host.size(), cracked->host) == 0);
    if (plainAddress(url, *cracked)) {
        FUZZ_CHECK(splitUrl(url) == cracked->host);
        FUZZ_CHECK(urlPort(url) == cracked->port);
        FUZZ_CHECK(urlPath(url) == objectName);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const Text url = input.text();
    checkSplitUrl(url);
    checkCrackedUrl(url);
    return 0;
}
