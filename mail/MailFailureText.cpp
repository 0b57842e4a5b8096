/*
 * Turns a MailResult into the reason text shown to the user. A fixed code-page-936 phrase names
 * the failure. The server's or TLS library's detail is reduced to printable ASCII and appended in
 * full-width brackets. The result has no closing full stop, so callers can add their own
 * punctuation.
 */
#include "mail/MailFailureText.h"

#include "text/CodePageText.h"

namespace navoket {
namespace {

// A server's words can hold anything; what is shown keeps to printable ASCII
// and a length that fits a status line.
constexpr std::size_t maxDetailLength = 160;

Text printableDetail(const Text& detail) {
    Text shown;
    for (const char c : detail) {
        // The length is checked before appending, so at most maxDetailLength characters are kept
        // and the rest of the detail is ignored.
        if (shown.size() == maxDetailLength) {
            break;
        }
        // Control bytes, DEL and every byte from 0x80 up become spaces, whether char is signed or
        // not. A signed byte of 0x80 and up is negative and fails the first test; an unsigned one
        // fails the second. Multi-byte text therefore turns into runs of spaces.
        shown += c >= 0x20 && c < 0x7f ? c : ' ';
    }
    return shown;
}

// Every enumerator has its own phrase except dataRefused and messageRefused, which share one.
// none, and any value outside the enum, give an empty text.
const char* failureWords(MailFailure failure) {
    switch (failure) {
        case MailFailure::none:
            return "";
        case MailFailure::noServer:
            return "SMTP 地址为空或无效";
        case MailFailure::badPort:
            return "端口无效，应为 1 到 65535 之间的整数";
        case MailFailure::badSecurity:
            return "加密方式无效，应为 auto、starttls、ssl 或 none";
        case MailFailure::lookupFailed:
            return "找不到邮件服务器的地址";
        case MailFailure::connectFailed:
            return "无法连接到邮件服务器";
        case MailFailure::noGreeting:
            return "邮件服务器没有正常应答";
        case MailFailure::heloRefused:
            return "邮件服务器拒绝了问候";
        case MailFailure::tlsNotOffered:
            return "邮件服务器不支持 STARTTLS 加密";
        case MailFailure::tlsRefused:
            return "邮件服务器拒绝了 STARTTLS 加密";
        case MailFailure::tlsFailed:
            return "与邮件服务器建立加密连接失败";
        case MailFailure::certificateRejected:
            return "邮件服务器的证书未通过验证";
        case MailFailure::loginRefused:
            return "邮箱登录被拒绝，请检查邮箱地址和密码";
        case MailFailure::timedOut:
            return "邮件服务器没有及时应答";
        case MailFailure::callBoundReached:
            return "发送邮件超时";
        case MailFailure::stopped:
            return "发送已取消";
        case MailFailure::connectionLost:
            return "与邮件服务器的连接中断";
        case MailFailure::notConnected:
            return "没有连接到邮件服务器";
        case MailFailure::noRecipient:
            return "没有填写收信地址";
        case MailFailure::badAddress:
            return "邮箱地址含有换行等控制字符或过长";
        case MailFailure::senderRefused:
            return "邮件服务器拒绝了发信地址";
        case MailFailure::recipientsRefused:
            return "邮件服务器拒绝了所有收信地址";
        case MailFailure::dataRefused:
        case MailFailure::messageRefused:
            return "邮件服务器拒收了这封邮件";
    }
    return "";
}

}  // namespace

Text mailFailureReason(const MailResult& result) {
    Text reason = ansiText(failureWords(result.failure));
    const Text detail = printableDetail(result.detail);
    // An empty or missing detail adds no brackets. For example, badPort with detail "70000" gives
    // the port phrase followed by （70000）.
    if (!detail.empty()) {
        reason += ansiText("（") + detail + ansiText("）");
    }
    return reason;
}

}  // namespace navoket
