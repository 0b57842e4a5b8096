/*
 * Tests the mail settings by connecting, showing the connection status, sending a verification
 * mail and showing a closing hint. The steps are separate functions so windows can run the server
 * calls off their own thread. sendVerificationMail runs the steps in order with an already numeric
 * port. verificationAccount first turns stored texts into an account and reports bad texts in a
 * message box.
 */
#include "mail/VerificationMail.h"

#include "mail/MailFailureText.h"
#include "mail/MailOptions.h"
#include "platform/MessageBox.h"
#include "smtp/MailSender.h"
#include "text/CodePageText.h"

namespace navoket {
namespace {

const Text& title() {
    // Built once on first use and shared by every box of this file.
    static const Text text = "Navoket";
    return text;
}

void showSettingProblem(const MailResult& problem) {
    // A full stop is appended here because mailFailureReason ends without one.
    showMessageBox(ansiText("无法测试邮箱：") + mailFailureReason(problem) + ansiText("。"),
                   title(), messageBoxOk | messageBoxIconExclamation);
}

}  // namespace

void sendVerificationMail(const Text& server, const Text& user, const Text& password,
                          const Text& recipient, int port, MailSecurity security) {
    // The status is shown before sending, and the send follows whether or not the connection
    // succeeded.
    tellVerificationStatus(connectForVerification({server, user, password, port, security}));
    sendVerificationMessage(recipient, user);
    tellVerificationSent();
}

std::optional<VerificationAccount> verificationAccount(const StoredMailSettings& settings) {
    // Security is parsed before the port because an empty port defaults to 465 only with implicit
    // TLS.
    const std::optional<MailSecurity> security = parseMailSecurity(settings.security);
    if (!security) {
        showSettingProblem(MailResult{MailFailure::badSecurity, settings.security});
        return std::nullopt;
    }
    const std::optional<int> port = parseMailPort(settings.port, *security);
    if (!port) {
        // Each parse failure shows its own box and stops, so at most one problem is reported per
        // call.
        showSettingProblem(MailResult{MailFailure::badPort, settings.port});
        return std::nullopt;
    }
    return VerificationAccount{settings.server, settings.user, settings.password, *port, *security};
}

bool connectForVerification(const VerificationAccount& account) {
    return connectMailServer(account.server, account.port, account.user, account.password,
                             account.security);
}

void tellVerificationStatus(bool connected) {
    showMessageBox(ansiText("信息状态为") + ansiText(connected ? "真" : "假"), title(),
                   messageBoxIconInformation);
}

// The mail goes out even after a failed connection; the sender then has
// nothing to send it over and the status is not shown to anyone.
void sendVerificationMessage(const Text& recipients, const Text& sender) {
    sendMail(ansiText("Navoket 验证"),
             ansiText("你好，这是一封来自 Navoket 主程序的验证邮件。"
                      "如果你不知道为什么会收到这封邮件，可能是他人误填导致的。"),
             recipients, sender);
}

void tellVerificationSent() {
    showMessageBox(
        ansiText("如果信息状态正确，那么一封标题为 <Navoket 验证> 的邮件将会发送至您的邮箱。"),
        title(), messageBoxIconInformation);
}

}  // namespace navoket
