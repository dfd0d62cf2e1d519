#pragma once

// The documents page's files on this computer and its reads of a document's bytes: the per-user
// working copies, picked files for upload, and handing a copy to the system.

#include "models/JobDocuments.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace vek {

class DocumentsApi;
class OfflineJobStore;

namespace documents {

// Where working copies of opened and downloaded documents are written: "job_documents" in the
// user's private temporary folder (privatefiles::privateTempFolder: made when missing, owned by
// this user and entered by nobody else, never through a link). The copies stay after the program
// ends: one opened in another program may hold the user's edits. Throws std::runtime_error when
// the folder cannot be made so.
QString workingCopyFolder();
// Writes a working copy under that file name (made safe) and gives its path; throws
// std::runtime_error with the file system's text.
QString writeWorkingCopy(const QString &name, const QByteArray &bytes);

// The bare name of a file the user picked for upload, whatever separators the picker used.
QString pickedUploadName(const QString &path);

// The message for a document this program neither shows nor hands over.
QString refusedText();
// Hands a document to the system's own program: refused (with refusedText()) unless its name,
// extension and content type agree on a type that may be handed over; the copy is named with
// that type's extension and opened with its MIME type.
QCoro::Task<> openWorkingCopy(JobDocumentFile document, QByteArray bytes);

// A document's bytes from the server, else from the job's offline pack (when a job is given).
struct DocumentBytes
{
    QByteArray bytes;
    bool fromOfflinePack = false;
};
// Rethrows the server's failure when the pack has no copy either. Reads only its arguments.
QCoro::Task<DocumentBytes> readDocumentBytes(std::shared_ptr<DocumentsApi> api,
                                             std::shared_ptr<OfflineJobStore> store,
                                             std::optional<std::int64_t> jobId, std::int64_t documentId);

} // namespace documents
} // namespace vek
