#include "platform/ui/DesktopNotice.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QVariantMap>

#include <utility>

#include "platform/ui/UiText.h"

namespace navoket {
namespace {

DesktopNoticeSink& sink() {
    static DesktopNoticeSink taker;
    return taker;
}

// Only a bus that is already there: without an address libdbus would try to
// launch a bus of its own, which is no business of a notification.
bool sessionBusKnown() {
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        return true;
    }
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(QDir(runtime).filePath(QStringLiteral("bus")));
}

}  // namespace

void showDesktopNotice(const Text& summary, const Text& body) {
    if (sink()) {
        sink()(summary, body);
        return;
    }
    if (!sessionBusKnown()) {
        return;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return;
    }
    // Notify(app_name, replaces_id, app_icon, summary, body, actions, hints,
    // expire_timeout) of the freedesktop notification protocol. Sent
    // without waiting: an error answer (no such service) is dropped.
    QDBusMessage notify = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    notify << QStringLiteral("Navoket") << 0U << QStringLiteral("navoket") << toQString(summary)
           << toQString(body) << QStringList() << QVariantMap() << -1;
    bus.send(notify);
}

ScopedDesktopNoticeSink::ScopedDesktopNoticeSink(DesktopNoticeSink taker)
    : m_previous(std::exchange(sink(), std::move(taker))) {}

ScopedDesktopNoticeSink::~ScopedDesktopNoticeSink() {
    sink() = std::move(m_previous);
}

}  // namespace navoket
