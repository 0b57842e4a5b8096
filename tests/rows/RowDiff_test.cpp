/*
 * Checks diffRows, which turns two row lists into a list of removed, added and changed rows in row
 * order; a row is changed only when the rows on both sides have cells and share their first cell.
 * rowChangeText writes each change as one line, and diffBlocks runs blockRows on two blocks and
 * then diffs their rows. A random test compares the number of removals and additions against a
 * longest common subsequence computed with the textbook table. A last test checks that two
 * 50000-row lists with one common row still give a complete answer.
 */
#include "rows/RowDiff.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "text/CodePageText.h"

namespace navoket {
namespace {

using enum RowChangeKind;

}  // namespace

// Readable failures: "~ a | 1 → a | 2" rather than the object's bytes.
void PrintTo(const RowChange& change, std::ostream* out) {
    *out << '"' << ansiToUtf8(rowChangeText(change)) << '"';
}

namespace {

// One named case: the rows before, the rows after, and the exact changes expected, in their order.
struct DiffCase {
    const char* name;
    std::vector<Text> before;
    std::vector<Text> after;
    std::vector<RowChange> changes;
};

TEST(RowDiffTest, FindsTheChangesOfEachCase) {
    // A row shared by both sides of a case, so that only the rows below it differ.
    const Text header = "name | port | ETA | ETD";
    // Pairs never cross: in "pairs keep the order of both sides" a|1 and b|1 become b|2 and a|2,
    // so only a pairs up, b|2 comes before it as an addition and b|1 after it as a removal.
    const DiffCase cases[] = {
        {"no change", {header, "L | A | 1 | 2"}, {header, "L | A | 1 | 2"}, {}},
        {"both empty", {}, {}, {}},
        {"everything added", {}, {"a", "b"}, {{added, "", "a"}, {added, "", "b"}}},
        {"everything removed", {"a", "b"}, {}, {{removed, "a", ""}, {removed, "b", ""}}},
        {"a moved ETA is one changed row",
         {header, "L | NINGBO | 12-18 | 12-19", "L | BUSAN | 12-23 | 12-24"},
         {header, "L | NINGBO | 12-20 | 12-21", "L | BUSAN | 12-23 | 12-24"},
         {{changed, "L | NINGBO | 12-18 | 12-19", "L | NINGBO | 12-20 | 12-21"}}},
        {"a new first cell is a removal and an addition",
         {"NINGBO | 1", "BUSAN | 2"},
         {"SHANGHAI | 1", "BUSAN | 2"},
         {{removed, "NINGBO | 1", ""}, {added, "", "SHANGHAI | 1"}}},
        {"changes come in the order of the rows",
         {"h", "a | 1", "b | 2", "c | 3"},
         {"h", "a | 9", "c | 3", "d | 4"},
         {{changed, "a | 1", "a | 9"}, {removed, "b | 2", ""}, {added, "", "d | 4"}}},
        {"rows without cells change only as a whole",
         {"one", "two"},
         {"one", "three"},
         {{removed, "two", ""}, {added, "", "three"}}},
        {"a repeated row removed once", {"x", "x", "y"}, {"x", "y"}, {{removed, "x", ""}}},
        {"unpaired rows before a pair come first",
         {"p | 1", "q | 1"},
         {"r | 1", "q | 2"},
         {{removed, "p | 1", ""}, {added, "", "r | 1"}, {changed, "q | 1", "q | 2"}}},
        {"pairs keep the order of both sides",
         {"a | 1", "b | 1"},
         {"b | 2", "a | 2"},
         {{added, "", "b | 2"}, {changed, "a | 1", "a | 2"}, {removed, "b | 1", ""}}},
        {"an added cell changes the row",
         {"a | 1"},
         {"a | 1 | x"},
         {{changed, "a | 1", "a | 1 | x"}}},
    };
    for (const DiffCase& diffCase : cases) {
        SCOPED_TRACE(diffCase.name);
        // RowChange compares by kind, before and after; a failure prints through the PrintTo
        // above.
        EXPECT_EQ(diffRows(diffCase.before, diffCase.after), diffCase.changes);
    }
}

TEST(RowDiffTest, WritesEachChangeAsALine) {
    EXPECT_EQ(rowChangeText({removed, "a | 1", ""}), "- a | 1");
    EXPECT_EQ(rowChangeText({added, "", "b"}), "+ b");
    // U+2192 is A1 FA in code page 936.
    EXPECT_EQ(rowChangeText({changed, "a | 1", "a | 2"}), "~ a | 1 \xA1\xFA a | 2");
    // Builds the arrow with ansiText, so this line checks the same bytes as the one above without
    // spelling them out.
    EXPECT_EQ(rowChangeText({changed, "x", "y"}), "~ x " + ansiText("→") + " y");
}

TEST(RowDiffTest, DiffsTheRowsOfTwoBlocks) {
    const Text before = ansiText("<table><tr><td>L</td><td>宁波</td><td>12-18</td></tr></table>");
    const Text after = ansiText("<table><tr><td>L</td><td>宁波</td><td>12-20</td></tr></table>");
    // The three cells of each block are joined by " | ", and since the first cell "L" matches, the
    // third cell's change is one changed row.
    EXPECT_EQ(diffBlocks(before, after),
              (std::vector<RowChange>{
                  {changed, ansiText("L | 宁波 | 12-18"), ansiText("L | 宁波 | 12-20")}}));
}

// The longest common subsequence by the textbook table, to check the edit
// script's length against.
std::size_t commonLength(const std::vector<Text>& a, const std::vector<Text>& b) {
    // One more row and column than the inputs; those stay zero and form the base case of the
    // recurrence.
    std::vector<std::vector<std::size_t>> table(a.size() + 1,
                                                std::vector<std::size_t>(b.size() + 1));
    // `i-- > 0` runs i from a.size() - 1 down to 0 without an unsigned index going below zero.
    for (std::size_t i = a.size(); i-- > 0;) {
        for (std::size_t j = b.size(); j-- > 0;) {
            // For a = {x, y} and b = {y}: table[1][0] = 1 because y matches, and table[0][0] =
            // max(1, 0) = 1.
            table[i][j] =
                a[i] == b[j] ? table[i + 1][j + 1] + 1 : std::max(table[i + 1][j], table[i][j + 1]);
        }
    }
    return table[0][0];
}

// Matches each row of part at the earliest place after the previous match; that greedy choice
// finds a match whenever one exists, and an empty part is always a subsequence.
bool isSubsequence(const std::vector<Text>& part, const std::vector<Text>& whole) {
    auto next = whole.begin();
    for (const Text& row : part) {
        next = std::find(next, whole.end(), row);
        if (next == whole.end()) {
            return false;
        }
        ++next;
    }
    return true;
}

// The removed and added rows come from before and after in their order, a
// changed row keeps its first cell, and no shorter set of removals and
// additions exists.
TEST(RowDiffTest, RandomRowsGiveAShortestCorrectDiff) {
    // A fixed seed, so every run checks the same 300 pairs of lists.
    std::mt19937 random(12);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        const auto rows = [&random] {
            // Lists of 0 to 11 rows.
            std::vector<Text> list(random() % 12);
            for (Text& row : list) {
                // Only three first cells and two second cells, so rows repeat often and many share
                // a first cell and can pair up.
                row = std::string(1, static_cast<char>('a' + random() % 3)) + " | " +
                      std::to_string(random() % 2);
            }
            return list;
        };
        const std::vector<Text> before = rows();
        const std::vector<Text> after = rows();
        const std::vector<RowChange> changes = diffRows(before, after);
        std::size_t removals = 0;
        std::size_t additions = 0;
        std::vector<Text> removedRows;
        std::vector<Text> addedRows;
        for (const RowChange& change : changes) {
            // A changed row counts as both a removal and an addition, matching the
            // removal-plus-addition it stands for in the edit script.
            if (change.kind != added) {
                ++removals;
                removedRows.push_back(change.before);
            }
            if (change.kind != removed) {
                ++additions;
                addedRows.push_back(change.after);
            }
            if (change.kind == changed) {
                // Every first cell here is a single letter, so the first byte is the whole first
                // cell.
                EXPECT_EQ(change.before.substr(0, 1), change.after.substr(0, 1));
            }
        }
        const std::size_t common = commonLength(before, after);
        // A shortest edit script removes exactly the rows of before that are not in the longest
        // common subsequence, and adds exactly those of after.
        EXPECT_EQ(removals, before.size() - common);
        EXPECT_EQ(additions, after.size() - common);
        // The removed rows are a subsequence of before, the added ones of after.
        EXPECT_TRUE(isSubsequence(removedRows, before));
        EXPECT_TRUE(isSubsequence(addedRows, after));
    }
}

// Far beyond the search's bounds the answer is coarse but whole, and quick.
TEST(RowDiffTest, AHugeDifferenceIsAnsweredCoarsely) {
    std::vector<Text> before;
    std::vector<Text> after;
    for (int i = 0; i < 50000; ++i) {
        // The two sides never share a row: before ends in " | a" and after in " | b", although
        // both count "row 1" to "row 49999" in their first cells.
        before.push_back("row " + std::to_string(i) + " | a");
        after.push_back("row " + std::to_string(50000 - i) + " | b");
    }
    // Makes "row 49999 | a" the one row both sides share, at the end of after.
    after.push_back(before.back());
    const std::vector<RowChange> changes = diffRows(before, after);
    std::size_t removals = 0;
    std::size_t additions = 0;
    for (const RowChange& change : changes) {
        removals += change.kind != added ? 1 : 0;
        additions += change.kind != removed ? 1 : 0;
    }
    // The one shared row must be kept: 49999 removals and 50000 additions, whether each is written
    // as a change or as a plain removal or addition.
    EXPECT_EQ(removals, before.size() - 1);
    EXPECT_EQ(additions, after.size() - 1);
}

}  // namespace
}  // namespace navoket
