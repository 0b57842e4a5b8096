#pragma once

#include "platform/Bytes.h"

namespace navoket {

// Tests mail settings: connects to the server on port 25 with the account,
// shows "信息状态为真" or "信息状态为假", sends the verification mail to the
// recipient with the user as sender whatever the connection gave, then shows
// where to look for it. Texts are code-page-936 bytes.
void sendVerificationMail(const Text& server, const Text& user, const Text& password,
                          const Text& recipient);

// The same sequence in its four steps, for callers that wait for the server
// off the window thread and show the boxes on it. The connection stays open
// from the first step to the third.
bool connectForVerification(const Text& server, const Text& user, const Text& password);
void tellVerificationStatus(bool connected);
void sendVerificationMessage(const Text& recipient, const Text& sender);
void tellVerificationSent();

}  // namespace navoket
