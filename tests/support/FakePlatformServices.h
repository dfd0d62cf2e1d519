#pragma once

// A stand-in for the desktop's dialogs and openers: answers come from queues the test fills, and
// every call is recorded. Installed for its lifetime.
//
// By default a dialog answers at once. With holdDialogs set, each dialog stays open until the test
// answers it (answerDialog, cancelDialogs), as a real dialog stays open while the user looks for a
// folder, so a test can reload the list, leave the page or close the window meanwhile. Dialogs
// still open when the double goes are answered "cancelled".

#include "platform/PlatformServices.h"

#include <QFuture>
#include <QList>
#include <QPromise>
#include <QQueue>
#include <QStringList>
#include <QUrl>

#include <QCoroFuture>

#include <memory>

namespace vek::test {

class FakePlatformServices final : public PlatformServices
{
public:
    struct PickCall
    {
        QString title;
        QStringList nameFilters;
        bool multiple = false;
        QString suggestedName; // save dialogs only
    };

    FakePlatformServices() { PlatformServices::setInstance(this); }
    ~FakePlatformServices() override
    {
        PlatformServices::setInstance(nullptr);
        cancelDialogs();
    }

    // Next answers; an empty queue answers "cancelled".
    QQueue<QStringList> pickedFiles;
    QQueue<QString> savePaths;
    // Dialogs wait for answerDialog or cancelDialogs instead of answering at once.
    bool holdDialogs = false;
    // What openUrl/openFile answer.
    bool openSucceeds = true;
    // What shareFile answers.
    bool shareSucceeds = true;

    QList<PickCall> pickCalls;
    QList<PickCall> saveCalls;
    QList<QUrl> openedUrls;
    QStringList openedFiles;
    // The MIME type given with each opened file, in the same order ("" when none was given).
    QStringList openedMimeTypes;
    QList<ShareRequest> shared;

    // How many held dialogs wait for an answer.
    int openDialogs() const { return int(m_held.size()); }
    // Answers the dialog that opened first: the chosen files (a save dialog takes the first as
    // its path); an empty list cancels.
    void answerDialog(const QStringList &chosen)
    {
        if (m_held.isEmpty())
            return;
        const std::shared_ptr<QPromise<QStringList>> held = m_held.takeFirst();
        held->addResult(chosen);
        held->finish();
    }
    void cancelDialogs()
    {
        while (!m_held.isEmpty())
            answerDialog({});
    }

    QCoro::Task<QStringList> pickFiles(QString title, QStringList nameFilters, bool multiple) override
    {
        pickCalls.append({title, nameFilters, multiple, {}});
        if (holdDialogs)
            co_return co_await held();
        co_return pickedFiles.isEmpty() ? QStringList() : pickedFiles.dequeue();
    }
    QCoro::Task<QString> pickSaveFile(QString title, QString suggestedName, QStringList nameFilters) override
    {
        saveCalls.append({title, nameFilters, false, suggestedName});
        if (holdDialogs) {
            const QStringList chosen = co_await held();
            co_return chosen.value(0);
        }
        co_return savePaths.isEmpty() ? QString() : savePaths.dequeue();
    }
    bool openUrl(const QUrl &url) override
    {
        openedUrls.append(url);
        return openSucceeds;
    }
    bool openFile(const QString &path) override { return openFile(path, QString()); }
    bool openFile(const QString &path, const QString &mimeType) override
    {
        openedFiles.append(path);
        openedMimeTypes.append(mimeType);
        return openSucceeds;
    }
    bool shareFile(const ShareRequest &request) override
    {
        shared.append(request);
        return shareSucceeds;
    }

private:
    // The answer arrives through the event loop, as a real dialog's does.
    QFuture<QStringList> held()
    {
        auto promise = std::make_shared<QPromise<QStringList>>();
        promise->start();
        m_held.append(promise);
        return promise->future();
    }

    QList<std::shared_ptr<QPromise<QStringList>>> m_held;
};

} // namespace vek::test
