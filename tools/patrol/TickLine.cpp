#include "tools/patrol/TickLine.h"

#include <algorithm>

#include "text/CodePageText.h"

namespace navoket {
namespace {

// "2026-12-13T09:41:07+08:00"
std::string isoTime(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char text[32] = {};
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &local);
    std::string iso(text);
    if (iso.size() > 2) {
        iso.insert(iso.size() - 2, ":");
    }
    return iso;
}

const char* findingName(PatrolFinding finding) {
    switch (finding) {
        case PatrolFinding::same:
            return "same";
        case PatrolFinding::changed:
            return "changed";
        case PatrolFinding::failed:
            break;
    }
    return "failed";
}

// One field: no tab or line break inside it.
std::string field(const Text& text) {
    std::string utf8 = ansiToUtf8(text);
    std::replace_if(
        utf8.begin(), utf8.end(), [](char c) { return c == '\t' || c == '\r' || c == '\n'; }, ' ');
    return utf8;
}

}  // namespace

std::string tickLine(std::time_t when, const Text& vessel, PatrolFinding finding,
                     const Text& digestOrReason) {
    const Text detail =
        finding == PatrolFinding::failed ? digestOrReason : digestOrReason.substr(0, 8);
    return isoTime(when) + '\t' + field(vessel) + '\t' + findingName(finding) + '\t' +
           field(detail) + '\n';
}

}  // namespace navoket
