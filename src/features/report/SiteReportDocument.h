#pragma once

// The site report as the page holds it, and its document form: the writer with its fixed key order,
// the reader with its fallbacks and older forms, and the photo rules that the load and the save run
// over the held Base64 texts (the fill with the count and size limits).

#include "PickedPhotos.h"
#include "json/Json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>

namespace vek {

namespace sitereport {

inline constexpr qint64 kMaxPhotoBytes = 4'194'304;
inline constexpr qint64 kMaxTotalPhotoBytes = 62'914'560;
inline constexpr int kMaxPhotos = 40;
inline constexpr int kMaxSlots = 40;
inline constexpr int kMaxSlotsPerActivity = 8;
inline constexpr int kMinSlotsPerActivity = 2;
inline constexpr int kManyPhotosWarning = 28;

QString momentLabel();     // "Etterstrammet til angitt moment"
QString customLabel();     // "Egendefinert"
QStringList checkOptions(); // the dropdown's four options, in order

// Non-empty after trimming.
bool hasText(const std::optional<QString> &text);

} // namespace sitereport

struct SiteCheckEntry
{
    QString label;
    // Only the torque check carries its two fields.
    bool hasMoment = false;
    QString momentValue;
    QString momentText;

    static SiteCheckEntry make(const QString &label);
};

struct SiteActivityEntry
{
    // Identifies the activity while the page lives (moves and asynchronous picks find it by it).
    quint64 uid = 0;
    QString title;
    QString description;
    QString deviation;
    QList<std::optional<QString>> imagePaths;
    QList<std::optional<QString>> imageBase64;
    QStringList imageDescriptions;
    QList<SiteCheckEntry> selectedChecks;
    // The dropdown choice that waits for more input ("Egendefinert" or the torque check), or empty.
    QString pendingCheck;
    QString customCheck;
    QString momentValue;
    QString momentText;

    // Two empty slots, empty fields, no check points.
    static SiteActivityEntry make(const QString &title);
    int slotCount() const { return int(imagePaths.size()); }
    bool slotHasPhoto(int slot) const;
};

struct SiteReportForm
{
    QString jobName;
    QString date;
    QString serialNumber;
    QString workDescription;
    std::optional<QString> signImagePath;
    std::optional<QString> signImageBase64;
    QList<SiteActivityEntry> activities;
};

// A broken count or size limit of the photos; its message is meant for the user.
class SiteReportImageLimitException : public std::runtime_error
{
public:
    explicit SiteReportImageLimitException(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// A photo picked on this computer whose file cannot be read now (gone, unreadable, no longer a
// picture). Shown like a broken limit: its message, which names the photo, is meant for the user.
class SiteReportPhotoReadError : public SiteReportImageLimitException
{
public:
    using SiteReportImageLimitException::SiteReportImageLimitException;
};

namespace sitereport {

// The document of the form, keys in their wire order.
Json serialize(const SiteReportForm &form);
// Replaces the report state of form by document; fallbackTitle and fallbackDate stand in for a
// missing or blank "job_name" and "date". A value of the wrong kind throws JsonTypeError; what was
// read before it stays in form. nextUid gives each read activity its identity.
void apply(SiteReportForm &form, const Json &document, const QString &fallbackTitle,
           const QString &fallbackDate, const std::function<quint64()> &nextUid);

// Slots holding a photo, over all activities (the sign photo is not counted).
int selectedImageCount(const SiteReportForm &form);
// Every slot over all activities.
int imageSlotCount(const SiteReportForm &form);
// The limit line of an activity's photo area, or empty.
QString slotLimitLine(const SiteReportForm &form, int activityIndex);
bool canAddSlot(const SiteReportForm &form, int activityIndex);

// The number of bytes a Base64 text decodes to (white space not counted).
qint64 estimatedBase64Bytes(const QString &text);

// Fills the Base64 text of the photos that hold none from their files and checks the limits;
// answers whether any held text changed. Held text always stands: a file now at the same path
// (another picture under a reused camera name) never replaces it. A file is read only when the
// user picked it on this computer for this report (picks: the account and the job, pickedphotos);
// any other path is never opened and its photo
// keeps what it holds. Throws SiteReportImageLimitException, and SiteReportPhotoReadError for a
// picked photo that cannot be read; texts filled before stay held. It reads up to 40 files of
// 4 MB: run it on the reader pool over a copy of the form (takeEmbeddedImages brings the texts
// back); a raised stop, or the program's end (readersStopping), ends it before the next file with
// PhotoFillStopped.
bool hydrateEmbeddedImages(SiteReportForm &form, const pickedphotos::Scope &picks,
                           const std::atomic_bool *stop = nullptr);

class PhotoFillStopped : public std::runtime_error
{
public:
    PhotoFillStopped() : std::runtime_error("photo fill stopped") {}
};

// Puts the Base64 texts filled into a copy of the form into the form as it stands now: into each
// photo (sign photo, activity found by its uid, slot) that still names the same file and holds no
// text yet. Answers whether any text was put in.
bool takeEmbeddedImages(SiteReportForm &form, const SiteReportForm &filled);

} // namespace sitereport
} // namespace vek
