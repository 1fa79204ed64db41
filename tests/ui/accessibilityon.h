#pragma once

#include <QAccessible>
#include <QTest>

/// True once Qt's accessibility bridge is on the accessibility bus, which
/// with-accessibility-bus.sh starts: only then does Qt deliver accessibility
/// events, to a screen reader or to a test's update handler. Waits for the
/// bridge's asynchronous connection; a run outside that script gives false.
inline bool AccessibilityOn()
{
    return QTest::qWaitFor([] { return QAccessible::isActive(); }, 30000);
}
