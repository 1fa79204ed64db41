#include "sleepinhibitor.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLoggingCategory>

namespace velmora {

namespace {

Q_LOGGING_CATEGORY(lcSleep, "velmora.desktop.sleep")

// Suspending by hand and the desktop's own suspend after a while without input
// both wait; "block" rather than "delay", since a conversion may last hours.
constexpr auto InhibitWhat = "sleep:idle";
constexpr auto InhibitWho = "Velmora";
constexpr auto InhibitMode = "block";

} // namespace

SleepInhibitor::SleepInhibitor(QObject *parent)
    : SleepInhibitor(QDBusConnection::systemBus(), parent)
{
}

SleepInhibitor::SleepInhibitor(const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
    , m_bus(bus)
{
}

SleepInhibitor::~SleepInhibitor()
{
    release();
}

void SleepInhibitor::acquire(const QString &why)
{
    if (isHeld() || isPending())
        return;
    if (!m_bus.isConnected()) {
        qCDebug(lcSleep) << "no bus to ask the login manager on; the machine may sleep";
        return;
    }

    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
    call << QString::fromLatin1(InhibitWhat) << QString::fromLatin1(InhibitWho) << why
         << QString::fromLatin1(InhibitMode);

    // The answer's copy of the descriptor lives as long as the watcher, so the
    // watcher goes as soon as the answer is taken or dropped. An answer that
    // comes after this object and its watcher are gone is dropped by Qt D-Bus.
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, watcher, &QObject::deleteLater);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, watcher] { takeAnswer(watcher); });
    m_pending = watcher;
}

void SleepInhibitor::release()
{
    m_pending.clear();
    m_lock = QDBusUnixFileDescriptor();
}

void SleepInhibitor::takeAnswer(QDBusPendingCallWatcher *watcher)
{
    // Released, or released and asked again, since this request went out: its
    // descriptor closes with the watcher.
    if (watcher != m_pending)
        return;
    m_pending.clear();

    const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *watcher;
    if (reply.isError()) {
        qCDebug(lcSleep) << "the login manager holds no lock for us:" << reply.error().name()
                         << reply.error().message();
        return;
    }
    if (!reply.value().isValid()) {
        qCDebug(lcSleep) << "the login manager answered without a lock";
        return;
    }
    m_lock = reply.value();
}

} // namespace velmora
