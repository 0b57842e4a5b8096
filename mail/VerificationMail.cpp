#include "mail/VerificationMail.h"

#include "mail/MailPort.h"
#include "platform/MailSender.h"
#include "platform/MessageBox.h"
#include "text/CodePageText.h"

namespace navoket {

void sendVerificationMail(const Text& server, const Text& user, const Text& password,
                          const Text& recipient) {
    tellVerificationStatus(connectForVerification(server, user, password));
    sendVerificationMessage(recipient, user);
    tellVerificationSent();
}

bool connectForVerification(const Text& server, const Text& user, const Text& password) {
    return connectMailServer(server, mailPort, user, password);
}

void tellVerificationStatus(bool connected) {
    showMessageBox(ansiText("信息状态为") + ansiText(connected ? "真" : "假"), "Navoket",
                   messageBoxIconInformation);
}

// The mail goes out even after a failed connection; the sender then has
// nothing to send it over and the status is not shown to anyone.
void sendVerificationMessage(const Text& recipient, const Text& sender) {
    sendMail(ansiText("Navoket 验证"),
             ansiText("你好，这是一封来自 Navoket 主程序的验证邮件。"
                      "如果你不知道为什么会收到这封邮件，可能是他人误填导致的。"),
             recipient, sender);
}

void tellVerificationSent() {
    showMessageBox(
        ansiText("如果信息状态正确，那么一封标题为 <Navoket 验证> 的邮件将会发送至您的邮箱。"),
        "Navoket", messageBoxIconInformation);
}

}  // namespace navoket
