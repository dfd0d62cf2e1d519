#include "DesktopPlatformServices.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <QCoroSignal>

#include <memory>

namespace vek {

namespace {

// Deletes a dialog once the event loop is back: the last call into it may still be on the stack.
struct DeleteLater
{
    void operator()(QFileDialog *dialog) const { dialog->deleteLater(); }
};
using OwnedDialog = std::unique_ptr<QFileDialog, DeleteLater>;

// Shows the dialog and gives back the files chosen; empty when the user cancelled.
// The dialog belongs to this call until its answer is read: the awaited signal resumes this call
// through a queued call delivered to the dialog, and a dialog that deleted itself on closing would
// drop that call and leave the caller waiting for ever.
QCoro::Task<QStringList> runDialog(OwnedDialog dialog)
{
    dialog->open();
    const int result = co_await qCoro(dialog.get(), &QFileDialog::finished);
    if (result != QDialog::Accepted)
        co_return QStringList();
    co_return dialog->selectedFiles();
}

} // namespace

QCoro::Task<QStringList> DesktopPlatformServices::pickFiles(QString title, QStringList nameFilters, bool multiple)
{
    OwnedDialog dialog(new QFileDialog(nullptr, title));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    if (!nameFilters.isEmpty())
        dialog->setNameFilters(nameFilters);
    dialog->setDirectory(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    co_return co_await runDialog(std::move(dialog));
}

QCoro::Task<QString> DesktopPlatformServices::pickSaveFile(QString title, QString suggestedName, QStringList nameFilters)
{
    OwnedDialog dialog(new QFileDialog(nullptr, title));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    if (!nameFilters.isEmpty())
        dialog->setNameFilters(nameFilters);
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    dialog->selectFile(QDir(folder).filePath(suggestedName));
    const QStringList chosen = co_await runDialog(std::move(dialog));
    co_return chosen.value(0);
}

bool DesktopPlatformServices::openUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

bool DesktopPlatformServices::openFile(const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool DesktopPlatformServices::shareFile(const ShareRequest &request)
{
    const QFileInfo file(request.filePath);
    if (!file.isFile())
        return false;
    // The file manager with the file selected; the path is one argument, read by no shell.
#if defined(Q_OS_WIN)
    return QProcess::startDetached(QStringLiteral("explorer.exe"),
                                   {QStringLiteral("/select,") + QDir::toNativeSeparators(file.absoluteFilePath())});
#elif defined(Q_OS_MACOS)
    return QProcess::startDetached(QStringLiteral("open"), {QStringLiteral("-R"), file.absoluteFilePath()});
#else
    // Elsewhere the folder that holds it.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file.absolutePath()));
#endif
}

} // namespace vek
