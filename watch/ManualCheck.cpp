#include "watch/ManualCheck.h"

#include "history/HistoryEvent.h"
#include "platform/MessageBox.h"
#include "rows/ChangeDetails.h"
#include "settings/Settings.h"
#include "text/CodePageText.h"
#include "watch/FetchHistoryEvent.h"
#include "watch/HistoryRecorder.h"

namespace navoket {
namespace {

void tell(const Text& text, unsigned icon, const Text& details = {}) {
    showMessageBox(text, "Navoket", messageBoxOk | icon, details);
}

HistoryOutcome historyOutcome(CheckOutcome outcome) {
    switch (outcome) {
        case CheckOutcome::changed:
            return HistoryOutcome::changed;
        case CheckOutcome::same:
            return HistoryOutcome::same;
        case CheckOutcome::failed:
            break;
    }
    return HistoryOutcome::failed;
}

HistoryOutcome historyOutcome(RefreshOutcome outcome) {
    switch (outcome) {
        case RefreshOutcome::stored:
            return HistoryOutcome::stored;
        case RefreshOutcome::refusedErrorPage:
            return HistoryOutcome::refused;
        case RefreshOutcome::failed:
            break;
    }
    return HistoryOutcome::failed;
}

}  // namespace

CheckVerdict judgeCheck(const VesselFetch& fetch) {
    // Without a block there is nothing to compare: a network failure or a page
    // without the schedule must not pass for a change (nor for sameness).
    if (!fetch.hasBlock) {
        return {CheckOutcome::failed, {}};
    }
    const Text baseline = readSetting(SettingKey::baseline);
    if (fetch.digest == baseline) {
        return {CheckOutcome::same, {}};
    }
    return {CheckOutcome::changed, checkChangeDetails(historyBlock(baseline), fetch.block)};
}

void tellCheckVerdict(const VesselFetch& fetch, const CheckVerdict& verdict) {
    switch (verdict.outcome) {
        case CheckOutcome::failed:
            tell(ansiText("这次请求失败：") + fetch.failure +
                     ansiText("。无法判断数据是否有变动，请稍后再试。"),
                 messageBoxIconInformation);
            return;
        case CheckOutcome::changed:
            tell(ansiText("这次请求发现数据有变动。请手动打开浏览器检查。"),
                 messageBoxIconExclamation, verdict.details);
            return;
        case CheckOutcome::same:
            tell(ansiText("这次请求发现结果相同。"), messageBoxIconInformation);
            return;
    }
}

void recordCheck(const Text& vesselName, const VesselFetch& fetch, CheckOutcome outcome) {
    recordHistoryEvent(
        fetchHistoryEvent(vesselName, HistoryKind::check, historyOutcome(outcome), fetch));
}

// The verdict is told before the record is written: the user does not wait
// for the history.
CheckOutcome checkVessel(const Text& pageUrl, const Text& vesselName) {
    const VesselFetch fetch = fetchVesselDigest(pageUrl, vesselName);
    const CheckVerdict verdict = judgeCheck(fetch);
    tellCheckVerdict(fetch, verdict);
    recordCheck(vesselName, fetch, verdict.outcome);
    return verdict.outcome;
}

RefreshResult storeBaseline(const VesselFetch& fetch) {
    // The baseline is only ever replaced by the digest of a real block.
    if (!fetch.hasBlock) {
        return {RefreshOutcome::failed, fetch.failure};
    }
    // An error page's digest would make the next check report a change that
    // is none, so it never becomes the baseline.
    if (fetch.fromErrorPage()) {
        return {RefreshOutcome::refusedErrorPage, errorPageReason(fetch.status)};
    }
    if (!writeSetting(SettingKey::baseline, fetch.digest)) {
        return {RefreshOutcome::failed, ansiText("配置文件无法写入")};
    }
    return {RefreshOutcome::stored, {}};
}

void tellRefreshResult(const RefreshResult& result) {
    if (result.outcome != RefreshOutcome::stored) {
        tell(ansiText("无法刷新缓存：") + result.reason + ansiText("。原有缓存保持不变。"),
             messageBoxIconInformation);
    }
}

void recordRefresh(const Text& vesselName, const VesselFetch& fetch, const RefreshResult& result) {
    recordHistoryEvent(fetchHistoryEvent(vesselName, HistoryKind::refresh,
                                         historyOutcome(result.outcome), fetch, result.reason));
}

RefreshOutcome refreshBaseline(const Text& pageUrl) {
    const Text vesselName = readSetting(SettingKey::vesselName);
    const VesselFetch fetch = fetchVesselDigest(pageUrl, vesselName);
    const RefreshResult result = storeBaseline(fetch);
    tellRefreshResult(result);
    recordRefresh(vesselName, fetch, result);
    return result.outcome;
}

}  // namespace navoket
