/*
 * Drives the program through DriverSession's JSON calls to check its history features: the
 * block-only calls blockRows and diffRows, the historyEvents and historyCsv reads of a root's
 * history file, and the history window opened from the main window. The fixture prepares a root
 * with firstRunSetup, sets the lookup0 endpoint to local port 1, and fixes the local time so
 * events recorded here carry a known stamp. recordSomeHistory writes four events straight through
 * HistoryStore, so the driver's answers can be compared with what the store and historyCsv give
 * directly. Texts are sent through chars and read back through bytesOf, because blocks, names and
 * captions are code-page-936 bytes.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "history/HistoryCsv.h"
#include "history/HistoryStore.h"
#include "platform/Clock.h"
#include "platform/Md5.h"
#include "tests/support/FileBytes.h"
#include "tests/support/PeerProcess.h"
#include "tests/support/TempFolder.h"
#include "tests/tools/driver/DriverSession.h"
#include "tests/tools/driver/DriverTexts.h"

namespace navoket::test {
namespace {

using Json = nlohmann::json;

// Code-page-936 bytes of the texts the tests use.
const std::string ningbo = "\xc4\xfe\xb2\xa8";                                // 宁波
const std::string historyCaption = "\xc0\xfa\xca\xb7\xbc\xc7\xc2\xbc";        // 历史记录
const std::string exportCaption = "\xb5\xbc\xb3\xf6 CSV";                     // 导出 CSV
const std::string damagedWords = "\xd2\xd1\xb8\xc4\xc3\xfb\xb1\xa3\xb4\xe6";  // 已改名保存
const std::string arrow = "\xa1\xfa";                                         // →
const std::string noBlockNote =  // 这条记录没有保存船期。
    "\xd5\xe2\xcc\xf5\xbc\xc7\xc2\xbc\xc3\xbb\xd3\xd0\xb1\xa3\xb4\xe6\xb4\xac\xc6\xda\xa1\xa3";
const std::string noEarlierNote =  // 没有更早的不同船期可以比较。
    "\xc3\xbb\xd3\xd0\xb8\xfc\xd4\xe7\xb5\xc4\xb2\xbb\xcd\xac\xb4\xac\xc6\xda\xbf\xc9\xd2\xd4"
    "\xb1\xc8\xbd\xcf\xa1\xa3";

// Starts with a quote, an angle bracket and a newline, then a header row and one data row holding
// ningbo and eta. The blockRows test shows that this lead-in yields no row. Two calls that differ
// only in eta give blocks that differ in one readable row, which diffRows reports as a single "~"
// change.
std::string tableBlock(const std::string& eta) {
    return "\">\n<table><tr><th>port</th><th>ETA</th></tr><tr><td>" + ningbo + "</td><td>" + eta +
           "</td></tr></table>\n";
}

// The driver, a drive folder prepared as after an earlier run, and a clock
// that stamps the events this test records itself.
class HistoryDriverTest : public ::testing::Test {
protected:
    // ASSERT_TRUE stops the test before any call if the driver process did not start.
    void SetUp() override {
        ASSERT_TRUE(driver.started());
        call("firstRunSetup", {{"root", root()}});
        call("writeSetting", {{"root", root()},
                              {"section", "Endpoints"},
                              {"key", "lookup0"},
                              {"value", "127.0.0.1:1"}});
        // Every event stamped while this source is set reads back with this one time, which the
        // historyEvents test expects.
        setLocalTimeSource([] { return LocalTime{2026, 12, 9, 18, 5, 7}; });
    }
    // Clearing the source keeps the fixed time from leaking into later tests.
    void TearDown() override { setLocalTimeSource({}); }

    // Each request gets the next id from lastId, starting at 1. The whole reply comes back, so
    // tests can check error or out as well as result.
    Json call(const std::string& name, Json args = Json::object()) {
        return driver.call({{"id", ++lastId}, {"call", name}, {"args", std::move(args)}});
    }
    // Gives only the result member, which reads as null when the reply has none.
    Json result(const std::string& name, Json args = Json::object()) {
        return call(name, std::move(args))["result"];
    }
    std::string root() const { return folder.path().string(); }
    std::filesystem::path historyFile() const {
        // The tests write this file directly and check that a read through the driver does not
        // create it.
        return folder.path() / "Torvane/Navoket/Person/history.db";
    }

    // Three events of LARK (a refresh, a failed patrol tick, a changed check)
    // and one of GULL, recorded straight into the root's history.
    void recordSomeHistory() {
        // The recording order sets the newest-first order historyEvents gives: GULL, then LARK's
        // check, patrol tick and refresh.
        HistoryStore store(historyFile());
        ASSERT_TRUE(store.open().ok());
        NewHistoryEvent refresh{"LARK", HistoryKind::refresh, HistoryOutcome::stored, "",
                                "",     tableBlock("12-18")};
        // Only the refresh passes a digest. The historyEvents test still expects GULL's digest to
        // be the md5 of its block, and the failed tick, which has no block, to have an empty one.
        ASSERT_TRUE(store.record(refresh, md5Hex(tableBlock("12-18"))).ok());
        // No block, so in the history window this row shows noBlockNote.
        NewHistoryEvent failed{"LARK", HistoryKind::patrol, HistoryOutcome::failed,
                               "",     "no reply",          std::nullopt};
        ASSERT_TRUE(store.record(failed, "").ok());
        // The window compares this 12-20 block with the refresh's 12-18 block.
        NewHistoryEvent changed{"LARK", HistoryKind::check, HistoryOutcome::changed, "",
                                "",     tableBlock("12-20")};
        ASSERT_TRUE(store.record(changed, "").ok());
        NewHistoryEvent gull{"GULL", HistoryKind::check,        HistoryOutcome::same, "",
                             "",     std::string("<p>gull</p>")};
        ASSERT_TRUE(store.record(gull, "").ok());
    }

    // Reads the events through the store itself, in its own order, so historyCsv over them is the
    // reference for the driver's CSV.
    std::vector<HistoryEvent> storedEvents() {
        HistoryStore store(historyFile());
        store.open();
        return store.events().events;
    }

    TempFolder folder;
    DriverSession driver;
    // Source of request ids for call; one fixture per test, so ids restart at 1 in each test.
    int lastId = 0;
};

// Table cells are joined by " | ", one readable row per table row; the entity in the paragraph is
// decoded. An empty block gives no rows, and a missing block argument is an error.
TEST_F(HistoryDriverTest, BlockRowsGivesTheReadableRows) {
    EXPECT_EQ(result("blockRows", {{"block", chars(tableBlock("12-18") + "<p>a &amp; b</p>")}}),
              (Json{"port | ETA", chars(ningbo + " | 12-18"), "a & b"}));
    EXPECT_EQ(result("blockRows", {{"block", ""}}), Json::array());
    EXPECT_TRUE(call("blockRows", {})["error"].is_string());
}

// A row that changed is "~" with both sides, a removed one is "-" with an empty after, and an
// added one is "+" with an empty before. Identical blocks give an empty list.
TEST_F(HistoryDriverTest, DiffRowsGivesTheChangesInOrder) {
    const Json changes = result("diffRows", {{"before", chars(tableBlock("12-18") + "<p>gone</p>")},
                                             {"after", chars(tableBlock("12-20") + "<p>new</p>")}});
    EXPECT_EQ(changes, (Json{
                           {{"op", "~"},
                            {"before", chars(ningbo + " | 12-18")},
                            {"after", chars(ningbo + " | 12-20")}},
                           {{"op", "-"}, {"before", "gone"}, {"after", ""}},
                           {{"op", "+"}, {"before", ""}, {"after", "new"}},
                       }));
    EXPECT_EQ(result("diffRows", {{"before", "<p>x</p>"}, {"after", "<p>x</p>"}}), Json::array());
}

TEST_F(HistoryDriverTest, HistoryEventsReadsTheRootsHistoryNewestFirst) {
    // With no history file yet, reading gives an empty list and leaves no file behind.
    EXPECT_EQ(result("historyEvents", {{"root", root()}}), Json::array());
    EXPECT_FALSE(std::filesystem::exists(historyFile()));
    recordSomeHistory();
    const Json events = result("historyEvents", {{"root", root()}});
    ASSERT_EQ(events.size(), 4U);
    // The time is the fixed clock's value formatted as year-month-day hour:minute:second.
    EXPECT_EQ(events[0], (Json{{"time", "2026-12-09 18:05:07"},
                               {"vessel", "GULL"},
                               {"kind", "check"},
                               {"outcome", "same"},
                               {"digest", md5Hex("<p>gull</p>")},
                               {"reason", ""}}));
    EXPECT_EQ(events[2]["outcome"], "failed");
    EXPECT_EQ(events[2]["digest"], "");
    EXPECT_EQ(events[2]["reason"], "no reply");
    EXPECT_EQ(events[3]["kind"], "refresh");
    EXPECT_EQ(events[3]["outcome"], "stored");

    // The vessel filter applies before the limit, so the limit of 2 keeps the newest two of LARK's
    // three events. A limit of 0 gives none, and a limit given as a string is an error.
    const Json lark = result("historyEvents", {{"root", root()}, {"vessel", "LARK"}, {"limit", 2}});
    ASSERT_EQ(lark.size(), 2U);
    EXPECT_EQ(lark[0]["outcome"], "changed");
    EXPECT_EQ(lark[1]["outcome"], "failed");
    EXPECT_EQ(result("historyEvents", {{"root", root()}, {"limit", 0}}), Json::array());
    EXPECT_TRUE(call("historyEvents", {{"root", root()}, {"limit", "2"}})["error"].is_string());
}

TEST_F(HistoryDriverTest, HistoryCsvGivesWhatTheExportWrites) {
    // With nothing recorded, the export is just the header line ending in CRLF.
    const std::string emptyCsv = "\xEF\xBB\xBFtime,vessel,kind,outcome,digest,reason\r\n";
    EXPECT_EQ(bytesOf(result("historyCsv", {{"root", root()}})), emptyCsv);
    recordSomeHistory();
    const std::vector<HistoryEvent> events = storedEvents();
    EXPECT_EQ(bytesOf(result("historyCsv", {{"root", root()}})), historyCsv(events));
    // events[0] is GULL's event because the store lists the newest first.
    EXPECT_EQ(bytesOf(result("historyCsv", {{"root", root()}, {"vessel", "GULL"}})),
              historyCsv({events[0]}));
}

// The history window through ui.*: opened by the main window's "history",
// worked by its control names, closed by its close box.
TEST_F(HistoryDriverTest, TheHistoryWindowShowsFiltersAndExports) {
    recordSomeHistory();
    ASSERT_EQ(result("ui.start", {{"root", root()}}), true);
    EXPECT_EQ(bytesOf(result("ui.get",
                             {{"window", "main"}, {"control", "history"}, {"prop", "caption"}})),
              historyCaption);
    // The history button opens a modal window, so it goes through clickOpeningModal rather than
    // ui.click.
    ASSERT_TRUE(driver.clickOpeningModal("main", "history"));
    ASSERT_EQ(result("ui.windows"), (Json{"main", "history"}));
    const auto get = [this](const std::string& control, const std::string& prop) {
        return result("ui.get", {{"window", "history"}, {"control", control}, {"prop", prop}});
    };
    const auto set = [this](const std::string& control, const std::string& text) {
        return call("ui.set", {{"window", "history"}, {"control", control}, {"text", chars(text)}});
    };
    EXPECT_EQ(bytesOf(result("ui.get", {{"window", "history"}, {"prop", "caption"}})),
              historyCaption);
    EXPECT_EQ(bytesOf(get("export", "caption")), exportCaption);

    // One line per event, newest first, with tab-separated fields: time, vessel, kind, outcome,
    // the digest's first 8 characters, then the reason, which is empty here.
    const std::string table = bytesOf(get("events", "text"));
    EXPECT_EQ(table.substr(0, table.find("\r\n")), "2026-12-09 18:05:07\tGULL\tcheck\tsame\t" +
                                                       md5Hex("<p>gull</p>").substr(0, 8) + "\t");
    // Four lines separated by three newlines, with none after the last.
    EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 3);

    // Filtering on "changed" leaves one line and no CRLF, and selects it, so the rows and diff
    // panes show that event.
    EXPECT_TRUE(set("filter", "changed")["error"].is_null());
    EXPECT_EQ(bytesOf(get("filter", "text")), "changed");
    const std::string changedOnly = bytesOf(get("events", "text"));
    EXPECT_EQ(changedOnly.find("\r\n"), std::string::npos);
    EXPECT_NE(changedOnly.find("\tLARK\tcheck\tchanged\t"), std::string::npos);
    // The selected event's rows, and what changed from the refresh's block.
    EXPECT_EQ(bytesOf(get("rows", "text")), "port | ETA\r\n" + ningbo + " | 12-20\r\n");
    // The diff compares with the earlier different block, the refresh's, in the same "~ before →
    // after" form that the ChecksAndRefreshes test rebuilds from diffRows.
    EXPECT_EQ(bytesOf(get("diff", "text")),
              "~ " + ningbo + " | 12-18 " + arrow + " " + ningbo + " | 12-20\r\n");
    // "sent" is accepted but matches nothing, while "none" is refused with an error string.
    EXPECT_TRUE(set("filter", "sent")["error"].is_null());
    EXPECT_EQ(bytesOf(get("events", "text")), "");
    EXPECT_TRUE(
        call("ui.set", {{"window", "history"}, {"control", "filter"}, {"text", "none"}})["error"]
            .is_string());

    // Rows are chosen by number, from 1: the failed tick has no block, the
    // refresh no earlier one.
    set("filter", "\xc8\xab\xb2\xbf");  // 全部
    // Under the all-events filter, row 3 is LARK's failed tick and row 4 is its refresh.
    EXPECT_TRUE(set("events", "3")["error"].is_null());
    EXPECT_EQ(bytesOf(get("rows", "text")), noBlockNote);
    EXPECT_EQ(bytesOf(get("diff", "text")), "");
    EXPECT_TRUE(set("events", "4")["error"].is_null());
    EXPECT_EQ(bytesOf(get("rows", "text")), "port | ETA\r\n" + ningbo + " | 12-18\r\n");
    EXPECT_EQ(bytesOf(get("diff", "text")), noEarlierNote);
    // Only four rows exist, so 9 is an error, and the rows pane does not take typed text.
    EXPECT_TRUE(set("events", "9")["error"].is_string());
    EXPECT_TRUE(set("rows", "typed")["error"].is_string());

    // Export writes navoket-history.csv into the root with the same bytes historyCsv gives, and
    // raises no message box.
    EXPECT_EQ(result("ui.click", {{"window", "history"}, {"control", "export"}}), true);
    EXPECT_EQ(readBytes(folder.path() / "navoket-history.csv"),
              bytesOf(result("historyCsv", {{"root", root()}})));
    EXPECT_EQ(result("ui.boxes"), Json::array());

    // Closing the modal window yields both the close call's reply and the held reply of the click
    // that opened it; afterwards only main remains.
    const auto replies = driver.closeModalWindow("history");
    EXPECT_EQ(replies.at("close"), true);
    EXPECT_EQ(replies.at("open"), true);
    EXPECT_EQ(result("ui.windows"), Json{"main"});
}

// A damaged history is told once, in a box without details.
TEST_F(HistoryDriverTest, TheHistoryWindowTellsOfADamagedFileOnce) {
    std::filesystem::create_directories(historyFile().parent_path());
    // Bytes that are no database but are long enough to be read as one.
    writeBytes(historyFile(), "not a database at all, but long enough to be read as one");
    ASSERT_EQ(result("ui.start", {{"root", root()}}), true);
    // The first opening reports the damage in one box naming the renamed history.db.damaged- file;
    // the second opening must show no box.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(driver.clickOpeningModal("main", "history"));
        ASSERT_EQ(result("ui.windows"), (Json{"main", "history"}));
        const auto replies = driver.closeModalWindow("history");
        EXPECT_EQ(replies.at("open"), true);
        const Json boxes = result("ui.boxes");
        if (round == 1) {
            EXPECT_EQ(boxes, Json::array());
            continue;
        }
        ASSERT_EQ(boxes.size(), 1U);
        EXPECT_NE(bytesOf(boxes[0]["text"]).find(damagedWords), std::string::npos);
        EXPECT_NE(bytesOf(boxes[0]["text"]).find("history.db.damaged-"), std::string::npos);
        EXPECT_EQ(boxes[0]["details"], "");
        EXPECT_EQ(boxes[0]["flags"], 0x2040);
    }
}

// The main window's "确认" and "刷新缓存" through the driver, against the
// schedule-site stand-in: each is recorded; the changed box carries what
// changed as its details; a bare fetch is no check and records nothing.
TEST_F(HistoryDriverTest, ChecksAndRefreshesOfTheMainWindowAreRecorded) {
    // Runs the schedule site script as a separate process, and the test waits for it to be ready
    // before any call.
    PeerProcess site{
        {"/usr/bin/python3", NAVOKET_SOURCE_DIR "/tools/schedule-site/schedule_site.py"}};
    ASSERT_TRUE(site.ready());
    const std::string lark = "ORIENT LARK";
    const std::string heron = "\xba\xa3\xf0\xd8\xba\xc5";        // 海鹭号, known to the stand-in
    const std::string nameBox = "\xb1\xe0\xbc\xad\xbf\xf2\x31";  // 编辑框1
    const std::string checkButton = "\xb0\xb4\xc5\xa5\x34";      // 按钮4 "确认"
    const std::string refreshButton = "\xb0\xb4\xc5\xa5\x35";    // 按钮5 "刷新缓存"
    const std::string changedText =  // 这次请求发现数据有变动。请手动打开浏览器检查。
        "\xd5\xe2\xb4\xce\xc7\xeb\xc7\xf3\xb7\xa2\xcf\xd6\xca\xfd\xbe\xdd\xd3\xd0\xb1\xe4\xb6\xaf"
        "\xa1\xa3\xc7\xeb\xca\xd6\xb6\xaf\xb4\xf2\xbf\xaa\xe4\xaf\xc0\xc0\xc6\xf7\xbc\xec\xb2\xe9"
        "\xa1\xa3";
    const auto setting = [this](const std::string& section, const std::string& key,
                                const std::string& value) {
        call("writeSetting",
             {{"root", root()}, {"section", section}, {"key", key}, {"value", chars(value)}});
    };
    // Points the schedule endpoint at the script's port. Ship Name makes the refresh button act on
    // LARK.
    setting("Endpoints", "schedule", "127.0.0.1:" + std::to_string(site.port()));
    setting("Ship", "Name", lark);
    const Json larkFetch = call("fetchVesselDigest", {{"root", root()}, {"name", lark}});
    const Json heronFetch = call("fetchVesselDigest", {{"root", root()}, {"name", chars(heron)}});
    EXPECT_EQ(result("historyEvents", {{"root", root()}}), Json::array());

    ASSERT_EQ(result("ui.start", {{"root", root()}}), true);
    const auto click = [this](const std::string& control) {
        return result("ui.click", {{"window", "main"}, {"control", chars(control)}});
    };
    const auto checkName = [&](const std::string& name) {
        call("ui.set", {{"window", "main"}, {"control", chars(nameBox)}, {"text", chars(name)}});
        return click(checkButton);
    };
    // A refresh of the ship name, a check of LARK, then a check of HERON, which the site serves a
    // different block for.
    EXPECT_EQ(click(refreshButton), true);
    EXPECT_EQ(checkName(lark), true);
    EXPECT_EQ(checkName(heron), true);
    const Json boxes = result("ui.boxes");
    // The three clicks raise two boxes; the second is the changed box, and its details carry the
    // diff.
    ASSERT_EQ(boxes.size(), 2U);
    EXPECT_EQ(boxes[0]["details"], "");
    EXPECT_EQ(bytesOf(boxes[1]["text"]), changedText);
    EXPECT_EQ(boxes[1]["flags"], 0x2030);
    // One line a changed row, as diffRows gives them.
    std::string changes;
    // Rebuilds the expected details from diffRows between the two fetched blocks: "~ before →
    // after", otherwise "-" with the old row or "+" with the new one, each line ending in CRLF.
    for (const Json& change : result("diffRows", {{"before", larkFetch["out"]["block"]},
                                                  {"after", heronFetch["out"]["block"]}})) {
        const std::string op = change["op"];
        changes +=
            op + " " +
            (op == "~" ? bytesOf(change["before"]) + " " + arrow + " " + bytesOf(change["after"])
                       : bytesOf(op == "-" ? change["before"] : change["after"])) +
            "\r\n";
    }
    EXPECT_FALSE(changes.empty());
    EXPECT_EQ(bytesOf(boxes[1]["details"]), changes);

    const Json events = result("historyEvents", {{"root", root()}});
    // Newest first: HERON's changed check, LARK's same check, then LARK's stored refresh. Each
    // digest equals the matching fetch's result.
    ASSERT_EQ(events.size(), 3U);
    const auto expectEvent = [](const Json& event, const std::string& vessel,
                                const std::string& kind, const std::string& outcome,
                                const Json& digest) {
        EXPECT_EQ(bytesOf(event["vessel"]), vessel);
        EXPECT_EQ(event["kind"], kind);
        EXPECT_EQ(event["outcome"], outcome);
        EXPECT_EQ(event["digest"], digest);
        EXPECT_EQ(event["reason"], "");
    };
    expectEvent(events[2], lark, "refresh", "stored", larkFetch["result"]);
    expectEvent(events[1], lark, "check", "same", larkFetch["result"]);
    expectEvent(events[0], heron, "check", "changed", heronFetch["result"]);
}

}  // namespace
}  // namespace navoket::test
