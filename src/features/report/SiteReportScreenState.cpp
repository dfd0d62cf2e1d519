/*
 * Backs the site report page. It holds a SiteReportForm and turns it into view maps, and it
 * applies the page's edits to activities, check points and photo slots. When the job is set, a
 * queued load fetches the stored document and applies it. A reader-pool photo fill follows, and
 * its texts are merged back by uid. Saves share one SiteReportSaveRun at a time: they fill photos
 * from a copy of the form, serialize it and send it. Callers with feedback get snack bar messages,
 * and silent callers get an error rethrown from the run. The kept-conflict choice hooks in both
 * before sending and after choosing.
 */
#include "SiteReportScreenState.h"

#include "AiRewriteButtonState.h"
#include "Navigator.h"
#include "UserAction.h"
#include "PhotoCompression.h"
#include "PickedPhotos.h"
#include "platform/AppFolders.h"
#include "platform/PlatformServices.h"
#include "platform/ReaderPool.h"
#include "platform/Wakeup.h"
#include "services/jobs/JobStateApi.h"
#include "services/jobs/KeptSaves.h"
#include "services/net/ApiException.h"
#include "services/saves/PendingSaves.h"
#include "services/saves/SaveQueue.h"
#include "text/Text.h"

#include <QCoroFuture>

#include <QMetaObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QScopeGuard>
#include <QVariantMap>

namespace vek {

// The fixed user-facing lines are kept in functions so every caller uses the same text.
QString SiteReportScreenState::savedText()
{
    return QStringLiteral("Anleggsrapport lagret.");
}

QString SiteReportScreenState::savedLocallyText()
{
    return QStringLiteral("Anleggsrapport lagret lokalt på enheten.");
}

QString SiteReportScreenState::saveFailedText()
{
    return QStringLiteral("Kunne ikke lagre anleggsrapport akkurat nå.");
}

QString SiteReportScreenState::notSavedToServerText()
{
    return QStringLiteral(
        "Anleggsrapporten ble ikke lagret til serveren. Prøv å lagre på nytt før du genererer Word-rapport.");
}

QString SiteReportScreenState::loadFailedText()
{
    return QStringLiteral("Kunne ikke laste anleggsrapporten.");
}

QString SiteReportScreenState::notLoadedText()
{
    return QStringLiteral("Anleggsrapporten er ikke lastet. Last den på nytt før du lagrer.");
}

QString SiteReportScreenState::tooLargeText()
{
    return QStringLiteral("Bildet er for stort. Velg et mindre bilde eller ta bildet på nytt.");
}

// Gives the rewrite button a text target for one activity's description, found by uid on each
// access rather than held as a pointer.
SiteActivityDescription::SiteActivityDescription(SiteReportScreenState *state, quint64 uid, QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_uid(uid)
{
}

// With no state the description reads as empty, and the setter below does nothing.
QString SiteActivityDescription::text() const
{
    return m_state ? m_state->descriptionOf(m_uid) : QString();
}

void SiteActivityDescription::setText(const QString &text)
{
    if (m_state)
        m_state->setDescriptionOf(m_uid, text);
}

// The JobStateApi is held by shared_ptr so running coroutines can copy it and keep it alive after
// the page is gone.
SiteReportScreenState::SiteReportScreenState(QObject *parent)
    : QObject(parent)
    , m_jobStateApi(std::make_shared<JobStateApi>())
    , m_keptChoice(new KeptConflictState(this))
{
    m_keptChoice->setSiteReport(true);
    // The form as it stands goes with the kept report the user sends: saved first, it is kept with
    // it (the choice still waits), so the choice sends what the page shows.
    m_keptChoice->setBeforeSending([self = QPointer(this)]() -> QCoro::Task<> {
        // The form is saved only once it has been loaded, so a page that never got the stored
        // report cannot overwrite it through the choice.
        if (!self || !self->m_loaded)
            co_return;
        // Without feedback, a failed save throws, and the failure is swallowed here.
        QCoro::Task<> saving = self->persistReport(false);
        try {
            co_await std::move(saving);
        } catch (...) {
            // Kept with the waiting one, not sent: as the choice expects.
        }
    });
    // After the choice the page shows the report as it is now.
    // After the choice the page shows the report as it is now: a read under way may have read it
    // as it was before, so it is read again once that one has ended.
    connect(m_keptChoice, &KeptConflictState::chosen, this, [this] {
        // A choice made during a load sets m_readAgain, which loadReportState checks when it ends.
        // Otherwise a loaded page reloads at once, and an unloaded one waits for its retry.
        if (m_loading)
            m_readAgain = true;
        else if (m_loaded)
            loadReportState();
    });
}

SiteReportScreenState::~SiteReportScreenState()
{
    // Raises the shared flag that the load's photo fill checks, so a fill still running on the
    // reader pool stops before its next file.
    m_closing->store(true);
}

QVariant SiteReportScreenState::jobVariant() const
{
    return m_job ? QVariant::fromValue(*m_job) : QVariant();
}

void SiteReportScreenState::setJob(const QVariant &argument)
{
    std::optional<Job> job;
    // Only a QVariant that holds a Job counts; anything else sets the job to none.
    if (argument.metaType() == QMetaType::fromType<Job>())
        job = argument.value<Job>();
    m_job = std::move(job);
    emit jobChanged();
    // The job's title and date are copied into the form only on the first call. Later calls leave
    // what the user typed or what was loaded.
    if (!m_initialized) {
        m_initialized = true;
        m_form.jobName = m_job ? m_job->title : QString();
        m_form.date = m_job ? m_job->scheduledDate : QString();
    }
    emit formChanged();
    emit busyChanged();
    // With no job the kept choice gets -1 as its id.
    m_keptChoice->setJobId(m_job ? m_job->id : -1);
    // A repeat call for the job already loaded starts no second read; a different job id starts a
    // new one.
    if (!m_job || m_loadedJobId == m_job->id)
        return;
    m_loadedJobId = m_job->id;
    // Right after the current frame, once the page is in place.
    QPointer self(this);
    // Queued, not called directly; the QPointer drops the load if the page is destroyed before the
    // queue runs.
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self)
                self->loadReportState();
        },
        Qt::QueuedConnection);
}

// Each form setter emits only when the value really changes, so a binding writing back the same
// text does not loop.
void SiteReportScreenState::setJobName(const QString &text)
{
    if (m_form.jobName == text)
        return;
    m_form.jobName = text;
    emit formChanged();
}

void SiteReportScreenState::setDate(const QString &text)
{
    if (m_form.date == text)
        return;
    m_form.date = text;
    emit formChanged();
}

void SiteReportScreenState::setSerialNumber(const QString &text)
{
    if (m_form.serialNumber == text)
        return;
    m_form.serialNumber = text;
    emit formChanged();
}

void SiteReportScreenState::setWorkDescription(const QString &text)
{
    if (m_form.workDescription == text)
        return;
    m_form.workDescription = text;
    emit formChanged();
}

void SiteReportScreenState::setActivityTitle(const QString &text)
{
    if (m_activityTitle == text)
        return;
    m_activityTitle = text;
    emit activityTitleChanged();
}

// A photo counts as present when it has either a path or Base64 text.
bool SiteReportScreenState::hasSignImage() const
{
    return sitereport::hasText(m_form.signImagePath) || sitereport::hasText(m_form.signImageBase64);
}

// Saving takes precedence over loading when both are under way.
QString SiteReportScreenState::progressText() const
{
    if (m_saving)
        return QStringLiteral("Lagrer anleggsrapport...");
    if (m_loading)
        return QStringLiteral("Laster anleggsrapport...");
    return {};
}

// Rebuilt on every read. Each slot map pairs the path, Base64 and caption at the same index, and
// each activity carries its uid so the view can address it after moves.
QVariantList SiteReportScreenState::activities() const
{
    QVariantList list;
    const int count = int(m_form.activities.size());
    for (int i = 0; i < count; ++i) {
        const SiteActivityEntry &activity = m_form.activities[i];
        QVariantList slotViews;
        for (int s = 0; s < activity.slotCount(); ++s) {
            slotViews.append(QVariantMap{
                {QStringLiteral("path"), activity.imagePaths[s].value_or(QString())},
                {QStringLiteral("base64"), activity.imageBase64[s].value_or(QString())},
                {QStringLiteral("caption"), activity.imageDescriptions[s]},
                {QStringLiteral("hasPhoto"), activity.slotHasPhoto(s)},
            });
        }
        QVariantList checks;
        for (const SiteCheckEntry &check : activity.selectedChecks) {
            checks.append(QVariantMap{
                {QStringLiteral("label"), check.label},
                {QStringLiteral("hasMoment"), check.hasMoment},
                {QStringLiteral("momentValue"), check.momentValue},
                {QStringLiteral("momentText"), check.momentText},
            });
        }
        // canMoveUp and canMoveDown come from the position, so the first and last cards lose one
        // arrow each.
        list.append(QVariantMap{
            {QStringLiteral("uid"), activity.uid},
            {QStringLiteral("title"), activity.title},
            {QStringLiteral("description"), activity.description},
            {QStringLiteral("deviation"), activity.deviation},
            {QStringLiteral("slots"), slotViews},
            {QStringLiteral("checks"), checks},
            {QStringLiteral("pendingCheck"), activity.pendingCheck},
            {QStringLiteral("customCheck"), activity.customCheck},
            {QStringLiteral("momentValue"), activity.momentValue},
            {QStringLiteral("momentText"), activity.momentText},
            {QStringLiteral("canMoveUp"), i > 0},
            {QStringLiteral("canMoveDown"), i < count - 1},
            {QStringLiteral("canAddSlot"), sitereport::canAddSlot(m_form, i)},
            {QStringLiteral("limitLine"), sitereport::slotLimitLine(m_form, i)},
        });
    }
    return list;
}

Json SiteReportScreenState::serializeSiteReport() const
{
    return sitereport::serialize(m_form);
}

// The guard emits all three signals even when apply throws partway, so the view shows what was
// read before the error.
void SiteReportScreenState::applySiteReport(const Json &document)
{
    const auto rebuild = qScopeGuard([this] {
        emit formChanged();
        emit signImageChanged();
        emit activitiesChanged();
    });
    // The fallbacks are the job's title and date; each read activity gets a fresh uid from the
    // counter shared with addActivity, so uids never repeat while the page lives.
    sitereport::apply(m_form, document, m_job ? m_job->title : QString(), m_job ? m_job->scheduledDate : QString(),
                      [this] { return ++m_nextUid; });
    // Runs only when apply did not throw; it drops rewrite buttons whose activity no longer
    // exists.
    dropGoneRewrites();
}

void SiteReportScreenState::notify(const QString &text)
{
    emit snackBarShown(text);
    // The signal always fires; the window's snack bar shows the text only when a Navigator is
    // found for this object.
    if (Navigator *navigator = Navigator::of(this))
        navigator->showSnackBar(text, 4000);
}

void SiteReportScreenState::setLoading(bool value)
{
    if (m_loading == value)
        return;
    m_loading = value;
    emit busyChanged();
}

void SiteReportScreenState::setSaving(bool value)
{
    if (m_saving == value)
        return;
    m_saving = value;
    emit busyChanged();
}

// Bounds-checked access by position; any index out of range gives null, so the QML-facing methods
// below can simply return.
SiteActivityEntry *SiteReportScreenState::activity(int index)
{
    return index >= 0 && index < m_form.activities.size() ? &m_form.activities[index] : nullptr;
}

SiteActivityEntry *SiteReportScreenState::activityByUid(quint64 uid)
{
    for (SiteActivityEntry &entry : m_form.activities) {
        if (entry.uid == uid)
            return &entry;
    }
    return nullptr;
}

const SiteActivityEntry *SiteReportScreenState::activityByUid(quint64 uid) const
{
    for (const SiteActivityEntry &entry : m_form.activities) {
        if (entry.uid == uid)
            return &entry;
    }
    return nullptr;
}

// Returns null for a value that is not a number, or for an unknown uid.
AiRewriteButtonState *SiteReportScreenState::descriptionRewrite(const QVariant &uidValue)
{
    bool ok = false;
    const quint64 uid = uidValue.toULongLong(&ok);
    if (!ok || !activityByUid(uid))
        return nullptr;
    // One button per uid, reused on later calls, so its state survives rebuilds of the activity
    // list.
    if (AiRewriteButtonState *kept = m_rewrites.value(uid))
        return kept;
    auto *rewrite = new AiRewriteButtonState(this);
    // Owned by C++ and parented to the page, so QML garbage collection never deletes a button
    // still kept in m_rewrites.
    QQmlEngine::setObjectOwnership(rewrite, QQmlEngine::CppOwnership);
    // In the page's context, so that it finds the window's snack bar ("Bruk forslaget").
    if (QQmlContext *context = qmlContext(this))
        QQmlEngine::setContextForObject(rewrite, context);
    rewrite->setProperty("contextLabel", QStringLiteral("Beskrivelse av utført arbeid i anleggsrapport"));
    // The target is parented to the button and deleted with it.
    rewrite->setTarget(new SiteActivityDescription(this, uid, rewrite));
    connect(rewrite, &AiRewriteButtonState::message, this, &SiteReportScreenState::notify);
    m_rewrites.insert(uid, rewrite);
    return rewrite;
}

QString SiteReportScreenState::descriptionOf(quint64 uid) const
{
    const SiteActivityEntry *entry = activityByUid(uid);
    return entry ? entry->description : QString();
}

// Emits only for a real change to an existing activity.
void SiteReportScreenState::setDescriptionOf(quint64 uid, const QString &text)
{
    SiteActivityEntry *entry = activityByUid(uid);
    if (!entry || entry->description == text)
        return;
    entry->description = text;
    emit activitiesChanged();
}

// The erase returns the next iterator, so removal during the walk skips no entry. deleteLater,
// rather than delete, lets a button still on the call stack finish first.
void SiteReportScreenState::dropGoneRewrites()
{
    for (auto it = m_rewrites.begin(); it != m_rewrites.end();) {
        if (activityByUid(it.key())) {
            ++it;
            continue;
        }
        // A rewrite still under way finds itself gone when its answer comes, and ends.
        if (it.value())
            it.value()->deleteLater();
        it = m_rewrites.erase(it);
    }
}

// ---- activities and check points ----------------------------------------------------------------

void SiteReportScreenState::setActivityText(int index, const QString &key, const QString &text)
{
    // Unknown keys are ignored. No signal is emitted, so typing does not rebuild the activities
    // list; the change is in the form for the next save or rebuild.
    SiteActivityEntry *entry = activity(index);
    if (!entry)
        return;
    if (key == QLatin1String("description"))
        entry->description = text;
    else if (key == QLatin1String("deviation"))
        entry->deviation = text;
    else if (key == QLatin1String("customCheck"))
        entry->customCheck = text;
    else if (key == QLatin1String("momentValue"))
        entry->momentValue = text;
    else if (key == QLatin1String("momentText"))
        entry->momentText = text;
}

// Like setActivityText, this stores the caption without rebuilding the list, and ignores slot
// indexes out of range.
void SiteReportScreenState::setSlotCaption(int index, int slot, const QString &text)
{
    SiteActivityEntry *entry = activity(index);
    if (entry && slot >= 0 && slot < entry->slotCount())
        entry->imageDescriptions[slot] = text;
}

void SiteReportScreenState::setCheckText(int index, int check, const QString &key, const QString &text)
{
    SiteActivityEntry *entry = activity(index);
    // Only a torque check takes moment text; for other checks the call does nothing.
    if (!entry || check < 0 || check >= entry->selectedChecks.size() || !entry->selectedChecks[check].hasMoment)
        return;
    if (key == QLatin1String("momentValue"))
        entry->selectedChecks[check].momentValue = text;
    else if (key == QLatin1String("momentText"))
        entry->selectedChecks[check].momentText = text;
}

// Takes the title from the page's input field; a blank title shows a hint and adds nothing.
void SiteReportScreenState::addActivity()
{
    const QString title = text::trim(m_activityTitle);
    if (title.isEmpty()) {
        notify(QStringLiteral("Skriv inn en aktivitet før du legger den til."));
        return;
    }
    SiteActivityEntry entry = SiteActivityEntry::make(title);
    // A fresh uid from the same counter that apply uses.
    entry.uid = ++m_nextUid;
    m_form.activities.append(std::move(entry));
    setActivityTitle(QString());
    emit activitiesChanged();
}

void SiteReportScreenState::removeActivity(int index)
{
    if (!activity(index))
        return;
    m_form.activities.removeAt(index);
    // Removing an activity also drops its rewrite button, since that button's target would find no
    // activity.
    dropGoneRewrites();
    emit activitiesChanged();
}

void SiteReportScreenState::moveActivity(int index, int step)
{
    const int target = index + step;
    // step is relative: -1 moves up, +1 moves down. A target outside the list does nothing.
    if (!activity(index) || target < 0 || target >= m_form.activities.size())
        return;
    m_form.activities.move(index, target);
    emit activitiesChanged();
}

void SiteReportScreenState::chooseCheckOption(int index, const QString &choice)
{
    setPendingCheck(index, choice);
    // The custom and torque options only become pending and wait for input; every other option is
    // added at once and clears the pending choice.
    if (choice != sitereport::customLabel() && choice != sitereport::momentLabel())
        addCheckToActivity(index, choice);
    emit activitiesChanged();
}

void SiteReportScreenState::setPendingCheck(int index, const QString &choice)
{
    SiteActivityEntry *entry = activity(index);
    if (!entry)
        return;
    entry->pendingCheck = choice;
    // Switching away from an option clears the inputs that belong only to it, so a half-typed
    // custom label or torque value does not carry over.
    if (choice != sitereport::customLabel())
        entry->customCheck.clear();
    if (choice != sitereport::momentLabel()) {
        entry->momentValue.clear();
        entry->momentText.clear();
    }
}

void SiteReportScreenState::addCheckToActivity(int index, const QString &choice)
{
    SiteActivityEntry *entry = activity(index);
    if (!entry || choice.isEmpty())
        return;
    // Guards against adding the two input-needing options as plain labels, in case they arrive
    // here directly.
    if (choice == sitereport::customLabel() || choice == sitereport::momentLabel()) {
        entry->pendingCheck = choice;
        return;
    }
    entry->pendingCheck.clear();
    entry->customCheck.clear();
    entry->selectedChecks.append(SiteCheckEntry::make(choice));
}

// Adds the typed custom label; a blank label shows a hint and leaves the pending choice open.
void SiteReportScreenState::addCustomCheckToActivity(int index)
{
    SiteActivityEntry *entry = activity(index);
    if (!entry)
        return;
    const QString label = text::trim(entry->customCheck);
    if (label.isEmpty()) {
        notify(QStringLiteral("Skriv inn et egendefinert sjekkpunkt."));
        return;
    }
    entry->selectedChecks.append(SiteCheckEntry::make(label));
    entry->customCheck.clear();
    entry->pendingCheck.clear();
    emit activitiesChanged();
}

void SiteReportScreenState::addMomentCheckToActivity(int index)
{
    SiteActivityEntry *entry = activity(index);
    if (!entry)
        return;
    const QString value = text::trim(entry->momentValue);
    const QString text = text::trim(entry->momentText);
    // Either field alone is enough; only both blank shows the hint.
    if (value.isEmpty() && text.isEmpty()) {
        notify(QStringLiteral("Skriv inn moment eller fritekst for sjekkpunktet."));
        return;
    }
    SiteCheckEntry check = SiteCheckEntry::make(sitereport::momentLabel());
    check.momentValue = value;
    check.momentText = text;
    entry->selectedChecks.append(std::move(check));
    entry->momentValue.clear();
    entry->momentText.clear();
    entry->pendingCheck.clear();
    emit activitiesChanged();
}

// Ignores indexes out of range for either the activity or the check.
void SiteReportScreenState::removeCheckFromActivity(int index, int check)
{
    SiteActivityEntry *entry = activity(index);
    if (!entry || check < 0 || check >= entry->selectedChecks.size())
        return;
    entry->selectedChecks.removeAt(check);
    emit activitiesChanged();
}

// ---- photos ---------------------------------------------------------------------------------------

void SiteReportScreenState::addImageSlot(int index)
{
    SiteActivityEntry *entry = activity(index);
    if (!entry)
        return;
    // The report-wide limits are checked before the per-activity one, so a full report shows its
    // own message.
    if (sitereport::imageSlotCount(m_form) >= sitereport::kMaxSlots
        || sitereport::selectedImageCount(m_form) >= sitereport::kMaxPhotos) {
        notify(QStringLiteral("Maks 40 bildebokser per anleggsrapport. Del heller bildene over flere rapporter."));
        return;
    }
    if (entry->slotCount() >= sitereport::kMaxSlotsPerActivity) {
        notify(QStringLiteral("Maks 8 bilder per aktivitet. Lag heller en ny aktivitet hvis du trenger flere bilder."));
        return;
    }
    entry->imagePaths.append(std::nullopt);
    entry->imageBase64.append(std::nullopt);
    entry->imageDescriptions.append(QString());
    emit activitiesChanged();
}

void SiteReportScreenState::removeImage(int index, int slot)
{
    SiteActivityEntry *entry = activity(index);
    if (!entry || slot < 0 || slot >= entry->slotCount())
        return;
    // Above the minimum the slot is removed and later slots move up by one. At the minimum it is
    // emptied in place. Example: with 2 slots the slot is cleared; with 3 it is removed.
    if (entry->slotCount() > sitereport::kMinSlotsPerActivity) {
        entry->imagePaths.removeAt(slot);
        entry->imageBase64.removeAt(slot);
        entry->imageDescriptions.removeAt(slot);
    } else {
        entry->imagePaths[slot].reset();
        entry->imageBase64[slot].reset();
        entry->imageDescriptions[slot].clear();
    }
    emit activitiesChanged();
}

// Clears both the path and the text so hasSignImage becomes false.
void SiteReportScreenState::clearSignImage()
{
    m_form.signImagePath.reset();
    m_form.signImageBase64.reset();
    emit signImageChanged();
}

void SiteReportScreenState::pickImageForActivity(int index, int slot)
{
    runPickImageForActivity(index, slot);
}

void SiteReportScreenState::pickSignImage()
{
    runPickSignImage();
}

// Returns the prepared file's path, or none when the dialog is cancelled, the page is gone or the
// photo is too large.
QCoro::Task<std::optional<QString>> SiteReportScreenState::pickImageAsset()
{
    QPointer self(this);
    // Picked for this job's report by this account: no other account's or job's report reads it.
    const pickedphotos::Scope picks = pickedphotos::scopeFor(m_job ? m_job->id : 0);
    const QStringList files = co_await PlatformServices::instance().pickFiles(
        QStringLiteral("Velg bilde"), {QStringLiteral("Bilder (*.png *.jpg *.jpeg *.webp *.bmp *.heic *.heif)")}, false);
    if (!self || files.isEmpty())
        co_return std::nullopt;
    // Decoding and encoding a big photo takes a while: on a reader thread, not the window's.
    const photos::PreparedPhoto prepared = co_await runOnReaderPool(
        [path = files.first(), folder = AppFolders::temp()] { return photos::preparePickedImageFile(path, folder); });
    if (!self)
        co_return std::nullopt;
    // A photo still too large after preparation shows the message and is not remembered.
    if (prepared.kind == photos::PreparedKind::TooLarge) {
        notify(tooLargeText());
        co_return std::nullopt;
    }
    // Only what the user picks here is ever read back from this computer.
    pickedphotos::remember(picks, prepared.path);
    co_return prepared.path;
}

QCoro::Task<> SiteReportScreenState::runPickImageForActivity(int index, int slot)
{
    QPointer self(this);
    SiteActivityEntry *entry = activity(index);
    if (!entry || slot < 0 || slot >= entry->slotCount())
        co_return;
    // The photo limit applies only to an empty slot; replacing a photo does not raise the count.
    if (!sitereport::hasText(entry->imagePaths[slot])
        && sitereport::selectedImageCount(m_form) >= sitereport::kMaxPhotos) {
        notify(QStringLiteral("Maks 40 bilder per anleggsrapport. Del heller bildene over flere rapporter."));
        co_return;
    }
    // The uid is kept across the dialog because the index may point to another card by the time it
    // closes.
    const quint64 uid = entry->uid;
    const std::optional<QString> picked = co_await pickImageAsset();
    if (!self || !picked)
        co_return;
    // The card may have moved or gone while the dialog was open.
    entry = activityByUid(uid);
    // Only the activity is found again. The slot index is still the one from before, so it is
    // checked against the current slot count.
    if (!entry || slot >= entry->slotCount())
        co_return;
    entry->imagePaths[slot] = *picked;
    // The old Base64 is cleared, so the next fill reads the new file instead of keeping the old
    // picture.
    entry->imageBase64[slot].reset();
    emit activitiesChanged();
    const int count = sitereport::selectedImageCount(m_form);
    // Example: picking the 28th photo shows the warning, and so does every pick after it.
    if (count >= sitereport::kManyPhotosWarning)
        notify(QStringLiteral("Rapporten har nå %1 bilder. Mange bilder kan gjøre appen treg på iPad.").arg(count));
}

// Same as the activity pick, but for the single sign photo, which has no count limit.
QCoro::Task<> SiteReportScreenState::runPickSignImage()
{
    QPointer self(this);
    const std::optional<QString> picked = co_await pickImageAsset();
    if (!self || !picked)
        co_return;
    m_form.signImagePath = *picked;
    m_form.signImageBase64.reset();
    emit signImageChanged();
}

// ---- load and save --------------------------------------------------------------------------------

void SiteReportScreenState::retryLoad()
{
    // Only an unloaded page with a job reloads; a loaded page keeps its edits.
    if (m_job && !m_loaded)
        loadReportState();
}

void SiteReportScreenState::openGenerateReportDialog()
{
    // The export saves the report first; while a save runs the button waits for it.
    if (!m_job || m_saving)
        return;
    emit generateReportRequested();
}

QCoro::Task<> SiteReportScreenState::loadReportState()
{
    QPointer self(this);
    // Only one load at a time runs; callers during a load rely on m_readAgain instead.
    if (m_loading || !m_job)
        co_return;
    const std::int64_t jobId = m_job->id;
    const std::shared_ptr<JobStateApi> api = m_jobStateApi;
    // The failure flag is reset before the read so the error line hides while loading.
    m_loadFailed = false;
    setLoading(true);
    bool changed = false;
    bool applied = false;
    try {
        const Json report = co_await api->fetchSiteReport(jobId);
        if (!self)
            co_return;
        applySiteReport(report);
        // Set before the photo fill, so a fill that throws a limit or read error still leaves the
        // page loaded and saveable.
        applied = true;
        // Uses m_closing, so the destructor can stop this fill.
        const FilledForm filled = co_await fillPhotos(jobId, m_closing);
        if (!self)
            co_return;
        changed = filled.changed;
    } catch (...) {
        // A limit broken by the stored report shows at the next "Lagre"; a failed read shows the
        // error line with its retry.
    }
    if (!self)
        co_return;
    // loaded and loadFailed are always opposite after a load ends.
    m_loaded = applied;
    m_loadFailed = !applied;
    setLoading(false);
    emit busyChanged();
    emit signImageChanged();
    emit activitiesChanged();
    // A read requested during this one runs now, and the follow-up save for this read is skipped.
    if (std::exchange(m_readAgain, false)) {
        loadReportState();
        co_return;
    }
    // Photos newly filled from files are saved silently so the stored report carries them; a
    // failed save is ignored here.
    if (changed) {
        try {
            co_await persistReport(false);
        } catch (...) {
        }
    }
}

QCoro::Task<SiteReportScreenState::FilledForm> SiteReportScreenState::fillPhotos(std::int64_t jobId,
                                                                                std::shared_ptr<std::atomic_bool> stop)
{
    QPointer self(this);
    // The lambda captures a copy of the form, so the page can be edited while the reader thread
    // fills.
    QFuture<FilledForm> reading = runOnReaderPool(
        [form = m_form, picks = pickedphotos::scopeFor(jobId), stop]() mutable {
            const bool changed = sitereport::hydrateEmbeddedImages(form, picks, stop.get());
            return FilledForm{std::move(form), changed};
        });
    FilledForm filled = co_await reading;
    // Texts of photos shown from their files: the view stays as it is.
    if (self)
        sitereport::takeEmbeddedImages(m_form, filled.form);
    co_return filled;
}

void SiteReportScreenState::saveReport()
{
    persistReport(true);
}

// Callers with showFeedback get messages and no error. Silent callers get the run's error
// rethrown.
QCoro::Task<> SiteReportScreenState::persistReport(bool showFeedback)
{
    if (!m_job)
        co_return;
    // A silent caller gets an exception here; the save button only returns.
    if (!m_loaded) {
        // Saving a form that never received the stored report would overwrite that report.
        if (!showFeedback)
            throw std::runtime_error(notLoadedText().toStdString());
        co_return;
    }
    std::shared_ptr<SiteReportSaveRun> run = m_saveRun;
    // A save already running is joined rather than doubled. The joining caller waits for it, and
    // that run's feedback setting applies.
    if (!run) {
        run = std::make_shared<SiteReportSaveRun>();
        m_saveRun = run;
        setSaving(true);
        runSaveSequence(run, m_job->id, showFeedback);
    }
    // After this wait only the run (kept alive here) is read: the page may be gone by then.
    if (!run->done) {
        // The wait is skipped when the run has already ended, so a finished signal emitted before
        // it was connected is not missed.
        Wakeup finished;
        finished.on(run.get(), &SiteReportSaveRun::finished);
        co_await finished;
    }
    // Only runs started without feedback store an error, so a feedback run never rethrows.
    if (run->error)
        std::rethrow_exception(run->error);
}

// Takes the run by shared_ptr and the job id by value, so it can finish and signal waiters even
// after the page is destroyed.
QCoro::Task<> SiteReportScreenState::runSaveSequence(std::shared_ptr<SiteReportSaveRun> run, std::int64_t jobId,
                                                     bool showFeedback)
{
    QPointer self(this);
    const std::shared_ptr<JobStateApi> api = m_jobStateApi;
    // Held, and counted as a save of the report under way, from its first step, the read of its
    // photos: a close or a sign-out meanwhile waits for it, and a page opened again meanwhile reads
    // the report only after it.
    const PendingSaves::Hold action = PendingSaves::action();
    const SaveQueue::Sending sending(JobStateApi::siteReportDocument(jobId));
    try {
        // The report as it stood when the save started: the page may change or go meanwhile.
        const std::shared_ptr<std::atomic_bool> toTheEnd;
        // toTheEnd holds no flag, so the fill gets a null stop and ends only on readersStopping,
        // not on the page closing.
        const FilledForm filled = co_await fillPhotos(jobId, toTheEnd);
        const Json document = sitereport::serialize(filled.form);
        const SiteReportSaveResult result = co_await api->saveSiteReport(jobId, document);
        // A silent caller treats a save kept only on the device as a failure, which is what
        // beforeSending and the load's follow-up rely on.
        if (!result.savedToServer && !showFeedback)
            throw std::runtime_error(notSavedToServerText().toStdString());
        // Not sent and not to be sent by itself: the page's card tells why.
        if (self && showFeedback)
            notify(result.savedToServer                          ? savedText()
                   : result.conflict || !result.refused.isEmpty() ? saveFailedText()
                                                                   : savedLocallyText());
    } catch (const SiteReportImageLimitException &limit) {
        // A limit or photo read error shows its own user message; other failures show the general
        // save failure line.
        if (showFeedback) {
            if (self)
                notify(limit.message());
        } else {
            run->error = std::current_exception();
        }
    } catch (...) {
        if (showFeedback) {
            if (self)
                notify(saveFailedText());
        } else {
            run->error = std::current_exception();
        }
    }
    // Page state is reset only while the page exists; the run itself is always finished below.
    if (self) {
        m_saveRun.reset();
        setSaving(false);
    }
    // done is set before the signal, so a waiter that checks done after the signal sees the run as
    // finished.
    run->done = true;
    emit run->finished();
}

} // namespace vek
