/*
 * Checks md5Hex, which turns a byte string into its 32-character lowercase hex MD5 digest, against
 * known digests for text inputs from empty up to 80 bytes and for binary inputs.
 */
#include <gtest/gtest.h>

#include "platform/Md5.h"

namespace navoket {
namespace {

TEST(Md5Hex, Rfc1321TestSuiteAndBinaryInput) {
    const struct {
        // Bytes rather than a C string, so that the input of one zero byte keeps its length of 1
        // instead of becoming empty.
        Bytes input;
        Text digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"1234567890123456789012345678901234567890"
         "1234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        // Zero bytes count; "\0" and "\xD6\xD0" (中 in code page 936).
        {Bytes(1, '\0'), "93b885adfe0da089cdf634904fd59f71"},
        {"\xD6\xD0", "5301da37e5ffca1823a5cef67488d4bf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(md5Hex(c.input), c.digest);
    }
}

}  // namespace
}  // namespace navoket
