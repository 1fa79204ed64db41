/*
 * Shows a notification through two D-Bus calls that never wait: notify() asks the server for its
 * capabilities, and the handler of that answer prepares the body and sends the Notify call. The
 * handlers carry their own copies of the bus connection and the texts, so they need nothing from
 * the notifier that started them. A failure at either step ends in a debug line and is not
 * reported to the caller.
 */
#include "desktopnotifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLoggingCategory>
#include <QStringList>
#include <QVariantMap>

#include <utility>

namespace velmora {

namespace {

Q_LOGGING_CATEGORY(lcNotify, "velmora.desktop.notify")

// The Icon= and the file name of packaging/org.velmora.Velmora.desktop.
constexpr auto IconName = "velmora";
constexpr auto DesktopEntry = "org.velmora.Velmora";
constexpr int ExpireMs = 6000;

QDBusMessage notificationsCall(const QString &method)
{
    return QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), method);
}

// Calls the server and hands the answer to `answered`, which runs whatever
// became of the object that made the call.
template<typename Answered>
void callThen(QDBusConnection bus, const QDBusMessage &call, Answered answered)
{
    // The watcher has no parent, so only the deleteLater() in the handler frees it. The answer is
    // delivered through the event loop, which must therefore be running.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [watcher, answered = std::move(answered)] {
                         answered(*watcher);
                         // Deleted later rather than at once, since the watcher is still emitting
                         // the signal that runs this lambda.
                         watcher->deleteLater();
                     });
}

void sendNotification(QDBusConnection bus, const QString &summary, const QString &body)
{
    QDBusMessage call = notificationsCall(QStringLiteral("Notify"));
    const QVariantMap hints{{QStringLiteral("desktop-entry"), QString::fromLatin1(DesktopEntry)}};
    // Order and types must match the Notify signature: uint(0) replaces no earlier notification,
    // the empty list offers no actions, and ExpireMs goes out as a signed 32-bit integer.
    call << QStringLiteral("Velmora") << uint(0) << QString::fromLatin1(IconName) << summary << body
         << QStringList() << hints << ExpireMs;
    callThen(bus, call, [](const QDBusPendingCall &answer) {
        if (answer.isError())
            qCDebug(lcNotify) << "the notification was not shown:" << answer.error().name()
                              << answer.error().message();
    });
}

} // namespace

DesktopNotifier::DesktopNotifier()
    : DesktopNotifier(QDBusConnection::sessionBus())
{
}

DesktopNotifier::DesktopNotifier(const QDBusConnection &bus)
    : m_bus(bus)
{
}

void DesktopNotifier::notify(const QString &summary, const QString &body) const
{
    if (!m_bus.isConnected()) {
        qCDebug(lcNotify) << "no session bus; the notification is not shown";
        return;
    }
    // Whether the server reads markup in the body decides how the body is
    // written, so the server is asked first.
    const QDBusConnection bus = m_bus;
    callThen(bus, notificationsCall(QStringLiteral("GetCapabilities")),
             [bus, summary, body](const QDBusPendingCall &answer) {
                 const QDBusPendingReply<QStringList> capabilities = answer;
                 if (capabilities.isError()) {
                     qCDebug(lcNotify) << "no notification server:" << capabilities.error().name()
                                       << capabilities.error().message();
                     return;
                 }
                 const bool markup = capabilities.value().contains(QLatin1String("body-markup"));
                 // With markup, "a<b" is sent as "a&lt;b"; without it, escaping would show those
                 // entities literally.
                 sendNotification(bus, summary, markup ? body.toHtmlEscaped() : body);
             });
}

} // namespace velmora
