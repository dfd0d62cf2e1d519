#pragma once

// Working copies of this user's files: folders in the temporary folder that only this user may
// enter, and whole-file writes that replace a file only once the new content is complete.

#include <QByteArray>
#include <QCoroTask>
#include <QString>

namespace vek::privatefiles {

// The user's login name made safe as a folder name ("bruker" when the system names nobody).
QString userFolderName();
// The folder "<name>" inside "vek-<user>" in the temporary folder, both made when missing and
// readable by nobody else. Throws std::runtime_error with failureText when it cannot be made so.
QString privateTempFolder(const QString &name, const QString &failureText);
// Writes the whole file (replacing one there, flushed). On failure throws std::runtime_error with
// writeFailedText: a Norwegian sentence that names the file, the system's reason after it.
void writeWholeFile(const QString &path, const QByteArray &bytes);
// The same on the writer lane (platform/WriterLane.h): a file of hundreds of megabytes never
// stops the window, and no read holds it up.
QCoro::Task<> writeWholeFileOffThread(QString path, QByteArray bytes);
// "Kunne ikke lagre filen NAME (REASON)." (without the parentheses when there is no reason).
QString writeFailedText(const QString &path, const QString &systemReason);

} // namespace vek::privatefiles
