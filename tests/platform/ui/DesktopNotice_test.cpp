#include "platform/ui/DesktopNotice.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QMutex>
#include <QTest>
#include <QThread>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/BoxRecorder.h"
#include "tests/support/PeerProcess.h"
#include "text/CodePageText.h"

namespace navoket {
namespace {

using test::PeerProcess;

const QString noticeService = QStringLiteral("org.freedesktop.Notifications");
const QString noticePath = QStringLiteral("/org/freedesktop/Notifications");
const qint64 promptMs = 1000;

// One Notify call as the notification server received it.
struct HeardNotice {
    QString signature;
    QString appName;
    QString summary;
    QString body;
};

// The part of a notification server that matters here: it keeps every Notify
// call and answers with a fresh id, or, standing for a server that hangs,
// never answers. Calls reach it on a thread of its own, not the test's.
class NoticeRecorder : public QDBusVirtualObject {
public:
    explicit NoticeRecorder(bool answers) : m_answers(answers) {}

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() != noticeService || message.member() != QStringLiteral("Notify")) {
            return false;
        }
        const QList<QVariant> arguments = message.arguments();
        QMutexLocker lock(&m_mutex);
        m_heard.push_back(HeardNotice{message.signature(), arguments.value(0).toString(),
                                      arguments.value(3).toString(),
                                      arguments.value(4).toString()});
        if (m_answers && message.isReplyRequired()) {
            connection.send(
                message.createReply(QVariant::fromValue(static_cast<uint>(m_heard.size()))));
        }
        return true;
    }
    QString introspect(const QString&) const override { return {}; }

    std::vector<HeardNotice> heard() const {
        QMutexLocker lock(&m_mutex);
        return m_heard;
    }

private:
    const bool m_answers;
    mutable QMutex m_mutex;
    std::vector<HeardNotice> m_heard;
};

// A stand-in notification server on a connection of its own to the bus at
// address, owning the service name while it lives.
class NoticeServer {
public:
    NoticeServer(const QString& address, bool answers)
        : m_recorder(answers),
          m_connection(QDBusConnection::connectToBus(address, connectionName())) {
        m_thread.start();
        m_recorder.moveToThread(&m_thread);
        m_serving = m_connection.registerVirtualObject(noticePath, &m_recorder) &&
                    m_connection.registerService(noticeService);
    }
    // The name goes back before the connection closes, so that the next
    // server on the bus finds it free.
    ~NoticeServer() {
        m_connection.unregisterService(noticeService);
        QDBusConnection::disconnectFromBus(connectionName());
        m_thread.quit();
        m_thread.wait();
    }
    NoticeServer(const NoticeServer&) = delete;
    NoticeServer& operator=(const NoticeServer&) = delete;

    bool serving() const { return m_serving; }
    std::vector<HeardNotice> heard() const { return m_recorder.heard(); }

private:
    static QString connectionName() { return QStringLiteral("notice-server"); }

    QThread m_thread;
    NoticeRecorder m_recorder;
    QDBusConnection m_connection;
    bool m_serving = false;
};

// Qt's warnings and worse while it lives: a sender that fails should not
// talk about it.
class QtComplaints {
public:
    QtComplaints() {
        QMutexLocker lock(&mutex());
        complaints().clear();
        m_previous = qInstallMessageHandler(&QtComplaints::keep);
    }
    ~QtComplaints() { qInstallMessageHandler(m_previous); }
    QtComplaints(const QtComplaints&) = delete;
    QtComplaints& operator=(const QtComplaints&) = delete;

    static std::vector<std::string> heard() {
        QMutexLocker lock(&mutex());
        return complaints();
    }

private:
    static void keep(QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type != QtDebugMsg && type != QtInfoMsg) {
            QMutexLocker lock(&mutex());
            complaints().push_back(text.toStdString());
        }
    }
    static QMutex& mutex() {
        static QMutex guard;
        return guard;
    }
    static std::vector<std::string>& complaints() {
        static std::vector<std::string> kept;
        return kept;
    }
    QtMessageHandler m_previous = nullptr;
};

// One private session bus (dbus-daemon on a unix socket in its peer folder)
// for the whole suite, since Qt keeps the session connection for the life of
// the process; DBUS_SESSION_BUS_ADDRESS points at it.
class DesktopNoticeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "desktop_notice_tests";
        static char* argv[] = {name, nullptr};
        static QCoreApplication application(argc, argv);
        s_earlierAddress = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        s_bus = std::make_unique<PeerProcess>(PeerProcess::pythonScript("session_bus_peer.py"));
        qputenv("DBUS_SESSION_BUS_ADDRESS", s_bus->firstLine().c_str());
    }
    static void TearDownTestSuite() {
        s_bus.reset();
        qputenv("DBUS_SESSION_BUS_ADDRESS", s_earlierAddress);
    }
    void SetUp() override { ASSERT_TRUE(s_bus->ready()); }

    static QString busAddress() { return QString::fromStdString(s_bus->firstLine()); }

    // Shows the notice and gives how long the call took.
    static qint64 timedNotice(const char* summaryUtf8, const char* bodyUtf8) {
        QElapsedTimer showing;
        showing.start();
        showDesktopNotice(ansiText(summaryUtf8), ansiText(bodyUtf8));
        return showing.elapsed();
    }

    // The bus's id asked over connection. The answer comes after whatever
    // the bus answered earlier on that connection.
    static QString busId(const QDBusConnection& connection) {
        const QDBusMessage reply = connection.call(
            QDBusMessage::createMethodCall(
                QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")),
            QDBus::Block, 10000);
        return reply.arguments().value(0).toString();
    }
    // The id of the suite's bus, asked over a connection of the test's own.
    static QString privateBusId() {
        const QString name = QStringLiteral("probe");
        QString id = busId(QDBusConnection::connectToBus(busAddress(), name));
        QDBusConnection::disconnectFromBus(name);
        return id;
    }

    static inline std::unique_ptr<PeerProcess> s_bus;
    static inline QByteArray s_earlierAddress;
};

// The notices reach the service with the call's full signature and their
// texts as UTF-8; the caller waits neither for a server that answers nor for
// one that hangs.
TEST_F(DesktopNoticeTest, ReachesTheNotificationServiceAsUtf8WithoutWaiting) {
    struct Row {
        const char* summary;
        const char* body;
    };
    const Row rows[] = {
        {"Navoket 你所关注的海鸥号有最新变动", "最新的变动在 2026年12月9日18时5分7秒 被发现。"},
        {"Navoket watch", ""},
        {"", "巡查继续。"},
    };
    for (const bool answers : {true, false}) {
        SCOPED_TRACE(answers ? "server answers" : "server hangs");
        NoticeServer server(busAddress(), answers);
        ASSERT_TRUE(server.serving());
        for (const Row& row : rows) {
            EXPECT_LT(timedNotice(row.summary, row.body), promptMs) << row.summary;
        }
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return server.heard().size() >= std::size(rows); }, 10000));
        const std::vector<HeardNotice> heard = server.heard();
        ASSERT_EQ(heard.size(), std::size(rows));
        for (size_t index = 0; index < heard.size(); ++index) {
            SCOPED_TRACE(rows[index].summary);
            EXPECT_EQ(heard[index].signature.toStdString(), "susssasa{sv}i");
            EXPECT_EQ(heard[index].appName.toStdString(), "Navoket");
            EXPECT_EQ(heard[index].summary.toStdString(), rows[index].summary);
            EXPECT_EQ(heard[index].body.toStdString(), rows[index].body);
        }
    }
}

// With the bus there but no notification service on it, the notice returns
// at once, and neither a box nor a warning says anything about it.
TEST_F(DesktopNoticeTest, WithoutTheServiceOnTheBusNothingIsSaid) {
    test::BoxRecorder boxes;
    const QtComplaints complaints;
    EXPECT_LT(timedNotice("Navoket 你所关注的海鸥号有最新变动", "测试"), promptMs);
    // Any complaint about the unanswered notice would be in before this.
    const QString programBusId = busId(QDBusConnection::sessionBus());
    EXPECT_FALSE(programBusId.isEmpty());
    EXPECT_EQ(programBusId, privateBusId());
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_TRUE(QtComplaints::heard().empty()) << QtComplaints::heard().front();
}

}  // namespace
}  // namespace navoket
