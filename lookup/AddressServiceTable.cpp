/*
 * Holds the fixed table of public address lookup services, one row per service number, and the
 * helper that builds JSON member markers for it. Each row names its host setting key and built-in
 * host, its request path and kind, its extra header lines, how the reply is read, and the markers
 * that cut out the address and the place. The table is built on first use, and any service number
 * outside 1 to 7 reads row 0.
 */
#include "lookup/AddressServiceTable.h"

#include <array>

#include "text/CodePageText.h"

namespace navoket {
namespace {

// The hosts: long-lived public services that answer these paths. Each one can
// be replaced by the settings section "Endpoints", key "lookupN".
const char* const cityJsonHost = "pv.sohu.com";
const char* const ipDatabaseHost = "ip.zxinc.org";
const char* const ipApiHost = "www.ip.cn";
const char* const ipInformationHost = "ip.taobao.com";
const char* const portalHost = "www.cip.cc";
const char* const plainEchoHost = "api.ip.sb";
const char* const jsonInformationHost = "ipinfo.io";
const char* const framedPageHost = "www.ip138.com";

// Browser identification lines, each one whole header line.
const char* const apiBrowserLine =
    "User-Agent: Mozilla/5.0 (Windows NT 6.1; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/47.0.2526.80 Safari/537.36 Core/1.47.277.400 QQBrowser/9.4.7658.400";
// The API line goes only with row 3 and the page line only with row 0; every other row sends the
// default headers.
const char* const pageBrowserLine =
    "User-Agent: Mozilla/5.0 (Windows NT 6.1; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/50.0.2661.87 Safari/537.36";

// The left marker is the member's name and opening quote. The right marker defaults to the closing
// quote, so the text between them is the member's value.
MarkerPair member(const char* name, bool quoted, bool spaced, const char* right = "\"") {
    return {jsonMemberMarker(name, quoted, spaced), right};
}

// Rows are listed so that each row's service field equals its index, which addressServiceRow
// relies on.
std::array<AddressService, 8> buildTable() {
    using enum AddressRequest;
    using enum ReplyReading;
    using enum AddressCut;
    // Rows 5 and 6 cut by a left marker alone, after the last "IP:" and before the first newline
    // as their AddressCut says, so their right markers stay empty. Row 7 is fetched by winHttp and
    // is therefore read as returnedText.
    return {{
        {.service = 0,
         .hostKey = SettingKey::addressHost0,
         .scheme = "http://",
         .builtInHost = framedPageHost,
         .pathAndQuery = "/",
         .request = framedPage,
         .extraHeaders = pageBrowserLine,
         .reading = utf8,
         .addressCut = between,
         .address = {ansiText("您的IP地址是："), "</title>"},
         .place = {{ansiText("来自："), "\n</p>"}}},
        {.service = 1,
         .hostKey = SettingKey::addressHost1,
         .scheme = "http://",
         .builtInHost = cityJsonHost,
         .pathAndQuery = "/cityjson",
         .request = object,
         .extraHeaders = "",  // defaults only
         .reading = bytesToFirstZero,
         .addressCut = between,
         .address = member("cip", false, true, "\", \"cid"),
         .place = {member("cname", false, true, "\"};")}},
        {.service = 2,
         .hostKey = SettingKey::addressHost2,
         .scheme = "https://",
         .builtInHost = ipDatabaseHost,
         .pathAndQuery = "/ip/qqwry/",
         .request = object,
         .extraHeaders = "",  // defaults only
         .reading = utf8Unescaped,
         .addressCut = between,
         .address = member("ip", false, false),
         .place = {member("address", false, false)}},
        {.service = 3,
         .hostKey = SettingKey::addressHost3,
         .scheme = "https://",
         .builtInHost = ipApiHost,
         .pathAndQuery = "/api/index?ip=&type=0",
         .request = object,
         .extraHeaders = apiBrowserLine,
         .reading = utf8,
         .addressCut = between,
         .address = member("ip", true, false),
         .place = {member("address", true, false)}},
        {.service = 4,
         .hostKey = SettingKey::addressHost4,
         .scheme = "https://",
         .builtInHost = ipInformationHost,
         .pathAndQuery = "/outGetIpInfo?ip=myip&accessKey=qorvex-tuln",
         .request = object,
         .extraHeaders = "",  // defaults only
         .reading = utf8,
         .addressCut = between,
         .address = member("ip", false, false),
         .place = {member("region", false, false), member("city", false, false)}},
        {.service = 5,
         .hostKey = SettingKey::addressHost5,
         .scheme = "https://",
         .builtInHost = portalHost,
         .pathAndQuery = "/ip",
         .request = object,
         .extraHeaders = "",  // defaults only
         .reading = utf8,
         .addressCut = afterLast,
         .address = {"IP:", ""},
         .place = {}},
        {.service = 6,
         .hostKey = SettingKey::addressHost6,
         .scheme = "https://",
         .builtInHost = plainEchoHost,
         .pathAndQuery = "/ip",
         .request = object,
         .extraHeaders = "",  // defaults only
         .reading = bytesToFirstZero,
         .addressCut = beforeFirst,
         .address = {"\n", ""},
         .place = {}},
        {.service = 7,
         .hostKey = SettingKey::addressHost7,
         .scheme = "https://",
         .builtInHost = jsonInformationHost,
         .pathAndQuery = "/json",
         .request = winHttp,
         .extraHeaders = "",  // defaults only
         .reading = returnedText,
         .addressCut = between,
         .address = member("ip", false, true),
         .place = {}},
    }};
}

}  // namespace

// When quoted is false the marker lacks the name's opening quote but still matches inside the full
// member text. For example, ip unquoted and spaced gives ip": " and ip quoted and unspaced gives
// "ip":".
Text jsonMemberMarker(const Text& name, bool quoted, bool spaced) {
    return (quoted ? "\"" : "") + name + "\":" + (spaced ? " " : "") + "\"";
}

const AddressService& addressServiceRow(int service) {
    // Built once, on first use; reading it afterwards needs no lock.
    static const std::array<AddressService, 8> table = buildTable();
    // Any other number, such as 0, 8 or -1, reads row 0, the default service.
    return service >= 1 && service <= 7 ? table[static_cast<std::size_t>(service)] : table[0];
}

}  // namespace navoket
