/*
 * Builds the change notice's subject around the stored vessel name and a fixed body, both
 * converted to code page 936. The notice is mailed through sendWithMailSettings.
 */
#include "mail/ChangeNotice.h"

#include "mail/StoredMail.h"
#include "text/CodePageText.h"

namespace navoket {

Text changeNoticeSubject(const Text& vesselName) {
    return ansiText("Navoket 你所关注的") + vesselName + ansiText("有最新变动");
}

Text changeNoticeBody() {
    return ansiText(
        "你好，这是一封来自 Navoket 主程序的邮件。旨在告诉你你所关注的船有新的移动轨迹。"
        "如果你不知道为什么会收到这封邮件，可能是他人误填导致的。");
}

MailOutcome deliverChangeNotice(const StoredMailSettings& mail, const Text& vesselName) {
    return sendWithMailSettings(mail, changeNoticeSubject(vesselName), changeNoticeBody());
}

void sendChangeNotice(const StoredMailSettings& mail, const Text& vesselName) {
    // The MailOutcome is discarded, so a failure leaves no trace here.
    deliverChangeNotice(mail, vesselName);
}

}  // namespace navoket
