#pragma once

// Files sent to the server inside a JSON body (Base64 under one key). Each kind of upload has a
// size limit, checked before anything is read; the file is read and encoded on the reader pool in
// chunks, straight into the one buffer that is sent, so an upload holds about four thirds of the
// file's size (never a copy of the file beside a JSON tree and its text). A run can be stopped
// between chunks.

#include "json/Json.h"
#include "services/net/ApiClient.h"
#include "services/net/ApiException.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <atomic>
#include <memory>
#include <string>

namespace vek::upload {

enum class Kind {
    CourseCertificate, // a user's course certificate (PDF or picture)
    JobDocument,       // a file put among a job's documents
    AbraImport,        // the admin's import of one ABRA file
};

// The largest file of that kind, in bytes (whole MB).
qint64 limitBytes(Kind kind);
// "Filen er større enn 50 MB og kan ikke lastes opp."
QString tooLargeText(Kind kind);
// "Kunne ikke lese filen NAME."
QString unreadableText(const QString &fileName);

// A file that is not sent: too large or unreadable. Its text is for the user; no request was made.
class UploadRefused : public ApiException
{
public:
    using ApiException::ApiException;
};

// The page that started the read went away (its stop flag was raised).
class UploadStopped : public std::exception
{
public:
    const char *what() const noexcept override { return "upload stopped"; }
};

using StopFlag = std::shared_ptr<std::atomic_bool>;
StopFlag makeStopFlag();

// The text of the JSON object `fields` (its members in their order) where the member named
// contentKey, which fields must hold (any value), is the Base64 text of bytes. Throws
// UploadStopped once stop is raised.
PreparedJson jsonWithBase64(const Json &fields, const std::string &contentKey, const QByteArray &bytes,
                            const StopFlag &stop = {});
// The same body for bytes already in memory (a generated file), encoded on the reader pool under
// the same rule as a file: UploadRefused above the kind's limit, before anything is encoded.
QCoro::Task<PreparedJson> encodeJsonWithBase64(Kind kind, Json fields, std::string contentKey, QByteArray bytes,
                                               StopFlag stop = {});

// The same body for the file at path, read on the reader pool. Throws UploadRefused for a file
// above the kind's limit (checked before reading and again while reading, should it grow) or one
// that cannot be read, and UploadStopped once stop is raised.
QCoro::Task<PreparedJson> readJsonWithBase64(Kind kind, QString path, Json fields, std::string contentKey,
                                             StopFlag stop);
// The same on the calling thread (the work readJsonWithBase64 runs on the pool).
PreparedJson readJsonWithBase64Now(Kind kind, const QString &path, const Json &fields,
                                   const std::string &contentKey, const StopFlag &stop);

} // namespace vek::upload
