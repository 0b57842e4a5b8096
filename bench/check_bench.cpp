// One manual check against the local schedule-site stand-in (request, cut,
// convert, digest, compare, verdict) beside a bare libcurl POST of the same
// page, so that the cost of everything around the transfer shows as a ratio.
// The check's history record follows the verdict on the work thread;
// history_bench measures it.

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <memory>
#include <string>

#include "bench/BenchSupport.h"
#include "platform/MessageBox.h"
#include "settings/ProgramTexts.h"

namespace navoket {
namespace {

struct CurlCleanup {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct SlistFree {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

size_t collect(char* data, size_t size, size_t count, void* sink) {
    static_cast<std::string*>(sink)->append(data, size * count);
    return size * count;
}

bench::ScheduleSiteProcess& site() {
    static bench::ScheduleSiteProcess process;
    return process;
}

// One drive for the whole run, its baseline the stand-in's digest.
bool prepared() {
    static bench::BenchDrive drive;
    static const bool ready = drive.ready() && bench::refreshFromStandIn(site());
    return ready;
}

// The check up to its verdict: what the user waits for.
void manualCheck(benchmark::State& state) {
    setMessageBoxPresenter([](const Text&, const Text&, unsigned) {});
    if (!prepared()) {
        state.SkipWithError("the stand-in gave no block");
        setMessageBoxPresenter({});
        return;
    }
    for (auto _ : state) {
        if (!bench::checkUntilVerdict()) {
            state.SkipWithError("the check did not find the stored baseline");
            break;
        }
    }
    setMessageBoxPresenter({});
}
BENCHMARK(manualCheck)->Unit(benchmark::kMicrosecond);

// The same POST through libcurl alone, on the program's connection settings:
// HTTP/1.1, no proxy, one handle (so one connection) per request, as each
// request of the program opens and closes its own session.
void bareCurlPost(benchmark::State& state) {
    prepared();
    const std::string url = programTexts().dataPageUrl;
    const std::string body = "vessel=ORIENT LARK";
    for (auto _ : state) {
        std::unique_ptr<CURL, CurlCleanup> curl(curl_easy_init());
        std::unique_ptr<curl_slist, SlistFree> headers(
            curl_slist_append(nullptr, "Content-Type: application/x-www-form-urlencoded"));
        std::string page;
        curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl.get(), CURLOPT_NOPROXY, "*");
        curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers.get());
        curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, body.c_str());
        curl_easy_setopt(curl.get(), CURLOPT_HTTP_VERSION,
                         static_cast<long>(CURL_HTTP_VERSION_1_1));
        curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &collect);
        curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &page);
        if (curl_easy_perform(curl.get()) != CURLE_OK || page.empty()) {
            state.SkipWithError("the bare POST failed");
            break;
        }
        benchmark::DoNotOptimize(page);
    }
}
BENCHMARK(bareCurlPost)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace navoket

BENCHMARK_MAIN();
