#include "DesktopPlatformServices.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QPointer>
#include <QStandardPaths>

#include <QCoroSignal>

namespace vek {

namespace {

QCoro::Task<QStringList> runDialog(QFileDialog *dialog)
{
    QPointer<QFileDialog> guard(dialog);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    const int result = co_await qCoro(dialog, &QFileDialog::finished);
    if (!guard || result != QDialog::Accepted)
        co_return QStringList();
    co_return guard->selectedFiles();
}

} // namespace

QCoro::Task<QStringList> DesktopPlatformServices::pickFiles(QString title, QStringList nameFilters, bool multiple)
{
    auto *dialog = new QFileDialog(nullptr, title);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    if (!nameFilters.isEmpty())
        dialog->setNameFilters(nameFilters);
    dialog->setDirectory(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    co_return co_await runDialog(dialog);
}

QCoro::Task<QString> DesktopPlatformServices::pickSaveFile(QString title, QString suggestedName, QStringList nameFilters)
{
    auto *dialog = new QFileDialog(nullptr, title);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    if (!nameFilters.isEmpty())
        dialog->setNameFilters(nameFilters);
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    dialog->selectFile(QDir(folder).filePath(suggestedName));
    const QStringList chosen = co_await runDialog(dialog);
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

} // namespace vek
