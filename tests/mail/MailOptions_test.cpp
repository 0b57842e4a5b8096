/*
 * Table tests for turning mail setting texts into values and for the reason text shown when mail
 * fails. Each row pairs an input with its expected result, and std::nullopt marks text that must
 * be refused. A round trip through mailSecurityText checks that each security value is written as
 * a word the parser reads back.
 */
#include "mail/MailOptions.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "mail/MailFailureText.h"
#include "text/CodePageText.h"

namespace navoket {
namespace {

TEST(MailOptionsTest, SecurityReadsItsFourWordsAndNothingElse) {
    // Spaces and tabs at either end are ignored, and so is letter case, with empty meaning
    // automatic. A trailing CR LF is not trimmed, so "auto\r\n" is refused, as are unknown words
    // and two words joined by a semicolon.
    const std::pair<Text, std::optional<MailSecurity>> rows[] = {
        {"", MailSecurity::automatic},
        {"auto", MailSecurity::automatic},
        {" AUTO ", MailSecurity::automatic},
        {"starttls", MailSecurity::startTls},
        {"StartTLS", MailSecurity::startTls},
        {"ssl", MailSecurity::implicitTls},
        {"\tSSL", MailSecurity::implicitTls},
        {"none", MailSecurity::none},
        {"tls", std::nullopt},
        {"yes", std::nullopt},
        {"ssl;none", std::nullopt},
        {"auto\r\n", std::nullopt},
    };
    for (const auto& [text, security] : rows) {
        SCOPED_TRACE(text);
        EXPECT_EQ(parseMailSecurity(text), security);
    }
    for (const MailSecurity security : {MailSecurity::automatic, MailSecurity::startTls,
                                        MailSecurity::implicitTls, MailSecurity::none}) {
        EXPECT_EQ(parseMailSecurity(mailSecurityText(security)), security);
    }
}

TEST(MailOptionsTest, PortIsANumberFromOneTo65535OrEmptyForTheDefault) {
    struct Row {
        Text text;
        MailSecurity security;
        std::optional<int> port;
    };
    // Empty text gives the default for the security: 465 for implicitTls and 25 for the rest. Only
    // whole numbers from 1 to 65535 are accepted, so 0, 65536, signs, inner spaces, letters and a
    // 20-digit number are all refused.
    const Row rows[] = {
        {"", MailSecurity::automatic, 25},
        {"", MailSecurity::startTls, 25},
        {"", MailSecurity::none, 25},
        {"", MailSecurity::implicitTls, 465},
        {" 587 ", MailSecurity::startTls, 587},
        {"1", MailSecurity::none, 1},
        {"65535", MailSecurity::none, 65535},
        {"0", MailSecurity::none, std::nullopt},
        {"70000", MailSecurity::none, std::nullopt},
        {"65536", MailSecurity::none, std::nullopt},
        {"smtp", MailSecurity::none, std::nullopt},
        {"25a", MailSecurity::none, std::nullopt},
        {"-25", MailSecurity::none, std::nullopt},
        {"2 5", MailSecurity::none, std::nullopt},
        {"99999999999999999999", MailSecurity::none, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(parseMailPort(row.text, row.security), row.port);
    }
}

TEST(MailOptionsTest, AlertAfterIsThreeUnlessAWholeNumberSaysOtherwise) {
    // Anything that is not a non-negative whole number gives 3. 999999999 fits in a 32-bit int and
    // is kept, while 9999999999 is over 2147483647 and also gives 3.
    const std::pair<Text, int> rows[] = {
        {"", 3},           {"0", 0},  {"1", 1},   {" 5 ", 5},
        {"abc", 3},        {"-1", 3}, {"2.5", 3}, {"999999999", 999999999},
        {"9999999999", 3},
    };
    for (const auto& [text, count] : rows) {
        SCOPED_TRACE(text);
        EXPECT_EQ(parseAlertAfter(text), count);
    }
}

TEST(MailFailureTextTest, NamesTheFailureAndShowsTheServersWordsSafely) {
    EXPECT_EQ(mailFailureReason(MailResult{MailFailure::loginRefused, "535 5.7.8 Bad"}),
              ansiText("邮箱登录被拒绝，请检查邮箱地址和密码（535 5.7.8 Bad）"));
    EXPECT_EQ(mailFailureReason(MailResult{MailFailure::timedOut, {}}),
              ansiText("邮件服务器没有及时应答"));
    // Controls and bytes above ASCII in a server's words show as spaces; a
    // long reply is cut.
    const Text shown = mailFailureReason(
        MailResult{MailFailure::messageRefused, "554\r\x1b[31m\xba\xa3" + std::string(500, 'x')});
    // CR and ESC each become one space, giving the two spaces after 554. The two bytes above ASCII
    // become the two spaces after [31m.
    const Text prefix = ansiText("邮件服务器拒收了这封邮件（554  [31m  ");
    EXPECT_EQ(shown.substr(0, prefix.size()), prefix);
    // The 500 x's are cut, so fewer than 200 bytes follow the prefix.
    EXPECT_LT(shown.size(), prefix.size() + 200);
    // Every failure value up to messageRefused is tried: only value 0 gives an empty reason, and
    // every other value gives text.
    for (int failure = 0; failure <= static_cast<int>(MailFailure::messageRefused); ++failure) {
        SCOPED_TRACE(failure);
        const Text reason = mailFailureReason(MailResult{static_cast<MailFailure>(failure), {}});
        EXPECT_EQ(reason.empty(), failure == 0);
    }
}

}  // namespace
}  // namespace navoket
