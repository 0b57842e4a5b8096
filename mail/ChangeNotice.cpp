#include "mail/ChangeNotice.h"

#include "mail/MailPort.h"
#include "platform/MailSender.h"
#include "text/CodePageText.h"

namespace navoket {

void sendChangeNotice(const MailSettings& mail, const Text& vesselName) {
    connectMailServer(mail.server, mailPort, mail.account, mail.password);
    const Text subject = ansiText("Navoket 你所关注的") + vesselName + ansiText("有最新变动");
    sendMail(
        subject,
        ansiText("你好，这是一封来自 Navoket 主程序的邮件。旨在告诉你你所关注的船有新的移动轨迹。"
                 "如果你不知道为什么会收到这封邮件，可能是他人误填导致的。"),
        mail.recipient, mail.account);
}

}  // namespace navoket
