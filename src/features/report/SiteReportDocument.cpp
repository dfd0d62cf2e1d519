/*
 * Converts the site report form to and from its JSON document and enforces the photo limits. The
 * writer and reader treat each activity's image lists as parallel slots: index i of imagePaths,
 * imageBase64 and imageDescriptions describe one photo box. The reader pads or cuts these lists so
 * they line up. The hydrate step fills missing Base64 from picked files on a reader thread. It
 * checks the per-photo and total size limits along the way. takeEmbeddedImages then copies those
 * texts back into the live form, matching activities by uid and photos by path.
 */
#include "SiteReportDocument.h"

#include "PickedPhotos.h"
#include "platform/ReaderPool.h"
#include "text/Text.h"

#include <QFileInfo>

#include <algorithm>

namespace vek {

namespace sitereport {

QString momentLabel()
{
    return QStringLiteral("Etterstrammet til angitt moment");
}

QString customLabel()
{
    return QStringLiteral("Egendefinert");
}

// The order here is the dropdown's order; the custom entry comes first.
QStringList checkOptions()
{
    return {customLabel(), QStringLiteral("Kontrollert for lekkasjer"), momentLabel(),
            QStringLiteral("Kontrollert for synlige skader")};
}

// A missing value, an empty string and a string of only blanks all count as no text.
bool hasText(const std::optional<QString> &text)
{
    return text && !text::isBlank(*text);
}

} // namespace sitereport

SiteCheckEntry SiteCheckEntry::make(const QString &label)
{
    SiteCheckEntry check;
    check.label = label;
    // Only a label equal to the torque text gets the two moment fields; a custom check with any
    // other label never does.
    check.hasMoment = label == sitereport::momentLabel();
    return check;
}

SiteActivityEntry SiteActivityEntry::make(const QString &title)
{
    SiteActivityEntry activity;
    activity.title = title;
    // Each list gets one entry per slot, so every new activity starts with kMinSlotsPerActivity
    // parallel, empty slots.
    for (int i = 0; i < sitereport::kMinSlotsPerActivity; ++i) {
        activity.imagePaths.append(std::nullopt);
        activity.imageBase64.append(std::nullopt);
        activity.imageDescriptions.append(QString());
    }
    return activity;
}

bool SiteActivityEntry::slotHasPhoto(int slot) const
{
    // Each bound is checked on its own list, so a slot index past the end of either list counts as
    // empty there instead of reading out of range.
    return (slot < imagePaths.size() && sitereport::hasText(imagePaths[slot]))
        || (slot < imageBase64.size() && sitereport::hasText(imageBase64[slot]));
}

namespace sitereport {

namespace {

// A missing value is written as JSON null, not as an empty string, so the reader's textForm gives
// it back as none.
Json optionalText(const std::optional<QString> &value)
{
    return value ? Json(json::toStd(*value)) : Json(nullptr);
}

// The "string or null" rule of the reader: anything else is a broken document.
QString stringOrEmpty(const Json &object, const char *key)
{
    return json::readString(object, key);
}

// A list value: an array, or nothing for null or a missing key; anything else is a broken document.
const Json *optionalArray(const Json &object, const char *key)
{
    // Null and a missing key are treated alike, so callers skip the list in both cases.
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    if (!it->is_array())
        throw JsonTypeError(std::string("\"") + key + "\" is not an array");
    return &*it;
}

// Null stays none; any other JSON value goes through anyAsText.
std::optional<QString> textForm(const Json &value)
{
    if (value.is_null())
        return std::nullopt;
    return json::anyAsText(value);
}

} // namespace

// Free texts are trimmed on the way out, but the title and check labels are written as held. Image
// paths and Base64 keep null entries, so slot positions survive the round trip.
Json serialize(const SiteReportForm &form)
{
    Json activities = Json::array();
    for (const SiteActivityEntry &activity : form.activities) {
        Json paths = Json::array();
        for (const auto &path : activity.imagePaths)
            paths.push_back(optionalText(path));
        Json base64 = Json::array();
        for (const auto &text : activity.imageBase64)
            base64.push_back(optionalText(text));
        Json captions = Json::array();
        for (const QString &caption : activity.imageDescriptions)
            captions.push_back(json::toStd(text::trim(caption)));
        Json checks = Json::array();
        for (const SiteCheckEntry &check : activity.selectedChecks) {
            Json entry = Json::object();
            entry["label"] = json::toStd(check.label);
            // A check without the torque flag still writes both moment keys, as empty strings, so
            // every check object has the same three keys.
            entry["moment_value"] = check.hasMoment ? json::toStd(text::trim(check.momentValue)) : std::string();
            entry["moment_text"] = check.hasMoment ? json::toStd(text::trim(check.momentText)) : std::string();
            checks.push_back(std::move(entry));
        }
        Json entry = Json::object();
        entry["title"] = json::toStd(activity.title);
        entry["description"] = json::toStd(text::trim(activity.description));
        entry["deviation"] = json::toStd(text::trim(activity.deviation));
        entry["image_paths"] = std::move(paths);
        entry["image_base64"] = std::move(base64);
        entry["image_descriptions"] = std::move(captions);
        entry["selected_checks"] = std::move(checks);
        activities.push_back(std::move(entry));
    }
    Json document = Json::object();
    document["job_name"] = json::toStd(text::trim(form.jobName));
    document["date"] = json::toStd(text::trim(form.date));
    document["serial_number"] = json::toStd(text::trim(form.serialNumber));
    document["work_description"] = json::toStd(text::trim(form.workDescription));
    // Unlike the per-slot photos, a missing sign photo is written as an empty string rather than
    // null; the reader trims it and turns empty back into none.
    document["sign_image_path"] = json::toStd(form.signImagePath.value_or(QString()));
    document["sign_image_base64"] = json::toStd(form.signImageBase64.value_or(QString()));
    document["activities"] = std::move(activities);
    return document;
}

void apply(SiteReportForm &form, const Json &document, const QString &fallbackTitle, const QString &fallbackDate,
           const std::function<quint64()> &nextUid)
{
    json::requireObject(document, "site report");
    // Activities are cleared before any read, so a JsonTypeError thrown later leaves only the
    // activities read up to that point.
    form.activities.clear();

    const QString jobName = stringOrEmpty(document, "job_name");
    // Example: "job_name": "  " is blank, so the form takes fallbackTitle, the job's title.
    form.jobName = text::isBlank(jobName) ? fallbackTitle : jobName;
    const QString date = stringOrEmpty(document, "date");
    form.date = text::isBlank(date) ? fallbackDate : date;
    form.serialNumber = stringOrEmpty(document, "serial_number");
    form.workDescription = stringOrEmpty(document, "work_description");

    const QString signPath = text::trim(stringOrEmpty(document, "sign_image_path"));
    form.signImagePath = signPath.isEmpty() ? std::nullopt : std::optional<QString>(signPath);
    const QString signBase64 = text::trim(stringOrEmpty(document, "sign_image_base64"));
    form.signImageBase64 = signBase64.isEmpty() ? std::nullopt : std::optional<QString>(signBase64);

    const auto list = document.find("activities");
    // A missing or non-array "activities" ends the read with no activities and no error, unlike
    // the inner lists, which throw on a wrong kind.
    if (list == document.end() || !list->is_array())
        return;
    for (const Json &object : *list) {
        if (!object.is_object())
            continue;
        const QString title = text::trim(stringOrEmpty(object, "title"));
        // Entries that are not objects, and entries whose trimmed title is empty, are dropped
        // without taking a uid.
        if (title.isEmpty())
            continue;
        SiteActivityEntry activity = SiteActivityEntry::make(title);
        activity.uid = nextUid();
        activity.description = stringOrEmpty(object, "description");
        activity.deviation = stringOrEmpty(object, "deviation");

        // An empty or missing list keeps the two empty slots from make. A non-empty list replaces
        // them, so its length sets the slot count.
        if (const Json *paths = optionalArray(object, "image_paths"); paths && !paths->empty()) {
            activity.imagePaths.clear();
            for (const Json &value : *paths)
                activity.imagePaths.append(textForm(value));
        }
        if (const Json *texts = optionalArray(object, "image_base64"); texts && !texts->empty()) {
            activity.imageBase64.clear();
            for (const Json &value : *texts)
                activity.imageBase64.append(textForm(value));
        }
        // The slot count is the length of imagePaths. Base64 and captions are padded with none or
        // cut to match it. Example: 3 paths and 5 Base64 texts leave 3 Base64 texts.
        const int slotTotal = activity.slotCount();
        while (activity.imageBase64.size() < slotTotal)
            activity.imageBase64.append(std::nullopt);
        while (activity.imageBase64.size() > slotTotal)
            activity.imageBase64.removeLast();
        while (activity.imageDescriptions.size() < slotTotal)
            activity.imageDescriptions.append(QString());
        while (activity.imageDescriptions.size() > slotTotal)
            activity.imageDescriptions.removeLast();

        // Captions are laid over the slots by index. A caption list longer than the slots adds
        // empty slots in all three lists. Example: 2 slots and 4 captions give 4 slots.
        if (const Json *captions = optionalArray(object, "image_descriptions")) {
            for (qsizetype i = 0; i < qsizetype(captions->size()); ++i) {
                if (i >= activity.imagePaths.size()) {
                    activity.imagePaths.append(std::nullopt);
                    activity.imageBase64.append(std::nullopt);
                    activity.imageDescriptions.append(QString());
                }
                // A null caption becomes an empty string; other scalar values are kept in their
                // text form.
                activity.imageDescriptions[i] = textForm((*captions)[size_t(i)]).value_or(QString());
            }
        }

        if (const Json *checks = optionalArray(object, "selected_checks")) {
            for (const Json &element : *checks) {
                if (element.is_object()) {
                    const QString label = text::trim(stringOrEmpty(element, "label"));
                    if (label.isEmpty())
                        continue;
                    SiteCheckEntry check = SiteCheckEntry::make(label);
                    if (check.hasMoment) {
                        check.momentValue = stringOrEmpty(element, "moment_value");
                        check.momentText = stringOrEmpty(element, "moment_text");
                    }
                    activity.selectedChecks.append(std::move(check));
                } else {
                    // The older form: a plain text per check point, the torque value on the activity.
                    const QString label = text::trim(textForm(element).value_or(QString()));
                    if (label.isEmpty())
                        continue;
                    SiteCheckEntry check = SiteCheckEntry::make(label);
                    // In this form the torque value is read from the activity object, and the same
                    // value goes to every torque check in the list.
                    if (check.hasMoment)
                        check.momentValue = stringOrEmpty(object, "moment_value");
                    activity.selectedChecks.append(std::move(check));
                }
            }
        }
        form.activities.append(std::move(activity));
    }
}

// Counts filled slots across all activities; the sign photo is not included.
int selectedImageCount(const SiteReportForm &form)
{
    int count = 0;
    for (const SiteActivityEntry &activity : form.activities) {
        for (int slot = 0; slot < activity.slotCount(); ++slot)
            count += activity.slotHasPhoto(slot) ? 1 : 0;
    }
    return count;
}

int imageSlotCount(const SiteReportForm &form)
{
    int count = 0;
    for (const SiteActivityEntry &activity : form.activities)
        count += activity.slotCount();
    return count;
}

// Both limits must hold: fewer than kMaxSlotsPerActivity slots on this activity and fewer than
// kMaxSlots in the whole report. activityIndex must be valid, because at() does not check it here.
bool canAddSlot(const SiteReportForm &form, int activityIndex)
{
    return form.activities.at(activityIndex).slotCount() < kMaxSlotsPerActivity && imageSlotCount(form) < kMaxSlots;
}

QString slotLimitLine(const SiteReportForm &form, int activityIndex)
{
    // The per-activity limit is checked first, so when both limits are reached the activity's line
    // is shown.
    if (form.activities.at(activityIndex).slotCount() >= kMaxSlotsPerActivity)
        return QStringLiteral("Maks 8 bildebokser er opprettet for denne aktiviteten.");
    if (imageSlotCount(form) >= kMaxSlots)
        return QStringLiteral("Maks 40 bildebokser er opprettet for denne anleggsrapporten.");
    return {};
}

// The size is derived from the text's length, without decoding. Each 4 characters count as 3
// bytes, and trailing padding takes off 1 or 2. Examples: "QUJD" gives 3, "QUI=" gives 2, "QQ=="
// gives 1.
qint64 estimatedBase64Bytes(const QString &text)
{
    QString compact;
    compact.reserve(text.size());
    for (const QChar c : text) {
        // Both checks are needed: a character blank to text::isBlankChar but not to QChar::isSpace
        // is also left out of the count.
        if (!c.isSpace() && !text::isBlankChar(c))
            compact.append(c);
    }
    if (compact.isEmpty())
        return 0;
    qint64 bytes = qint64(compact.size()) * 3 / 4;
    if (compact.endsWith(QStringLiteral("==")))
        bytes -= 2;
    else if (compact.endsWith(QLatin1Char('=')))
        bytes -= 1;
    return bytes;
}

namespace {

// The user's name for a photo in a message: its file name, and where it sits.
QString photoReadFailure(const QString &path, const std::optional<QString> &activityTitle)
{
    // Backslashes become slashes before QFileInfo takes the last part, so a Windows-style path
    // still shows only its file name.
    const QString name = QFileInfo(text::trim(path).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
    if (!activityTitle)
        return QStringLiteral("Kunne ikke lese bildet \"%1\" av skiltet. Velg bildet på nytt eller fjern det.").arg(name);
    return QStringLiteral("Kunne ikke lese bildet \"%1\" i aktiviteten \"%2\". Velg bildet på nytt eller fjern det.")
        .arg(name, *activityTitle);
}

// The Base64 text a photo is saved with, counting its bytes towards the report's total.
// activityTitle is none for the sign photo.
std::optional<QString> encodeIfNeeded(const pickedphotos::Scope &picks, const std::optional<QString> &path,
                                      const std::optional<QString> &base64, qint64 &total,
                                      const std::optional<QString> &activityTitle)
{
    // The per-photo limit is checked before adding to the total, so a single oversized photo
    // reports as too large rather than as the total being too large.
    const auto addBytes = [&total](qint64 size) {
        if (size > kMaxPhotoBytes)
            throw SiteReportImageLimitException(
                QStringLiteral("Ett av bildene er for stort. Velg et mindre bilde eller ta bildet på nytt."));
        total += size;
        if (total > kMaxTotalPhotoBytes)
            throw SiteReportImageLimitException(QStringLiteral(
                "Bildene i rapporten er for store samlet. Fjern noen bilder eller velg mindre bilder."));
    };
    // Held Base64 takes precedence over the path and is never re-read from disk. Its estimated
    // size still counts towards the total, and it is returned trimmed.
    if (hasText(base64)) {
        const QString text = text::trim(*base64);
        addBytes(estimatedBase64Bytes(text));
        return text;
    }
    if (!hasText(path))
        return std::nullopt;
    using Status = pickedphotos::PhotoFile::Status;
    // The read gets kMaxPhotoBytes as its cap, and the size it reports is then charged through
    // addBytes.
    const pickedphotos::PhotoFile file = pickedphotos::read(picks, text::trim(*path), kMaxPhotoBytes);
    switch (file.status) {
    case Status::NotPicked:
        // Not this user's pick on this computer: never opened, nothing to send.
        return std::nullopt;
    // The file is over the cap, so addBytes throws the too-large message before anything is
    // encoded.
    case Status::TooLarge:
        addBytes(file.size);
        break;
    case Status::Missing:
    case Status::Unreadable:
    case Status::NoPicture:
        throw SiteReportPhotoReadError(photoReadFailure(*path, activityTitle));
    case Status::Read:
        addBytes(file.size);
        return QString::fromLatin1(file.bytes.toBase64());
    }
    return std::nullopt;
}

} // namespace

// The photo count is checked before any file is read, so a report with too many photos fails
// without touching the disk.
bool hydrateEmbeddedImages(SiteReportForm &form, const pickedphotos::Scope &picks, const std::atomic_bool *stop)
{
    // The check uses >, so exactly kMaxPhotos filled slots still passes.
    if (selectedImageCount(form) > kMaxPhotos)
        throw SiteReportImageLimitException(
            QStringLiteral("Anleggsrapporten har for mange bilder. Maks 40 bilder per rapport."));
    qint64 total = 0;
    bool changed = false;
    const auto fill = [&](const std::optional<QString> &path, std::optional<QString> &base64,
                          const std::optional<QString> &activityTitle) {
        // The stop is checked before each photo, the sign photo included. Texts already filled
        // stay in form when PhotoFillStopped is thrown.
        if ((stop && stop->load()) || readersStopping())
            throw PhotoFillStopped();
        std::optional<QString> next = encodeIfNeeded(picks, path, base64, total, activityTitle);
        // A trimmed held text that differs from the stored one also counts as changed. So does a
        // blank held text that turns into none.
        if (next != base64) {
            base64 = std::move(next);
            changed = true;
        }
    };
    // The sign photo goes first with no activity title, so its read error uses the sign message.
    fill(form.signImagePath, form.signImageBase64, std::nullopt);
    for (SiteActivityEntry &activity : form.activities) {
        for (int slot = 0; slot < activity.slotCount(); ++slot)
            fill(activity.imagePaths[slot], activity.imageBase64[slot], activity.title);
    }
    return changed;
}

bool takeEmbeddedImages(SiteReportForm &form, const SiteReportForm &filled)
{
    bool taken = false;
    const auto take = [&taken](const std::optional<QString> &path, std::optional<QString> &base64,
                               const std::optional<QString> &filledPath, const std::optional<QString> &filledBase64) {
        // Take a text only when this photo holds none, the copy filled one, and both name the same
        // path. A photo that was re-picked or cleared meanwhile keeps its own state.
        if (hasText(base64) || !hasText(filledBase64) || path != filledPath)
            return;
        base64 = filledBase64;
        taken = true;
    };
    take(form.signImagePath, form.signImageBase64, filled.signImagePath, filled.signImageBase64);
    for (SiteActivityEntry &activity : form.activities) {
        // Activities are matched by uid, not by position, so one moved or removed while the fill
        // ran still gets the right texts or none.
        const auto from = std::find_if(filled.activities.cbegin(), filled.activities.cend(),
                                       [&activity](const SiteActivityEntry &a) { return a.uid == activity.uid; });
        if (from == filled.activities.cend())
            continue;
        // Only slots present in both copies are visited, so slots added or removed during the fill
        // are left as they are.
        for (int slot = 0; slot < activity.slotCount() && slot < from->slotCount(); ++slot)
            take(activity.imagePaths[slot], activity.imageBase64[slot], from->imagePaths[slot], from->imageBase64[slot]);
    }
    return taken;
}

} // namespace sitereport
} // namespace vek
