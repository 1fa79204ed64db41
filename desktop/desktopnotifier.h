#pragma once

#include <QDBusConnection>
#include <QString>

namespace velmora {

/// Shows a desktop notification through the notification server
/// (org.freedesktop.Notifications) as the program's own: its name, its icon and
/// its menu entry, so that the desktop groups it with the program's window.
/// Sending never blocks, and where the bus or the server is missing nothing is
/// shown and nothing fails; the category "velmora.desktop.notify" tells why.
class DesktopNotifier
{
public:
    /// On the session bus, where the notification server lives.
    DesktopNotifier();
    explicit DesktopNotifier(const QDBusConnection &bus);

    /// Sends one notification that goes away by itself after a few seconds.
    /// Both texts are plain: the body is escaped for servers that read markup
    /// in it, so a file name with "&" or "<" shows as it is. The notification
    /// is still sent if this notifier is destroyed right after.
    void notify(const QString &summary, const QString &body) const;

private:
    QDBusConnection m_bus;
};

} // namespace velmora
