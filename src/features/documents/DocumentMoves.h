#pragma once

// Moving a document between the job's folders: the folder walk and the contents of the move
// dialog, and the move itself with its copy-and-delete fallback for servers without a move request.

#include "models/JobDocuments.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariantMap>

#include <cstdint>
#include <memory>
#include <optional>

namespace vek {

class DocumentsApi;

namespace documents {

// Every folder of the job, walked breadth first from the root, sorted by path (case ignored).
QCoro::Task<QList<JobDocumentFolder>> fetchAllFolders(std::shared_ptr<DocumentsApi> api, std::int64_t jobId);

// What the move dialog shows for the document: {documentId, fileName, currentLabel,
// currentFolderId (-1: root), rootTitle, rootSubtitle, options: [{id, title, subtitle}]}.
QVariantMap moveDialog(const JobDocumentFile &document, const QList<JobDocumentFolder> &folders);

// Moves the document into target (none: the root). A server without the move request gets a
// copy of the server's own bytes in the target, and the original is deleted once the copy holds
// all of them; the copy starts only while page still exists. Answers false when it stopped for
// that reason (the document stays where it was); throws the failure otherwise.
QCoro::Task<bool> moveWithFallback(std::shared_ptr<DocumentsApi> api, std::int64_t jobId,
                                   JobDocumentFile document, std::optional<std::int64_t> target,
                                   QPointer<QObject> page);

} // namespace documents
} // namespace vek
