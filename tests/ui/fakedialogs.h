#pragma once

#include "dialogs.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

/// Answers the window's dialogs from queued replies and records each call.
class FakeDialogs final : public Dialogs
{
public:
    struct Call
    {
        QString kind; ///< "open", "folder" or "warn"
        QString title;
        QStringList filters;
        QString startFolder;
        QString prompt;
    };

    QList<PickedFile> files;
    QStringList folders;
    QList<Call> calls;
    /// Runs while a warning box would be open.
    std::function<void()> duringWarn;

    PickedFile OpenFile(QWidget *, const QString &title, const QStringList &filters) override
    {
        calls.append({QStringLiteral("open"), title, filters, {}, {}});
        return files.isEmpty() ? PickedFile{} : files.takeFirst();
    }

    QString BrowseForFolder(QWidget *, const QString &title, const QString &startFolder) override
    {
        calls.append({QStringLiteral("folder"), title, {}, startFolder, {}});
        return folders.isEmpty() ? QString() : folders.takeFirst();
    }

    void Warn(QWidget *, const QString &title, const QString &prompt) override
    {
        calls.append({QStringLiteral("warn"), title, {}, {}, prompt});
        if (duringWarn)
            duringWarn();
    }

    QStringList kinds() const
    {
        QStringList result;
        for (const Call &call : calls)
            result.append(call.kind);
        return result;
    }
};
