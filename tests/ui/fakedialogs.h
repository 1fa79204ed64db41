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
        QString kind; ///< "open", "folder", "warn", "ask", "queue" or "details"
        QString title;
        QStringList filters;
        QString startFolder;
        QString prompt;
    };

    /// Replies of the file picker: each entry one file chosen alone, or,
    /// before them, each entry of `fileLists` several chosen together.
    QList<PickedFile> files;
    QList<QList<PickedFile>> fileLists;
    QStringList folders;
    /// Answers to questions, "Sí" being true; with none left the answer is
    /// the default, "No".
    QList<bool> answers;
    /// Answers to the question about a running queue; with none left the
    /// answer is the default, "Detener".
    QList<RunningQueueAnswer> queueAnswers;
    /// What each details box showed.
    QList<OutcomeDetails> details;
    QList<Call> calls;
    /// Runs while a warning box would be open.
    std::function<void()> duringWarn;

    QList<PickedFile> OpenFiles(QWidget *, const QString &title, const QStringList &filters) override
    {
        calls.append({QStringLiteral("open"), title, filters, {}, {}});
        if (!fileLists.isEmpty())
            return fileLists.takeFirst();
        if (files.isEmpty())
            return {};
        return {files.takeFirst()};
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

    bool Ask(QWidget *, const QString &title, const QString &prompt) override
    {
        calls.append({QStringLiteral("ask"), title, {}, {}, prompt});
        return answers.isEmpty() ? false : answers.takeFirst();
    }

    void ShowDetails(QWidget *, const OutcomeDetails &shown) override
    {
        calls.append({QStringLiteral("details"), DetailsTitle, {}, {}, shown.message});
        details.append(shown);
    }

    RunningQueueAnswer AskAboutRunningQueue(QWidget *, const QString &title, const QString &prompt) override
    {
        calls.append({QStringLiteral("queue"), title, {}, {}, prompt});
        return queueAnswers.isEmpty() ? RunningQueueAnswer::Stop : queueAnswers.takeFirst();
    }

    QStringList kinds() const
    {
        QStringList result;
        for (const Call &call : calls)
            result.append(call.kind);
        return result;
    }
};
