#pragma once

#include <QObject>
#include <QString>

/// The child control of parent with the object name the window gives it; a
/// missing one ends the test at once rather than crashing later on null.
template<typename T>
T *child(const QObject &parent, const char *name)
{
    T *found = parent.findChild<T *>(QString::fromLatin1(name));
    if (!found)
        qFatal("no child %s", name);
    return found;
}
