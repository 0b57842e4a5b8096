// Calls on the mail sender and the two mails of the program. The sender's one
// connection lives in the driver process, so it carries over from one request
// to the next as it does from one event to the next in the program.

#include "mail/ChangeNotice.h"
#include "mail/MailOptions.h"
#include "mail/VerificationMail.h"
#include "settings/MailSettings.h"
#include "settings/Settings.h"
#include "smtp/MailSender.h"
#include "tools/driver/CallTable.h"
#include "tools/driver/RecordedBoxes.h"

namespace navoket::driver {
namespace {

// "auto", "starttls", "ssl" or "none"; left out means "auto". Another text
// gets an error reply.
std::optional<MailSecurity> securityArg(const CallArgs& args, CallReply& reply) {
    const std::optional<MailSecurity> security = parseMailSecurity(args.text("security", "auto"));
    if (!security) {
        reply.fail("security must be auto, starttls, ssl or none");
    }
    return security;
}

const CallRegistrar mailCalls{
    {"connectMailServer",
     {required("server", ArgType::text), required("port", ArgType::integer),
      required("user", ArgType::text), required("password", ArgType::text),
      optional("security", ArgType::text)},
     [](const CallArgs& args, CallReply& reply) {
         const std::optional<MailSecurity> security = securityArg(args, reply);
         if (security) {
             reply.result = connectMailServer(args.text("server"), args.integer32("port"),
                                              args.text("user"), args.text("password"), *security);
         }
     }},
    {"sendMail",
     {required("subject", ArgType::text), required("body", ArgType::text),
      required("recipient", ArgType::text), required("sender", ArgType::text)},
     [](const CallArgs& args, CallReply& reply) {
         reply.result = sendMail(args.text("subject"), args.text("body"), args.text("recipient"),
                                 args.text("sender"));
     }},
    {"sendVerificationMail",
     {required("server", ArgType::text), required("user", ArgType::text),
      required("password", ArgType::text), required("recipient", ArgType::text),
      optional("port", ArgType::integer), optional("security", ArgType::text),
      optional("boxes", ArgType::list)},
     [](const CallArgs& args, CallReply& reply) {
         const std::optional<MailSecurity> security = securityArg(args, reply);
         if (!security) {
             return;
         }
         const std::size_t mark = recordedBoxCount();
         sendVerificationMail(args.text("server"), args.text("user"), args.text("password"),
                              args.text("recipient"), args.integer32("port", 25), *security);
         reply.output(args, "boxes", recordedBoxesSince(mark));
     }},
    // The stored vessel name and mail settings of this root.
    {"sendChangeNotice",
     {rootArg()},
     [](const CallArgs&, CallReply&) {
         sendChangeNotice(readStoredMailSettings(), readSetting(SettingKey::vesselName));
     }},
};

}  // namespace
}  // namespace navoket::driver
