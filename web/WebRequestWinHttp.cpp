#include "web/WebRequestWinHttp.h"

#include <cstddef>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "text/CodePageText.h"
#include "text/RegexMatcher.h"
#include "text/TextSearch.h"
#include "web/BlockLines.h"
#include "web/CharsetText.h"
#include "web/HeaderRules.h"
#include "web/Headers.h"
#include "web/ReplyCookies.h"
#include "web/RequestMethodTable.h"
#include "web/WinHttpExchange.h"
#include "web/WinHttpUrl.h"

namespace navoket {

namespace {

// The lines a request block lacks, tested and appended in this order. The
// trailing blank of each test but the Content-Type one is part of the rule.
constexpr DefaultHeader WinHttpDefaultHeaders[] = {
    {"User-Agent: ",
     "User-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)"},
    {"Accept: ", "Accept: text/html, application/xhtml+xml, */*"},
    {"Accept-Encoding: ", "Accept-Encoding: identity"},
    {"Accept-Language: ", "Accept-Language: zh-cn"},
    {"Content-Type:", "Content-Type: application/x-www-form-urlencoded", true},
    {"Cache-Control: ", "Cache-Control: no-cache"},
};

constexpr const char* MetaCharsetPattern = R"(<meta.+?charset=[^\w]?([-\w]+))";
constexpr int defaultTimeoutMilliseconds = 30000;

// The numbered messages the call leaves in statusText for a failing step.
constexpr std::string_view crackFailed = "701 解析URL地址失败!";
constexpr std::string_view connectFailed = "703 创建WinHttp连接失败!";
constexpr std::string_view timeoutsFailed = "705 设置超时时间失败!";
constexpr std::string_view headersFailed = "710 设置协议头失败!";
constexpr std::string_view sendFailed = "711 发送请求失败!";
constexpr std::string_view noResponse = "712 服务器未响应!";
constexpr std::string_view readFailed = "713 读取数据失败!";

std::mutex dispatcherMutex;
std::function<void()>& dispatcherSlot() {
    static std::function<void()> dispatcher;
    return dispatcher;
}

void letMessagesThrough() {
    std::function<void()> dispatcher;
    {
        const std::lock_guard lock(dispatcherMutex);
        dispatcher = dispatcherSlot();
    }
    if (dispatcher) {
        dispatcher();
    }
}

int timeoutMilliseconds(int timeoutSeconds) {
    return timeoutSeconds > 0 ? wrappedMilliseconds(timeoutSeconds) : defaultTimeoutMilliseconds;
}

Text buildHeaderBlock(const WinHttpRequestOptions& options, int method, const Text& sendCookies) {
    Text block = options.extraHeaders.empty() ? Text() : options.extraHeaders + "\r\n";
    if (options.completeHeaders) {
        appendMissingHeaders(block, WinHttpDefaultHeaders, method, LineJoin::breakAfter);
    }
    if (options.fixHeaderCase) {
        block = normalizeHeaders(block);
    }
    // The stack sends its own "Connection: Keep-Alive".
    if (block.find("Connection") != Text::npos &&
        namedHeaderValue(block, "Connection") == "keep-alive") {
        const Text keepAlive = "Connection: keep-alive\r\n";
        for (std::size_t at = block.find(keepAlive); at != Text::npos;
             at = block.find(keepAlive, at)) {
            block.erase(at, keepAlive.size());
        }
    }
    if (!containsIgnoringCase(block, "Cookie:") && !sendCookies.empty()) {
        block += "\r\n" + cookieHeaderLine(sendCookies, true) + "\r\n";
    }
    return block;
}

// The lines WinHttpAddRequestHeaders takes from the block, or nothing when it
// refuses the block: an empty one, or a line that is not "name: value".
std::optional<std::vector<Text>> headerLinesOf(const Text& block) {
    if (block.empty()) {
        return std::nullopt;
    }
    std::vector<Text> lines;
    bool valid = true;
    forEachBlockLine(block, [&](const Text& line) {
        if (line.empty()) {
            return true;
        }
        valid = line.find(':') != Text::npos && !headerName(line).empty() &&
                line.find_first_of("\r\n") == Text::npos;
        lines.push_back(line);
        return valid;
    });
    if (!valid) {
        return std::nullopt;
    }
    return lines;
}

ProxyRoute namedProxy(const Text& proxy, bool secure) {
    ProxyRoute route;
    if (!proxy.empty()) {
        route.kind = ProxyKind::http;
        route.address = proxy;
        route.httpOnly = !secure;  // "http=" + proxy
    }
    return route;
}

Credentials basicCredentials(const Text& user, const Text& password) {
    if (user.empty() || password.empty()) {
        return {};
    }
    return {AuthMode::basicAtOnce, user, password};
}

// Everything up to the send: the exchange to make, or the message of the
// step that fails.
std::variant<WinHttpExchangeRequest, std::string_view> prepare(const Text& url,
                                                               const WinHttpRequestOptions& options,
                                                               const Bytes& body) {
    const std::optional<WinHttpUrl> cracked = crackWinHttpUrl(url);
    if (!cracked) {
        return crackFailed;
    }
    const int timeout = timeoutMilliseconds(options.timeoutSeconds);
    if (timeout < -1) {
        return timeoutsFailed;
    }
    if (cracked->host.empty()) {
        return connectFailed;
    }
    const int method = requestMethodIndex(options.method);
    const Text sendCookies = options.sendCookies != nullptr ? *options.sendCookies : Text();
    std::optional<std::vector<Text>> lines =
        headerLinesOf(buildHeaderBlock(options, method, sendCookies));
    if (!lines) {
        return headersFailed;
    }
    WinHttpExchangeRequest request;
    request.method = RequestMethodTable[static_cast<std::size_t>(method)];
    request.url = *cracked;
    request.objectName = cracked->path.empty() ? Text("/") : cracked->path + cracked->extra;
    request.headerLines = std::move(*lines);
    // The body goes whatever the method; Content-Length with any body and with
    // every POST or PUT.
    request.body = body;
    request.sendBody = !body.empty() || method == 1 || method == 3;
    request.proxy = namedProxy(options.proxy, cracked->secure);
    request.serverCredentials = basicCredentials(options.userName, options.password);
    request.proxyCredentials = basicCredentials(options.proxyUser, options.proxyPassword);
    request.bounds = winHttpBounds(timeout, timeout);
    request.followRedirects = !options.noRedirect;
    return request;
}

// The status and reason: from the 10th character (after "HTTP/1.1 ") to the line end.
Text statusTextOf(const Text& headerBlock) {
    if (headerBlock.size() < 10) {
        return Text();
    }
    const std::size_t end = headerBlock.find("\r\n", 9);
    return headerBlock.substr(9, end == Text::npos ? Text::npos : end - 9);
}

// The body as text in the charset that a meta tag among its first 1024 bytes
// declares; "gbk" and "gb2312" (exact case) and unknown charsets leave the text
// as it is.
Text decodeBody(const Bytes& body) {
    const Text text = bytesToText(body);
    RegexMatcher matcher;
    Text charset;
    if (matcher.search(MetaCharsetPattern, leftBytes(text, 1024))) {
        charset = matcher.submatchText(1, 1);
    }
    if (charset.empty() || charset == "gbk" || charset == "gb2312") {
        return text;
    }
    return charsetToAnsi(body, charset).value_or(text);
}

// The outputs and the decoded body of a reply whose headers arrived.
Text deliverReply(const TransportReply& reply, const WinHttpRequestOptions& options) {
    const Text& responseHeaders = reply.headerBlock;
    if (options.responseHeaders != nullptr) {
        *options.responseHeaders = responseHeaders;
    }
    // A body that broke off keeps the read failure in the status text: the
    // status line alone ("200 OK") would pass a partial body off as whole.
    if (options.statusText != nullptr) {
        *options.statusText = reply.complete ? statusTextOf(responseHeaders) : ansiText(readFailed);
    }
    forEachBlockLine(responseHeaders, [&](const Text& line) {
        if (options.redirectLocation != nullptr && startsWithIgnoringCase(line, "Location: ")) {
            *options.redirectLocation = line.substr(10);
        }
        letMessagesThrough();
        return true;
    });
    const bool merge =
        options.autoMergeCookies && options.sendCookies != nullptr && !options.sendCookies->empty();
    const Text receivedCookies = receivedCookieSet(responseHeaders, options.sendCookies, merge);
    if (options.receivedCookies != nullptr) {
        *options.receivedCookies = receivedCookies;
    }
    if (options.responseBody != nullptr) {
        *options.responseBody = reply.body;
    }
    const Text result = decodeBody(reply.body);
    letMessagesThrough();
    return result;
}

}  // namespace

Text webRequestWinHttp(const Text& url, const WinHttpRequestOptions& options) {
    const auto fail = [&](std::string_view message) {
        if (options.statusText != nullptr) {
            *options.statusText = ansiText(message);
        }
        letMessagesThrough();
        return Text();
    };
    const Bytes body =
        options.postBytes.empty() ? bytesToText(options.postText) : options.postBytes;
    const auto prepared = prepare(url, options, body);
    if (const auto* message = std::get_if<std::string_view>(&prepared)) {
        return fail(*message);
    }
    letMessagesThrough();
    const TransportReply reply = performWinHttpExchange(std::get<WinHttpExchangeRequest>(prepared));
    if (!reply.requestSent) {
        return fail(sendFailed);
    }
    // More redirects than the stack follows leave no reply to read.
    if (!reply.headersReceived || reply.error.kind == WebErrorKind::tooManyRedirects) {
        return fail(noResponse);
    }
    letMessagesThrough();
    return deliverReply(reply, options);
}

Text namedHeaderValue(const Text& block, const Text& name) {
    Text value;
    forEachBlockLine(block, [&](const Text& line) {
        if (line.compare(0, name.size(), name) != 0) {
            return true;
        }
        value = textAfter(line, name + ": ");
        return false;
    });
    return value;
}

void setWinHttpMessageDispatcher(std::function<void()> dispatcher) {
    const std::lock_guard lock(dispatcherMutex);
    dispatcherSlot() = std::move(dispatcher);
}

}  // namespace navoket
