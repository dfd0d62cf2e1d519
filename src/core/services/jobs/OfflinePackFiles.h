#pragma once

// Reading and writing the files of an offline pack. Every write replaces a file as a whole: single
// writes through QSaveFile (flushed); the download's files written under a ".part" name beside
// their place (staged), then the new pack built beside the old and swapped in (replacePack). A failed write throws PackFileError with the sentence every file the program writes
// fails with (privatefiles::writeFailedText).

#include "services/jobs/OfflineJobStore.h"

#include "json/Json.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace vek::offline {

// Replaces the whole file atomically and flushed.
void writeBytes(const QString &path, const QByteArray &bytes);
void writeJsonObject(const QString &path, const Json &value);
// The download's files: written under their temporary name (stagedPath), not flushed; the system
// is asked to start writing them out at once.
QString stagedPath(const QString &path);
QStringList stagedPaths(const QStringList &paths);
void stageJsonObject(const QString &path, const Json &value);
// The new pack put in place in one step: built beside the old one (its files that stay linked,
// the staged files moved in, all flushed, the manifest written last) and swapped with it, so a
// failure or a crash on the way leaves the old pack whole (or none), never new files beside an
// old manifest. The old pack is removed afterwards.
void replacePack(std::int64_t jobId, const QStringList &paths, const Json &manifest);
// A swap that stopped halfway put back: the new pack when it is whole, else the old one, never
// deleted (see the definition). Runs as the pack's lock is taken (lockPack), so at the first
// touch of the job's pack after a start and before a download writes anything; never fails.
void restoreSwappedPack(std::int64_t jobId);
// The staged files of those paths removed (those not put in place); never fails.
void discardStaged(const QStringList &paths);
// Flushes files and folders (their entries) to disk; a failure is a write failure.
void flushToDisk(const QStringList &paths);

// The file's bytes, none when it does not exist.
std::optional<QByteArray> readBytes(const QString &path);
// None for a missing or blank file and for JSON that is not an object; malformed JSON throws the
// parser's error.
std::optional<Json> parseJsonObject(const std::optional<QByteArray> &bytes);
std::optional<Json> readJsonObject(const QString &path);

// The server's refusal of the pack's pending site report (kSiteReportRefused): its message; none
// when the report was not refused.
std::optional<QString> readSiteReportRefusal(std::int64_t jobId);
void writeSiteReportRefusal(std::int64_t jobId, const QString &message);

// The manifest; an empty status when there is none.
OfflineJobStatus readStatus(std::int64_t jobId);
void writeStatus(std::int64_t jobId, const OfflineJobStatus &status);

// One file of the pack and its pending flag, written in the order that keeps the flag from ever
// understating (see the definition).
void writeWithPendingFlag(std::int64_t jobId, const OfflineJobStatus &status, const QString &name,
                          const Json &content, bool pending, std::optional<bool> OfflineJobStatus::Changes::*flag);

// Up to four attempts after the waits of OfflineJobStore::kDeleteWaits. A file's last failure is
// raised, a folder's is dropped.
QCoro::Task<> deleteEntityIfExists(QString path, bool recursive = false);
// One attempt; a file that is there and stays is a failure.
void removeFileOnce(const QString &path);

} // namespace vek::offline
