#include "app/SettingsWindow.h"

#include <optional>
#include <utility>

#include "mail/MailOptions.h"
#include "mail/VerificationMail.h"
#include "platform/MessageBox.h"
#include "settings/MailSettings.h"
#include "settings/Settings.h"
#include "text/CodePageText.h"

namespace navoket {
namespace {

FormDesign settingsWindowDesign() {
    using enum ControlKind;
    return {
        "settings",
        "配置",
        50,
        50,
        380,
        400,
        {
            {"标签1", label, 168, 16, 37, 24, "配置"},
            {"标签2", label, 25, 48, 80, 24, "邮箱地址"},
            {"账号", editBox, 111, 52, 224, 21, ""},
            {"标签3", label, 24, 77, 80, 24, "邮箱密码"},
            {"密码", passwordBox, 111, 81, 224, 21, ""},
            {"标签4", label, 25, 105, 70, 24, "SMTP地址"},
            {"smt", editBox, 111, 109, 224, 21, ""},
            {"标签6", label, 25, 132, 70, 24, "收信地址"},
            {"rec", editBox, 111, 136, 224, 21, ""},
            {"标签7", label, 25, 162, 70, 24, "默认船名"},
            {"name", editBox, 111, 165, 224, 21, ""},
            {"标签8", label, 25, 187, 311, 33, "默认船名是指在主窗口中刷新缓存所获取判断的船名。"},
            {"按钮1", button, 24, 241, 80, 32, "写入配置"},
            {"标签5", label, 136, 241, 216, 80,
             "config.ini 配置文件被保存在您的电脑 "
             "C:\\Torvane\\Navkoet\\Person\\config.ini 中，不会涉及上传至服务器。请放心填写。"},
            {"按钮2", button, 24, 281, 80, 32, "测试连接"},
            {"标签9", label, 25, 330, 70, 24, "端口"},
            {"port", editBox, 111, 333, 224, 21, ""},
            {"标签10", label, 25, 357, 70, 24, "加密方式"},
            {"security", choice, 111, 360, 224, 24, "自动\nSTARTTLS\nSSL\n不加密"},
        }};
}

// The stored text of each choice of "security", in the order of the choices.
Text securitySetting(const Text& choice) {
    const std::pair<const char*, MailSecurity> choices[] = {{"自动", MailSecurity::automatic},
                                                            {"STARTTLS", MailSecurity::startTls},
                                                            {"SSL", MailSecurity::implicitTls},
                                                            {"不加密", MailSecurity::none}};
    for (const auto& [shown, security] : choices) {
        if (choice == ansiText(shown)) {
            return mailSecurityText(security);
        }
    }
    return mailSecurityText(MailSecurity::automatic);
}

}  // namespace

SettingsWindow::SettingsWindow()
    : m_form(settingsWindowDesign()),
      m_account(m_form.editBox("账号")),
      m_password(m_form.editBox("密码")),
      m_server(m_form.editBox("smt")),
      m_recipient(m_form.editBox("rec")),
      m_vesselName(m_form.editBox("name")),
      m_port(m_form.editBox("port")),
      m_security(m_form.choice("security")),
      m_saveButton(m_form.button("按钮1")),
      m_testButton(m_form.button("按钮2")) {
    m_saveButton.onClicked([this] { save(); });
    m_testButton.onClicked([this] { testConnection(); });
}

// All five keys are written every time, in this order, whatever the boxes
// hold, then port and security; the window stays open. Success is only
// claimed when every one of them reached the file.
void SettingsWindow::save() {
    bool stored = writeSetting(SettingKey::mailServer, m_server.text());
    stored &= writeSetting(SettingKey::mailAccount, m_account.text());
    stored &= writeSetting(SettingKey::mailPassword, m_password.text());
    stored &= writeSetting(SettingKey::mailRecipient, m_recipient.text());
    stored &= writeSetting(SettingKey::vesselName, m_vesselName.text());
    stored &= storeMailPortAndSecurity(m_port.text(), securitySetting(m_security.text()));
    if (stored) {
        showMessageBox(ansiText("保存成功。您可以点击测试连接按钮验证填写是否正确。"),
                       ansiText("Navoket"), messageBoxOk | messageBoxIconInformation);
        return;
    }
    showMessageBox(ansiText("保存失败：配置文件 ") + settingsFilePath +
                       ansiText(" 无法写入，或填写的内容含有换行。请检查后重试。"),
                   ansiText("Navoket"), messageBoxOk | messageBoxIconExclamation);
}

// Works on the boxes as typed, never on the stored settings; saves nothing.
// Each box is read when its value is needed: server, account, password, port
// and security for the connection, recipient and account again for the mail,
// after the first box. The server is waited for off the window thread. A
// port that does not read is said in a box and the window stays open, so
// that it can be put right.
void SettingsWindow::testConnection() {
    StoredMailSettings typed;
    typed.server = m_server.text();
    typed.user = m_account.text();
    typed.password = m_password.text();
    typed.port = m_port.text();
    typed.security = securitySetting(m_security.text());
    const std::optional<VerificationAccount> account = verificationAccount(typed);
    if (!account) {
        return;
    }
    m_work.run([account = *account] { return connectForVerification(account); },
               [this](bool connected) {
                   tellVerificationStatus(connected);
                   m_work.run(
                       [recipient = m_recipient.text(), sender = m_account.text()] {
                           sendVerificationMessage(recipient, sender);
                       },
                       [this] {
                           tellVerificationSent();
                           m_form.close();
                       });
               });
}

void openSettingsWindow() {
    SettingsWindow window;
    window.loadModal();
}

}  // namespace navoket
