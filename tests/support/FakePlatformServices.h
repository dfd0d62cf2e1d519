#pragma once

// A stand-in for the desktop's dialogs and openers: answers come from queues the test fills, and
// every call is recorded. Installed for its lifetime.

#include "platform/PlatformServices.h"

#include <QList>
#include <QQueue>
#include <QStringList>
#include <QUrl>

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
    ~FakePlatformServices() override { PlatformServices::setInstance(nullptr); }

    // Next answers; an empty queue answers "cancelled".
    QQueue<QStringList> pickedFiles;
    QQueue<QString> savePaths;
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

    QCoro::Task<QStringList> pickFiles(QString title, QStringList nameFilters, bool multiple) override
    {
        pickCalls.append({title, nameFilters, multiple, {}});
        co_return pickedFiles.isEmpty() ? QStringList() : pickedFiles.dequeue();
    }
    QCoro::Task<QString> pickSaveFile(QString title, QString suggestedName, QStringList nameFilters) override
    {
        saveCalls.append({title, nameFilters, false, suggestedName});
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
};

} // namespace vek::test
