// Calls on the history and on what changed between blocks.

#include <filesystem>
#include <optional>

#include "history/HistoryCsv.h"
#include "history/HistoryStore.h"
#include "rows/BlockRows.h"
#include "rows/RowDiff.h"
#include "tools/driver/CallTable.h"
#include "watch/HistoryLocation.h"

namespace navoket::driver {
namespace {

// The one-character op that diffRows reports for each change: "-", "+" or "~".
std::string opName(RowChangeKind kind) {
    switch (kind) {
        case RowChangeKind::removed:
            return "-";
        case RowChangeKind::added:
            return "+";
        case RowChangeKind::changed:
            return "~";
    }
    // Only a value outside the three kinds reaches this, and it gets an empty op.
    return {};
}

// The events of this root's history, newest first; none while there is no
// history file (reading makes none).
std::vector<HistoryEvent> storedEvents(const std::optional<Text>& vessel,
                                       std::optional<std::int64_t> limit) {
    const std::filesystem::path file = historyFilePath();
    std::error_code ignored;
    // symlink_status counts a dangling link as present, and the ignored error makes an unreadable
    // status count as no file. In both cases no store is created.
    if (!std::filesystem::exists(std::filesystem::symlink_status(file, ignored))) {
        return {};
    }
    HistoryStore store(file);
    // The store is opened before events are asked for. Only the events are kept from what events
    // returns.
    store.open();
    return store.events(vessel, limit).events;
}

Json eventJson(const HistoryEvent& event) {
    // Kind and outcome go out as their names, not as numbers.
    return Json{{"time", event.time},
                {"vessel", event.vessel},
                {"kind", std::string(historyKindName(event.kind))},
                {"outcome", std::string(historyOutcomeName(event.outcome))},
                {"digest", event.digest},
                {"reason", event.reason}};
}

// Registers the four calls of this file with the call table once, when the program starts.
const CallRegistrar historyCalls{
    {"blockRows",
     {required("block", ArgType::text)},
     [](const CallArgs& args, CallReply& reply) {
         // Starting from an empty array makes a block with no rows answer [] rather than leaving
         // result unset.
         reply.result = Json::array();
         for (const Text& row : blockRows(args.text("block"))) {
             reply.result.push_back(row);
         }
     }},
    {"diffRows",
     {required("before", ArgType::text), required("after", ArgType::text)},
     [](const CallArgs& args, CallReply& reply) {
         reply.result = Json::array();
         for (const RowChange& change : diffBlocks(args.text("before"), args.text("after"))) {
             reply.result.push_back(Json{
                 {"op", opName(change.kind)}, {"before", change.before}, {"after", change.after}});
         }
     }},
    {"historyEvents",
     {rootArg(), optional("vessel", ArgType::text), optional("limit", ArgType::integer)},
     [](const CallArgs& args, CallReply& reply) {
         // A missing limit becomes nullopt, which the store takes as no bound.
         const std::optional<std::int64_t> limit =
             args.has("limit") ? std::optional<std::int64_t>(args.integer("limit")) : std::nullopt;
         reply.result = Json::array();
         for (const HistoryEvent& event : storedEvents(args.optionalText("vessel"), limit)) {
             reply.result.push_back(eventJson(event));
         }
     }},
    // What "导出 CSV" writes: every event of the vessel, or of all vessels.
    {"historyCsv",
     {rootArg(), optional("vessel", ArgType::text)},
     [](const CallArgs& args, CallReply& reply) {
         // A nullopt limit exports every stored event, newest first, as storedEvents returns them.
         reply.result = historyCsv(storedEvents(args.optionalText("vessel"), std::nullopt));
     }},
};

}  // namespace
}  // namespace navoket::driver
