/*
 * Sends one request through a RequestObject, either one the caller passes in or a new one, and
 * asks it for each step in a fixed order. First come the time-outs, proxy, Open and options. Then
 * the header block is completed with default lines and, if asked, normalized. After that, proxy
 * credentials, the Cookie header, the block's lines and the body go out. Last, the body, all
 * headers, status and status text are read back, and the optional out-pointers are filled from
 * them.
 */
#include "web/WebRequestObject.h"

#include <cstddef>
#include <string_view>

#include "platform/Base64.h"
#include "web/BlockLines.h"
#include "web/HeaderRules.h"
#include "web/Headers.h"
#include "web/ReplyCookies.h"
#include "web/RequestMethodTable.h"
#include "web/WinHttpExchange.h"

namespace navoket {

namespace {

constexpr long sslErrorIgnoreFlags = 0x3300;
constexpr int defaultTimeoutMilliseconds = 15000;

int timeoutMilliseconds(int timeoutSeconds) {
    // A positive count becomes milliseconds, so 5 gives 5000. Zero or a negative count other than
    // -1 gives 15 s; -1 never reaches here.
    return timeoutSeconds >= 1 ? wrappedMilliseconds(timeoutSeconds) : defaultTimeoutMilliseconds;
}

// The lines a block lacks, each appended behind a line break, so that an empty
// block gets a leading CR LF.
Text completedBlock(Text block, const Text& url, int method) {
    const Text referer = "Referer: " + url;
    const DefaultHeader defaults[] = {
        {"Accept:", "Accept: */*"},
        {"Referer:", referer},
        {"Accept-Language:", "Accept-Language: zh-cn"},
        {"User-Agent:", "User-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)"},
        {"Content-Type:", "Content-Type: application/x-www-form-urlencoded", true},
    };
    appendMissingHeaders(block, defaults, method, LineJoin::breakBefore);
    return block;
}

void setHeaderBlock(RequestObject& object, const Text& block) {
    // A block without CR LF is set as one header as it stands. A keep-alive line is not filtered
    // here, unlike in the multi-line case.
    if (block.find("\r\n") == Text::npos) {
        object.setRequestHeader(headerName(block), headerValue(block));
        return;
    }
    forEachBlockLine(block, [&object](const Text& line) {
        if (line.empty()) {
            return true;
        }
        const Text name = headerName(line);
        const Text value = headerValue(line);
        // A keep-alive line is left to the stack, which sends its own.
        if (!(name == "Connection" && value == "keep-alive")) {
            object.setRequestHeader(name, value);
        }
        return true;
    });
}

// Time-outs, proxy, Open and the options, in the order the object is asked.
void openRequest(RequestObject& object, const Text& url, int method,
                 const ObjectRequestOptions& options) {
    // With -1 the object keeps its own time-outs; any other value sets all four to the same number
    // of milliseconds.
    if (options.timeoutSeconds != -1) {
        const int milliseconds = timeoutMilliseconds(options.timeoutSeconds);
        object.setTimeouts(milliseconds, milliseconds, milliseconds, milliseconds);
    }
    if (!options.proxy.empty()) {
        object.setProxy(RequestObject::proxySettingProxy, options.proxy);
    }
    object.open(Text(RequestMethodTable[static_cast<std::size_t>(method)]), url, false);
    if (options.noRedirect) {
        object.setOption(RequestObject::optionEnableRedirects, 0);
    }
    object.setOption(RequestObject::optionSslErrorIgnoreFlags, sslErrorIgnoreFlags);
}

// Proxy credentials, cookies and the header block, then the body.
void sendRequest(RequestObject& object, const Text& block, const ObjectRequestOptions& options) {
    if (!options.proxy.empty() && !options.proxyUser.empty()) {
        // The target defaults to the proxy. Only then is a Basic header also set: user "u" and
        // password "p" give "Basic " plus the Base64 of "u:p". An empty password still counts.
        const int target = options.credentialTarget.value_or(RequestObject::credentialsForProxy);
        object.setCredentials(options.proxyUser, options.proxyPassword, target);
        if (target == RequestObject::credentialsForProxy) {
            object.setRequestHeader(
                "Proxy-Authorization",
                "Basic " + base64Encode(options.proxyUser + ":" + options.proxyPassword));
        }
    }
    if (options.sendCookies != nullptr) {
        Text& sendCookies = *options.sendCookies;
        // The strip changes the caller's own text through the in/out pointer. An empty text still
        // sends an empty Cookie header.
        if (!sendCookies.empty() && containsIgnoringCase(sendCookies, "Cookie:")) {
            removeEveryIgnoringCase(sendCookies, "Cookie:");
        }
        object.setRequestHeader("Cookie", sendCookies);
    }
    setHeaderBlock(object, block);
    // Non-empty postBytes win over postText.
    object.send(options.postBytes.empty() ? bytesToText(options.postText) : options.postBytes);
}

}  // namespace

Bytes webRequestObject(const Text& url, const ObjectRequestOptions& options) {
    const int method = requestMethodIndex(options.method);
    const std::shared_ptr<RequestObject> object =
        options.requestObject ? options.requestObject : std::make_shared<RequestObject>();
    openRequest(*object, url, method, options);
    Text block = options.completeHeaders ? completedBlock(options.extraHeaders, url, method)
                                         : options.extraHeaders;
    if (options.fixHeaderCase) {
        block = normalizeHeaders(block);
    }
    sendRequest(*object, block, options);

    Bytes body = object->responseBody();
    const Text responseHeaders = object->getAllResponseHeaders();
    const long status = object->status();
    // Read and left unused, so that an object handed in by the caller is
    // asked every member the automation object would be, in the same order.
    object->statusText();

    // The cookie set is computed even with no out-pointer. It sees sendCookies after the "Cookie:"
    // strip above.
    const Text receivedCookies =
        receivedCookieSet(responseHeaders, options.sendCookies, options.autoMergeCookies);
    if (options.receivedCookies != nullptr) {
        *options.receivedCookies = receivedCookies;
    }
    if (options.responseHeaders != nullptr) {
        *options.responseHeaders = responseHeaders;
    }
    if (options.statusCode != nullptr) {
        *options.statusCode = static_cast<int>(status);
    }
    return body;
}

}  // namespace navoket
