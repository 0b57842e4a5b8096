#pragma once

#include "smtp/MailResult.h"
#include "smtp/SmtpConnection.h"

namespace navoket {

// What the greeting needs beside the open connection.
struct SmtpLogin {
    Text server;  // the name the certificate must carry
    Text user;
    Text password;
    MailSecurity security = MailSecurity::automatic;
};

// From the 220 greeting to a session ready for mail: EHLO (STARTTLS first
// where the security asks for it or, when automatic, the server offers it)
// and the login, or HELO without one. A refusal after the greeting ends the
// session with QUIT; a broken handshake closes the connection. Implicit TLS
// has been set up by the caller before.
MailResult greetServer(SmtpConnection& connection, const SmtpLogin& login);

}  // namespace navoket
