// mergeCookies over any two cookie texts: new pairs first, then the old pairs
// that the new set does not name; no pair marked deleted, no exact repeat,
// nothing that was in neither set.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string_view>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/Pieces.h"
#include "text/Trim.h"
#include "web/Cookies.h"

namespace {

using namespace navoket;
using navoket::fuzz::FuzzInput;

// The pairs between "; " separators; an empty piece at the end is none.
std::vector<Text> pairs(const Text& text) {
    return fuzz::piecesBetween(text, "; ");
}

bool deleted(std::string_view pair) {
    return pair.size() >= 8 && pair.substr(pair.size() - 8) == "=deleted";
}

// A trimmed set; a trailing ";" gets its space.
Text trimmedSet(const Text& set) {
    Text trimmed = trimText(set);
    if (!trimmed.empty() && trimmed.back() == ';') {
        trimmed += ' ';
    }
    return trimmed;
}

bool contains(const std::vector<Text>& list, const Text& pair) {
    return std::find(list.begin(), list.end(), pair) != list.end();
}

void checkMerged(const std::vector<Text>& oldPairs, const std::vector<Text>& newPairs,
                 const std::vector<Text>& merged) {
    std::set<Text> newNames;
    for (const Text& pair : newPairs) {
        newNames.insert(cookieName(pair));
    }
    FUZZ_CHECK(std::set<Text>(merged.begin(), merged.end()).size() == merged.size());
    bool oldSeen = false;
    for (const Text& pair : merged) {
        FUZZ_CHECK(!deleted(pair));
        const bool fromNew = contains(newPairs, pair);
        FUZZ_CHECK(fromNew || contains(oldPairs, pair));
        FUZZ_CHECK(fromNew || newNames.count(cookieName(pair)) == 0);
        FUZZ_CHECK(!(fromNew && oldSeen));
        oldSeen = oldSeen || !fromNew;
    }
    for (const Text& pair : newPairs) {
        FUZZ_CHECK(pair.empty() || deleted(pair) || contains(merged, pair));
    }
    // Of the old pairs of one name the first stays, unless the new set names it.
    std::set<Text> oldNames;
    for (const Text& pair : oldPairs) {
        const Text name = cookieName(pair);
        if (oldNames.insert(name).second && newNames.count(name) == 0 && !pair.empty() &&
            !deleted(pair)) {
            FUZZ_CHECK(contains(merged, pair));
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    Text oldSet = input.text();
    Text newSet = input.text();
    const Text oldGiven = oldSet;
    const Text newGiven = newSet;

    const Text merged = mergeCookies(oldSet, newSet);
    FUZZ_CHECK(oldSet == merged);
    FUZZ_CHECK(newSet == trimmedSet(newGiven));
    checkMerged(pairs(trimmedSet(oldGiven)), pairs(newSet), pairs(merged));
    return 0;
}
