/*
 * Sends one mail with the stored settings. Security is parsed first because the default port
 * depends on it. Then the port is parsed, a connection opened and the mail delivered. The first
 * failure stops the sequence and becomes the MailOutcome.
 */
#include "mail/StoredMail.h"

#include "mail/MailFailureText.h"
#include "mail/MailOptions.h"
#include "smtp/MailSender.h"

namespace navoket {
namespace {

MailOutcome outcomeOf(const MailResult& result) {
    // A successful result carries an empty reason. Only a failure is put into words.
    return MailOutcome{result.failure, result.ok() ? Text() : mailFailureReason(result)};
}

}  // namespace

MailOutcome sendWithMailSettings(const StoredMailSettings& settings, const Text& subject,
                                 const Text& body, const Text& htmlBody) {
    const std::optional<MailSecurity> security = parseMailSecurity(settings.security);
    if (!security) {
        // The rejected text itself goes in as detail, so the reason shows what was stored.
        return outcomeOf(MailResult{MailFailure::badSecurity, settings.security});
    }
    const std::optional<int> port = parseMailPort(settings.port, *security);
    if (!port) {
        return outcomeOf(MailResult{MailFailure::badPort, settings.port});
    }
    const MailResult connected =
        openMailConnection(settings.server, *port, settings.user, settings.password, *security);
    if (!connected.ok()) {
        // A failed connection returns before deliverMail, so nothing is sent.
        return outcomeOf(connected);
    }
    return outcomeOf(deliverMail(subject, body, settings.recipients, settings.user, htmlBody));
}

}  // namespace navoket
