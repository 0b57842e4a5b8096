// Calls on the settings file, the first-run setup, the registry stand-in and
// the clock.

#include <cstdio>

#include "platform/Clock.h"
#include "platform/profile/Registry.h"
#include "settings/Settings.h"
#include "tools/driver/CallTable.h"

namespace navoket::driver {
namespace {

// "YYYY-MM-DD HH:MM:SS", nothing more.
std::optional<LocalTime> parseLocalTime(const Text& text) {
    LocalTime time;
    int consumed = 0;
    // The %n adds no field to the count, so fields is 6 when all six numbers were read.
    const int fields =
        std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%n", &time.year, &time.month, &time.day,
                    &time.hour, &time.minute, &time.second, &consumed);
    // The text must end right after the seconds (consumed equals size) and be exactly 19
    // characters long. That is the length the pattern has when every field fills its width.
    if (fields != 6 || static_cast<std::size_t>(consumed) != text.size() || text.size() != 19) {
        return std::nullopt;
    }
    return time;
}

const CallRegistrar settingsCalls{
    {"readSetting",
     {rootArg(), required("section", ArgType::text), required("key", ArgType::text)},
     [](const CallArgs& args, CallReply& reply) {
         // Reads from the settings file of the root that answerCall has just set.
         reply.result = readSetting(args.text("section"), args.text("key"));
     }},
    {"writeSetting",
     {rootArg(), required("section", ArgType::text), required("key", ArgType::text),
      required("value", ArgType::text)},
     [](const CallArgs& args, CallReply&) {
         // The reply's result is left as it is, so a successful write answers with no value.
         writeSetting(args.text("section"), args.text("key"), args.text("value"));
     }},
    {"firstRunSetup", {rootArg()}, [](const CallArgs&, CallReply&) { firstRunSetup(); }},
    {"registryValue",
     {rootArg(), required("key", ArgType::text), required("name", ArgType::text)},
     [](const CallArgs& args, CallReply& reply) {
         // When the value is missing, result is left unset and no error is reported.
         if (const auto value =
                 registryGetDword(registryCurrentUser, args.text("key"), args.text("name"))) {
             reply.result = *value;
         }
     }},
    // Formats the given time only; the windows' clocks keep the real time.
    {"currentTimeText",
     {required("time", ArgType::text)},
     [](const CallArgs& args, CallReply& reply) {
         // The time comes only from the argument and is never read from the clock.
         const auto time = parseLocalTime(args.text("time"));
         if (!time) {
             // fail makes answerCall send an error reply instead of a result.
             reply.fail("time: expected \"YYYY-MM-DD HH:MM:SS\"");
             return;
         }
         // currentTimeText formats the parsed fields as given.
         reply.result = currentTimeText(*time);
     }},
};

}  // namespace
}  // namespace navoket::driver
