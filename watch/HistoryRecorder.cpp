#include "watch/HistoryRecorder.h"

#include <filesystem>
#include <memory>
#include <mutex>

#include "history/HistoryStore.h"
#include "platform/MessageBox.h"
#include "settings/Settings.h"
#include "watch/HistoryDamageText.h"
#include "watch/HistoryLocation.h"

namespace navoket {
namespace {

// The process's one store: opening costs more than recording, so it stays
// open while the settings folder stays the same.
struct Recorder {
    std::mutex mutex;
    std::filesystem::path file;
    std::unique_ptr<HistoryStore> store;
    bool damageTold = false;
};

Recorder& recorder() {
    static Recorder instance;
    return instance;
}

// The store of the current settings folder, opened when it is not (a folder
// that did not exist yet may exist now). A damage found is handed out to be
// told once the lock is released. Called under the lock.
HistoryStore* openStore(Recorder& state, std::optional<std::filesystem::path>& damagedMovedTo) {
    const std::filesystem::path file = historyFilePath();
    if (!state.store || state.file != file) {
        state.store = std::make_unique<HistoryStore>(file);
        state.file = file;
    }
    if (!state.store->isOpen()) {
        damagedMovedTo = state.store->open().damagedMovedTo;
    }
    return state.store->isOpen() ? state.store.get() : nullptr;
}

// Told once per process; the box goes out after the store is released, so
// that a slow reader of it holds no other recording up.
void tellDamage(Recorder& state, const std::optional<std::filesystem::path>& movedTo) {
    if (!movedTo) {
        return;
    }
    {
        const std::lock_guard lock(state.mutex);
        if (state.damageTold) {
            return;
        }
        state.damageTold = true;
    }
    showMessageBox(historyDamageText(*movedTo), "Navoket",
                   messageBoxOk | messageBoxIconInformation);
}

}  // namespace

void recordHistoryEvent(const NewHistoryEvent& event) {
    Recorder& state = recorder();
    std::optional<std::filesystem::path> damagedMovedTo;
    {
        const std::lock_guard lock(state.mutex);
        if (HistoryStore* store = openStore(state, damagedMovedTo)) {
            // Read now: a refresh that has just stored its digest keeps its block.
            const HistoryResult recorded = store->record(event, readSetting(SettingKey::baseline));
            if (recorded.damagedMovedTo) {
                damagedMovedTo = recorded.damagedMovedTo;
            }
        }
    }
    tellDamage(state, damagedMovedTo);
}

std::optional<Text> historyBlock(const Text& digest) {
    Recorder& state = recorder();
    std::optional<std::filesystem::path> damagedMovedTo;
    std::optional<Text> block;
    {
        const std::lock_guard lock(state.mutex);
        if (HistoryStore* store = openStore(state, damagedMovedTo)) {
            block = store->block(digest);
        }
    }
    tellDamage(state, damagedMovedTo);
    return block;
}

std::vector<HistoryEvent> recentHistoryEvents(const Text& vessel, std::int64_t limit) {
    Recorder& state = recorder();
    std::optional<std::filesystem::path> damagedMovedTo;
    std::vector<HistoryEvent> events;
    {
        const std::lock_guard lock(state.mutex);
        if (HistoryStore* store = openStore(state, damagedMovedTo)) {
            events = store->events(vessel, limit).events;
        }
    }
    tellDamage(state, damagedMovedTo);
    return events;
}

void closeHistoryRecorder() {
    Recorder& state = recorder();
    const std::lock_guard lock(state.mutex);
    state.store.reset();
    state.damageTold = false;
}

}  // namespace navoket
