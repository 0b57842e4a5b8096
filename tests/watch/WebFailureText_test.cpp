/*
 * Checks that each web request failure kind turns into the Chinese words the user is shown,
 * converted with ansiText, and that a failed schedule fetch puts those words in full-width
 * brackets after a sentence naming the site.
 */
#include "watch/WebFailureText.h"

#include <gtest/gtest.h>

#include "tests/support/WatchFixture.h"
#include "text/CodePageText.h"
#include "watch/VesselDigest.h"

namespace navoket {
namespace {

// The words the check and the patrol show for each way a request fails.
TEST(WebFailureText, NamesEachFailureInTheUsersWords) {
    const struct {
        WebErrorKind kind;
        const char* words;  // UTF-8; shown in code page 936
    } rows[] = {
        {WebErrorKind::badAddress, "端口号超出范围"},
        {WebErrorKind::nameLookup, "无法解析主机名"},
        {WebErrorKind::proxyLookup, "无法解析代理服务器名"},
        {WebErrorKind::connect, "连接被拒绝或主机不可达"},
        {WebErrorKind::connectTimeout, "连接超时"},
        {WebErrorKind::proxy, "代理服务器拒绝了连接"},
        {WebErrorKind::tls, "TLS 握手失败"},
        {WebErrorKind::sendFailed, "请求无法发出"},
        {WebErrorKind::silence, "接收超时：服务器不再发送数据"},
        {WebErrorKind::totalTimeout, "请求超过总时限：服务器回复过慢"},
        {WebErrorKind::noReply, "连接已关闭，没有收到回复"},
        {WebErrorKind::brokenReply, "回复被中途截断"},
        {WebErrorKind::badReply, "回复不是有效的 HTTP 回复"},
        {WebErrorKind::headTooLarge, "回复头过大"},
        {WebErrorKind::tooLarge, "回复内容超过大小上限"},
        {WebErrorKind::tooManyRedirects, "重定向次数过多"},
        {WebErrorKind::cancelled, "请求已取消"},
        {WebErrorKind::internal, "传输失败：Out of memory"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(webErrorKindName(row.kind));
        // Every row passes the same detail text, but only the internal kind's words are expected
        // to carry it; the other kinds show fixed words.
        EXPECT_EQ(webFailureText({row.kind, "Out of memory"}), ansiText(row.words));
    }
}

class VesselFailureWordsTest : public test::WatchFixture {};

// The fetch names the site and then, in brackets, what failed.
TEST_F(VesselFailureWordsTest, AFailedFetchSaysWhatFailed) {
    // Nothing is expected to accept on port 1 of the loopback address, so the fetch fails with the
    // connect kind's words from the table above.
    pointScheduleAt("127.0.0.1:1");
    EXPECT_EQ(fetchVesselDigest(schedulePage(), "ORIENT LARK").failure,
              ansiText("无法连接船期网站（连接被拒绝或主机不可达）"));
}

}  // namespace
}  // namespace navoket
