/*
 * Turns a web request's error kind into a fixed Chinese sentence in code page 936 for the check's
 * and the patrol's messages, and falls back to libcurl's own detail text when the kind has no
 * sentence of its own.
 */
#include "watch/WebFailureText.h"

#include "text/CodePageText.h"

namespace navoket {
namespace {

// Returns a sentence for each kind it lists; none gets an empty sentence rather than null, so
// webFailureText gives empty text for it instead of the fallback.
const char* sentenceFor(WebErrorKind kind) {
    switch (kind) {
        case WebErrorKind::none:
            return "";
        case WebErrorKind::badAddress:
            return "端口号超出范围";
        case WebErrorKind::nameLookup:
            return "无法解析主机名";
        case WebErrorKind::proxyLookup:
            return "无法解析代理服务器名";
        case WebErrorKind::connect:
            return "连接被拒绝或主机不可达";
        case WebErrorKind::connectTimeout:
            return "连接超时";
        case WebErrorKind::proxy:
            return "代理服务器拒绝了连接";
        case WebErrorKind::tls:
            return "TLS 握手失败";
        case WebErrorKind::sendFailed:
            return "请求无法发出";
        case WebErrorKind::silence:
            return "接收超时：服务器不再发送数据";
        case WebErrorKind::totalTimeout:
            return "请求超过总时限：服务器回复过慢";
        case WebErrorKind::noReply:
            return "连接已关闭，没有收到回复";
        case WebErrorKind::brokenReply:
            return "回复被中途截断";
        case WebErrorKind::badReply:
            return "回复不是有效的 HTTP 回复";
        case WebErrorKind::headTooLarge:
            return "回复头过大";
        case WebErrorKind::tooLarge:
            return "回复内容超过大小上限";
        case WebErrorKind::tooManyRedirects:
            return "重定向次数过多";
        case WebErrorKind::cancelled:
            return "请求已取消";
        // internal breaks out to the null return, as does any value outside the listed kinds,
        // which sends webFailureText to the detail text.
        case WebErrorKind::internal:
            break;
    }
    return nullptr;
}

}  // namespace

Text webFailureText(const WebError& error) {
    if (const char* sentence = sentenceFor(error.kind)) {
        return ansiText(sentence);
    }
    // No sentence of our own: libcurl's words say at least what went wrong.
    return ansiText("传输失败：") + error.detail;
}

}  // namespace navoket
