#pragma once

// What the program asks of the desktop: file pickers, the save dialog, and handing a URL or a file
// to another application. Pages call PlatformServices::instance(); the program installs the real
// dialogs at start-up and tests install a double, so no test opens a real dialog.

#include <QCoroTask>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace vek {

// A file handed to the system's sharing: the text and subject that go with it, the file, its MIME
// type (empty when unknown), and where on the screen the request came from.
struct ShareRequest
{
    QString text;
    QString subject;
    QString filePath;
    QString mimeType;
    std::optional<QRect> origin;
};

class PlatformServices
{
public:
    virtual ~PlatformServices() = default;

    // The files the user picked (absolute paths); empty when the user cancelled. nameFilters as
    // in Qt's file dialogs, e.g. "Bilder (*.jpg *.png)".
    virtual QCoro::Task<QStringList> pickFiles(QString title, QStringList nameFilters, bool multiple) = 0;
    // The path the user chose to save to; empty when cancelled.
    virtual QCoro::Task<QString> pickSaveFile(QString title, QString suggestedName, QStringList nameFilters) = 0;
    // Hands the URL or the local file to the application the system chooses; false when none took
    // it. Callers decide what may be opened (schemes, file types) before they call.
    virtual bool openUrl(const QUrl &url) = 0;
    virtual bool openFile(const QString &path) = 0;
    // The same for a file whose MIME type the caller has judged (e.g. "image/heic"); services
    // that can pass a type on use it, the others open by the file alone.
    virtual bool openFile(const QString &path, const QString &mimeType)
    {
        Q_UNUSED(mimeType);
        return openFile(path);
    }
    // Offers the file for sharing the way the system does it; false when nothing took it.
    virtual bool shareFile(const ShareRequest &request) = 0;

    // The installed services; without any, pickers answer "cancelled" and nothing is opened.
    static PlatformServices &instance();
    // Not owned; nullptr restores the default.
    static void setInstance(PlatformServices *services);
};

} // namespace vek
