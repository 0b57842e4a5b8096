#include "smtp/SmtpGreeting.h"

#include "platform/Base64.h"
#include "smtp/EhloExtensions.h"
#include "smtp/LocalHostName.h"
#include "smtp/SmtpOutcome.h"

namespace navoket {
namespace {

// A session whose step was refused is ended at once (QUIT): a mail sent over
// it would go out without the login or the protection the caller asked for,
// so a wrong password means that no mail leaves.
MailResult endRefusedSession(SmtpConnection& connection, MailResult result) {
    if (connection.isOpen()) {
        connection.command("QUIT");
        connection.close();
    }
    return result;
}

MailResult refusedStep(SmtpConnection& connection, MailFailure refusal, const SmtpReply& reply) {
    return endRefusedSession(connection, replyFailure(connection, refusal, reply));
}

MailResult logIn(SmtpConnection& connection, const Text& ehloReply, const SmtpLogin& login) {
    SmtpReply reply;
    if (offersMechanism(ehloReply, "LOGIN")) {
        reply = connection.command("AUTH LOGIN");
        if (reply.code == 334) {
            reply = connection.command(base64Encode(login.user));
        }
        if (reply.code == 334) {
            reply = connection.command(base64Encode(login.password));
        }
    } else if (offersMechanism(ehloReply, "PLAIN")) {
        const Bytes credentials = Bytes(1, '\0') + login.user + Bytes(1, '\0') + login.password;
        reply = connection.command("AUTH PLAIN");
        if (reply.code == 334) {
            reply = connection.command(base64Encode(credentials));
        }
    } else {
        // A server that offers neither mechanism is used without login.
        return MailResult{};
    }
    return reply.code == 235 ? MailResult{}
                             : refusedStep(connection, MailFailure::loginRefused, reply);
}

MailResult helo(SmtpConnection& connection) {
    const SmtpReply reply = connection.command("HELO " + localHostName());
    return reply.code == 250 ? MailResult{}
                             : refusedStep(connection, MailFailure::heloRefused, reply);
}

// RFC 3207: STARTTLS, the handshake, and EHLO anew over the protected
// connection, whose reply replaces the one given in clear.
MailResult upgrade(SmtpConnection& connection, const SmtpLogin& login, SmtpReply& ehlo) {
    const SmtpReply ready = connection.command("STARTTLS");
    if (ready.code != 220) {
        return refusedStep(connection, MailFailure::tlsRefused, ready);
    }
    if (!connection.startTls(login.server)) {
        return replyFailure(connection, MailFailure::tlsFailed, SmtpReply{});
    }
    ehlo = connection.command("EHLO " + localHostName());
    return MailResult{};
}

}  // namespace

MailResult greetServer(SmtpConnection& connection, const SmtpLogin& login) {
    const SmtpReply greeting = connection.readReply();
    if (greeting.code != 220) {
        const MailResult result = replyFailure(connection, MailFailure::noGreeting, greeting);
        connection.close();
        return result;
    }
    const bool withLogin = !login.user.empty() && !login.password.empty();
    const bool tlsRequired = login.security == MailSecurity::startTls;
    if (!withLogin && !tlsRequired) {
        return helo(connection);
    }
    SmtpReply ehlo = connection.command("EHLO " + localHostName());
    const bool offersTls = ehlo.code == 250 && offersExtension(ehlo.text, "STARTTLS");
    if (tlsRequired && !offersTls) {
        return ehlo.code == 0
                   ? replyFailure(connection, MailFailure::tlsNotOffered, ehlo)
                   : endRefusedSession(connection, {MailFailure::tlsNotOffered, replyText(ehlo)});
    }
    if (tlsRequired || (offersTls && login.security == MailSecurity::automatic)) {
        const MailResult upgraded = upgrade(connection, login, ehlo);
        if (!upgraded.ok()) {
            return upgraded;
        }
    }
    if (ehlo.code != 250) {
        // EHLO refused: HELO, and no login.
        return connection.isOpen() ? helo(connection)
                                   : replyFailure(connection, MailFailure::heloRefused, ehlo);
    }
    return withLogin ? logIn(connection, ehlo.text, login) : MailResult{};
}

}  // namespace navoket
