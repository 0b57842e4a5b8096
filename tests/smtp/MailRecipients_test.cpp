/*
 * Tests splitRecipients, which turns a list separated by ';' or ',' into trimmed addresses, and
 * how the sender handles several recipients against two kinds of server. Against the account
 * server, one mail goes out with one RCPT TO per address and a To header that lists all of them
 * and folds when it is long. Against the scripted peer, each refusal row checks the failure, the
 * number of mails that arrive, and, from the peer's logged lines, whether MAIL FROM was sent and
 * how many RCPT TO. Lists that fail for having no address or a bad one must send neither.
 */
#include "smtp/MailRecipients.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "smtp/MailSender.h"
#include "tests/support/MailAccount.h"
#include "tests/support/SmtpPeers.h"

namespace navoket {
namespace {

using test::PeerProcess;

using test::account;
using test::password;

TEST(SplitRecipientsTest, SeparatesTrimsAndSkipsEmptyPieces) {
    const std::vector<std::pair<Text, std::vector<Text>>> rows = {
        {"a@x.test", {"a@x.test"}},
        {"a@x.test;b@x.test", {"a@x.test", "b@x.test"}},
        {" a@x.test ; b@x.test ,\tc@x.test\t", {"a@x.test", "b@x.test", "c@x.test"}},
        {"a@x.test;;,b@x.test;", {"a@x.test", "b@x.test"}},
        {";;", {}},
        {" , ; ", {}},
        {"", {}},
        // Line breaks are no blanks: they stay, for the sender to refuse.
        {"a@x.test\r\n;b@x.test", {"a@x.test\r\n", "b@x.test"}},
        // Code page 936 never uses ";" or "," as the second byte of a character.
        {"\xba\xa3@x.test,b@x.test", {"\xba\xa3@x.test", "b@x.test"}},
    };
    for (const auto& [list, addresses] : rows) {
        SCOPED_TRACE(list);
        EXPECT_EQ(splitRecipients(list), addresses);
    }
}

class SeveralRecipientsTest : public ::testing::Test {
protected:
    // Connecting to an empty host drops any connection the test left.
    void TearDown() override { connectMailServer("", 25, "", "", 300); }
};

// One mail, one RCPT TO per address, all of them in To.
TEST_F(SeveralRecipientsTest, OneMailGoesToEveryAddress) {
    PeerProcess server(test::accountServer());
    ASSERT_TRUE(server.ready());
    ASSERT_TRUE(connectMailServer("127.0.0.1", server.port(), account, password));
    // The spaces around the separators are trimmed before the addresses go into RCPT TO and the To
    // header.
    EXPECT_EQ(sendMail("s", "b", " a@x.test; b@x.test ,c@x.test", account), "");
    const nlohmann::json mails = test::serverMessages(server);
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0]["rcpt_tos"], nlohmann::json::array({"a@x.test", "b@x.test", "c@x.test"}));
    EXPECT_EQ(mails[0]["headers"]["To"], "a@x.test, b@x.test, c@x.test");
}

// A long list folds between addresses and reads back whole.
TEST_F(SeveralRecipientsTest, ALongListFoldsItsToHeader) {
    PeerProcess server(test::accountServer());
    ASSERT_TRUE(server.ready());
    ASSERT_TRUE(connectMailServer("127.0.0.1", server.port(), account, password));
    Text list;
    std::vector<std::string> addresses;
    // Twelve addresses of 21 or 22 characters, with their separators, make a To header of over 280
    // characters, so it must fold.
    for (int i = 0; i < 12; ++i) {
        addresses.push_back("watcher" + std::to_string(i) + "@example.test");
        list += addresses.back() + ";";
    }
    EXPECT_EQ(sendMail("s", "b", list, account), "");
    const nlohmann::json mails = test::serverMessages(server);
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0]["rcpt_tos"], addresses);
    EXPECT_LE(mails[0]["max_line"].get<int>(), 78);
    std::string to = mails[0]["headers"]["To"];
    // Folding leaves a space where the line broke, so an address broken in the middle would not be
    // found here.
    to.erase(std::remove_if(to.begin(), to.end(), [](char c) { return c == '\r' || c == '\n'; }),
             to.end());
    for (const std::string& address : addresses) {
        EXPECT_NE(to.find(address), std::string::npos) << address;
    }
}

struct RefusalCase {
    const char* name;
    std::vector<std::string> peerOptions;
    Text recipients;
    MailFailure failure;
    std::size_t mails;
};

class RecipientRefusalTest : public SeveralRecipientsTest,
                             public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RecipientRefusalTest, ARefusedAddressDoesNotStopTheOthers) {
    const RefusalCase& row = GetParam();
    PeerProcess peer(PeerProcess::pythonScript("smtp_peer.py", row.peerOptions));
    ASSERT_TRUE(peer.ready());
    ASSERT_TRUE(connectMailServer("127.0.0.1", peer.port(), account, password));
    EXPECT_EQ(deliverMail("s", "b", row.recipients, account).failure, row.failure);
    EXPECT_EQ(test::peerMessages(peer).size(), row.mails);
    const std::vector<std::string> lines = test::peerLines(peer);
    std::size_t rcpts = 0;
    bool mailFrom = false;
    for (const std::string& line : lines) {
        // Only the peer's log lines that start with "1:" are counted.
        rcpts += line.rfind("1:RCPT TO:<", 0) == 0 ? 1 : 0;
        mailFrom = mailFrom || line.rfind("1:MAIL FROM:", 0) == 0;
    }
    const std::size_t addresses = splitRecipients(row.recipients).size();
    // noRecipient and badAddress are found before anything is sent to the server, so neither MAIL
    // FROM nor any RCPT TO may appear.
    const bool refusedAtHome =
        row.failure == MailFailure::noRecipient || row.failure == MailFailure::badAddress;
    EXPECT_EQ(rcpts, refusedAtHome ? 0 : addresses);
    EXPECT_EQ(mailFrom, !refusedAtHome);
    // When every RCPT is refused, RSET must be the last command the peer logs.
    if (row.failure == MailFailure::recipientsRefused) {
        EXPECT_EQ(lines.back(), "1:RSET");
    }
}

// oneOfThreeRefused and firstRefused must still deliver one mail. The two rows with line breaks
// must be refused as a whole, since a break would carry another command to the server, and the
// address of over 300 characters is refused in the same way.
INSTANTIATE_TEST_SUITE_P(
    Lists, RecipientRefusalTest,
    ::testing::Values(
        RefusalCase{"oneOfThreeRefused",
                    {"--refuse-rcpt", "b@x.test"},
                    "a@x.test;b@x.test;c@x.test",
                    MailFailure::none,
                    1},
        RefusalCase{"firstRefused",
                    {"--refuse-rcpt", "a@x.test"},
                    "a@x.test,b@x.test",
                    MailFailure::none,
                    1},
        RefusalCase{"allRefused",
                    {"--rcpt", "refuse"},
                    "a@x.test;b@x.test",
                    MailFailure::recipientsRefused,
                    0},
        RefusalCase{"onlySeparators", {}, ";;", MailFailure::noRecipient, 0},
        RefusalCase{"lineBreakInOne",
                    {},
                    "a@x.test;b@x.test\r\nRCPT TO:<evil@x.test>",
                    MailFailure::badAddress,
                    0},
        RefusalCase{"lineFeedInOne", {}, "a@x.test\nDATA,b@x.test", MailFailure::badAddress, 0},
        RefusalCase{"overlongAddress",
                    {},
                    "a@x.test;" + std::string(300, 'x') + "@x.test",
                    MailFailure::badAddress,
                    0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace navoket
