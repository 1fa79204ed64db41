#pragma once

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QPointer>
#include <QString>

class QDBusPendingCallWatcher;

namespace velmora {

/// Keeps the machine from sleeping, and from going idle into sleep, while held,
/// through the login manager's inhibitor lock (org.freedesktop.login1): the
/// lock is a file descriptor the manager hands out, held for as long as it is
/// open. The request never blocks: its answer arrives later, and an answer
/// that comes after release() or after the inhibitor is gone is closed at once.
/// Without a bus, without the login manager, or when the manager refuses, the
/// inhibitor simply holds nothing; the category "velmora.desktop.sleep" tells why.
class SleepInhibitor : public QObject
{
    Q_OBJECT

public:
    /// On the system bus, where the login manager lives.
    explicit SleepInhibitor(QObject *parent = nullptr);
    explicit SleepInhibitor(const QDBusConnection &bus, QObject *parent = nullptr);
    /// Releases the lock.
    ~SleepInhibitor() override;

    /// Asks for the lock; `why` is the reason the desktop shows beside the
    /// program's name when someone tries to suspend, e.g. "Convirtiendo 12
    /// archivos". Does nothing while the lock is held or on its way: the first
    /// reason stays.
    void acquire(const QString &why);
    /// Lets the machine sleep again: closes the lock, or drops the request
    /// still on its way so that its answer is closed when it comes.
    void release();

    /// The lock is held now: the login manager answered and release() has not come since.
    bool isHeld() const { return m_lock.isValid(); }
    /// A request is on its way and still wanted.
    bool isPending() const { return !m_pending.isNull(); }

private:
    void takeAnswer(QDBusPendingCallWatcher *watcher);

    QDBusConnection m_bus;
    QPointer<QDBusPendingCallWatcher> m_pending;
    QDBusUnixFileDescriptor m_lock;
};

} // namespace velmora
