/*
 * Holds the admin page's ABRA catalogue state and runs its server work as coroutines started with
 * detached(). Each coroutine keeps a QPointer to the area so it touches nothing once the area is
 * gone during an await. The list in m_abras feeds the filtered rows. loadAbras reads it only when
 * it is empty or forced, while the import and the other fresh reads go through fetchFresh and
 * showList, which raises a generation so that an older load's answer is dropped. The import
 * dialog's fields are reset by openImport and copied when the import starts. A delete waits for a
 * yes/no answer held in m_pendingAnswer.
 */
#include "AdminAbraArea.h"

#include "AdminAreaRules.h"
#include "AdminRules.h"
#include "AdminScreenState.h"
#include "AdminStatisticsArea.h"
#include "org/CodeTables.h"
#include "platform/PlatformServices.h"
#include "services/jobs/AbraApi.h"
#include "services/net/DetachedTask.h"
#include "text/Text.h"
#include "UserAction.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSet>

namespace vek {

namespace {

// Empty fields show as "-", so every pill keeps its label and a visible value.
QString pillValue(const QString &value)
{
    return value.isEmpty() ? QStringLiteral("-") : value;
}

} // namespace

AdminAbraArea::AdminAbraArea(AdminScreenState *screen) : AdminArea(screen)
{
    // Fills the import dialog's defaults, so its properties hold a BU, an LPG selection and a
    // phase before the dialog is first opened.
    openImport();
}

AdminAbraArea::~AdminAbraArea() = default;

QVariantList AdminAbraArea::rows() const
{
    QVariantList out;
    // Rows are rebuilt from the whole list on each read, skipping ABRAs that do not match the
    // trimmed search; the row count is always shown as a number.
    for (const AbraSummary &abra : m_abras) {
        if (!admin::abraMatchesSearch(abra, m_search))
            continue;
        out.append(QVariantMap{
            {QStringLiteral("id"), qint64(abra.id)},
            {QStringLiteral("title"), abra.title},
            {QStringLiteral("activity"), abra.activity},
            {QStringLiteral("pills"),
             QStringList{QStringLiteral("LBU: ") + pillValue(abra.lbu), QStringLiteral("LPG: ") + pillValue(abra.lpg),
                         QStringLiteral("Fase: ") + pillValue(abra.phase),
                         QStringLiteral("Versjon: ") + pillValue(abra.version),
                         QStringLiteral("Punkter: ") + QString::number(abra.rowCount)}},
        });
    }
    return out;
}

QStringList AdminAbraArea::phases() const
{
    return admin::abraPhases();
}

QStringList AdminAbraArea::buChoices() const
{
    return org::keysOf(org::lbuLpgTable());
}

QStringList AdminAbraArea::importLpgChoices() const
{
    return admin::importLpgChoices(m_importBu);
}

QString AdminAbraArea::importLpgText() const
{
    return admin::lpgText(importLpgChoices(), m_importLpg);
}

void AdminAbraArea::setSearch(const QString &text)
{
    // Compared as typed, so adding a blank still stores it and notifies even though the trimmed
    // filter is unchanged.
    if (text == m_searchText)
        return;
    m_searchText = text;
    m_search = text::trim(text);
    emit listChanged();
}

void AdminAbraArea::load(bool force)
{
    detached(loadAbras(force));
}

QCoro::Task<> AdminAbraArea::loadAbras(bool force)
{
    QPointer self(this);
    // An empty list counts as not loaded, so entering the area reads again until the server
    // returns at least one ABRA; while a load runs, every further call returns at once, forced or
    // not.
    if (m_loading || (!m_abras.isEmpty() && !force))
        co_return;
    m_loading = true;
    emit busyChanged();
    const int generation = m_listGeneration;
    const std::shared_ptr<AbraApi> api = screen()->abraApi();
    std::optional<QList<AbraSummary>> list;
    try {
        // Any failure leaves list empty, and it is reported below as a message rather than thrown.
        list = co_await api->fetchAbras();
    } catch (...) {
    }
    if (!self)
        co_return;
    m_loading = false;
    // A list read afresh meanwhile is newer than this answer.
    if (generation != m_listGeneration) {
        emit busyChanged();
        co_return;
    }
    if (list) {
        m_abras = std::move(*list);
        emit listChanged();
    } else {
        emit message(QStringLiteral("Kunne ikke hente ABRA-metadata akkurat nå."));
    }
    emit busyChanged();
}

QCoro::Task<std::optional<QList<AbraSummary>>> AdminAbraArea::fetchFresh(std::shared_ptr<AbraApi> api)
{
    std::optional<QList<AbraSummary>> list;
    try {
        list = co_await api->fetchFreshAbras();
    } catch (...) {
    }
    co_return list;
}

void AdminAbraArea::showList(const QList<AbraSummary> &list)
{
    // Each list shown this way outdates every load in flight: a load that started at generation 3
    // sees 4 after this and discards its result.
    ++m_listGeneration;
    m_abras = list;
    emit listChanged();
}

QCoro::Task<std::optional<QList<AbraSummary>>> AdminAbraArea::reloadFromServer()
{
    QPointer self(this);
    const std::shared_ptr<AbraApi> api = screen()->abraApi();
    // Unlike loadAbras, this ignores m_loading and the loaded state, so it runs alongside a load
    // and wins over it through showList.
    std::optional<QList<AbraSummary>> list = co_await fetchFresh(api);
    if (!self || !list)
        co_return std::nullopt;
    showList(*list);
    co_return list;
}

// ---- import -------------------------------------------------------------------------------------

void AdminAbraArea::openImport()
{
    // While an import runs the dialog keeps its values; a reset would clear the path and message
    // shown for it.
    if (m_importing)
        return;
    m_importTitle.clear();
    m_importVersion.clear();
    m_importBu = QStringLiteral("GRLU");
    m_importLpg = admin::keptLpgSelection({}, importLpgChoices());
    m_importPhase = admin::abraPhases().first();
    m_importPath.clear();
    m_importMessage.clear();
    emit importChanged();
}

void AdminAbraArea::chooseImportBu(const QString &bu)
{
    if (bu.isEmpty() || m_importing)
        return;
    m_importBu = bu;
    // The LPG choices depend on the BU, so the selection starts over from an empty one for the new
    // BU.
    m_importLpg = admin::keptLpgSelection({}, importLpgChoices());
    emit importChanged();
}

void AdminAbraArea::setImportLpg(const QString &code, bool on)
{
    // Codes not offered for the current BU are ignored; the toggled set is then passed through
    // keptLpgSelection against the same choices.
    if (m_importing || !importLpgChoices().contains(code))
        return;
    m_importLpg = admin::keptLpgSelection(admin::toggledProductGroup(m_importLpg, code, on), importLpgChoices());
    emit importChanged();
}

void AdminAbraArea::chooseImportPhase(const QString &phase)
{
    if (phase.isEmpty() || m_importing)
        return;
    m_importPhase = phase;
    emit importChanged();
}

void AdminAbraArea::setImportTitle(const QString &text)
{
    if (text == m_importTitle)
        return;
    m_importTitle = text;
    emit importChanged();
}

void AdminAbraArea::setImportVersion(const QString &text)
{
    if (text == m_importVersion)
        return;
    m_importVersion = text;
    emit importChanged();
}

void AdminAbraArea::setImportPath(const QString &path)
{
    // Clears any earlier message and notifies even for the same path.
    m_importPath = path;
    m_importMessage.clear();
    emit importChanged();
}

void AdminAbraArea::pickImportFile()
{
    detached(pickFile());
}

QCoro::Task<> AdminAbraArea::pickFile()
{
    QPointer self(this);
    const QStringList paths = co_await PlatformServices::instance().pickFiles(
        QStringLiteral("Velg ABRA-fil"), {QStringLiteral("ABRA-filer (*.xlsx *.xls)")}, false);
    // An empty list (the picker closed without a choice) changes nothing, and neither does a pick
    // that returns after an import has started.
    if (!self || paths.isEmpty() || m_importing)
        co_return;
    setImportPath(paths.first());
}

void AdminAbraArea::runImport()
{
    detached(importAbra());
}

void AdminAbraArea::showImportMessage(const QString &text)
{
    // The dialog's veil covers the page's snack bar, so the dialog repeats the text.
    m_importMessage = text;
    emit importChanged();
    emit message(text);
}

QCoro::Task<> AdminAbraArea::importAbra()
{
    QPointer self(this);
    if (m_importing)
        co_return;
    // Both checks run before any state changes, so a missing path or file only shows its message
    // and leaves m_importing false.
    const QString path = text::trim(m_importPath);
    if (path.isEmpty()) {
        showImportMessage(QStringLiteral("Velg én ABRA-fil."));
        co_return;
    }
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile()) {
        showImportMessage(QStringLiteral("Fant ikke ABRA-filen."));
        co_return;
    }
    // The import, the reload that finds the new ABRA and its metadata are one action: it runs to
    // its end from the copies below also when the admin page has closed meanwhile, and then tells
    // its outcome on the page shown.
    const UserAction action(this);
    m_importing = true;
    m_importMessage.clear();
    emit importChanged();

    // The dialog's choices as they were when the import started.
    const QString fileName = info.fileName();
    const QString title = text::trim(m_importTitle);
    const QString version = text::trim(m_importVersion);
    const QString bu = m_importBu;
    const QString lpg = importLpgText();
    const QString phase = text::trim(m_importPhase);
    // The ids known before the upload let abraImportTarget tell the new ABRA apart from older ones
    // with the same file name.
    QSet<std::int64_t> idsBefore;
    for (const AbraSummary &abra : m_abras)
        idsBefore.insert(abra.id);
    const std::shared_ptr<AbraApi> api = screen()->abraApi();

    bool ok = true;
    QString refusal;
    bool metadataSaved = false;
    std::optional<AbraImportResult> result;
    try {
        // Read and encoded on the reader pool within the import's limit (an ABRA workbook is a few
        // hundred kilobytes; anything far larger is no ABRA file).
        auto writing = action.start([&] { return api->importSingleAbraFileAt(path, lpg); });
        result = co_await std::move(writing);
    } catch (const upload::UploadRefused &refused) {
        ok = false;
        refusal = refused.message();
    } catch (...) {
        ok = false;
    }
    if (ok) {
        // The metadata goes only to an ABRA of the server's own list as it is after the import:
        // a list held from before, or the client's last good one, may lack the new ABRA and offer
        // an older one of the same file name instead.
        const std::optional<QList<AbraSummary>> fresh = co_await fetchFresh(api);
        // The list is shown only while the area lives, but fresh is used below either way to find
        // the target.
        if (self && fresh)
            showList(*fresh);
        // Awaited, so the statistics are read again before the metadata step starts; skipped when
        // no statistics area is set.
        if (self && m_statistics)
            co_await m_statistics->loadStatistics(true);
        const std::optional<AbraSummary> target =
            fresh ? admin::abraImportTarget(*fresh, idsBefore, fileName) : std::nullopt;
        if (target) {
            try {
                auto writing = action.start([&] {
                    // A blank title or version keeps the target's own; activity always comes from
                    // the target, and BU, LPG and phase come from the copies taken at the start.
                    return api->updateAbraMetadata(target->id, title.isEmpty() ? target->title : title,
                                                   target->activity, version.isEmpty() ? target->version : version,
                                                   bu, lpg, phase);
                });
                co_await std::move(writing);
                metadataSaved = true;
            } catch (...) {
            }
            // Read again after the save so the list shows the written metadata; the result is not
            // used here.
            if (self && metadataSaved)
                co_await reloadFromServer();
        }
    }
    if (!self) {
        // With the area gone, the outcome goes through the UserAction; metadataSaved is false both
        // when no target was found and when the write failed.
        action.report(!ok ? (refusal.isEmpty() ? importFailedText() : refusal) : importedText(metadataSaved));
        co_return;
    }
    m_importing = false;
    emit importChanged();
    if (!ok) {
        showImportMessage(refusal.isEmpty() ? importFailedText() : refusal);
        co_return;
    }
    // The result text is built from what the upload returned, while the snack bar only tells
    // whether the metadata was saved.
    m_resultMessage = admin::importResultText(result);
    emit resultMessageChanged();
    emit importFinished();
    emit message(importedText(metadataSaved));
}

QString AdminAbraArea::importFailedText()
{
    return QStringLiteral("Kunne ikke importere ABRA.");
}

QString AdminAbraArea::importedText(bool metadataSaved)
{
    return metadataSaved ? QStringLiteral("ABRA er importert og metadata lagret.")
                         : QStringLiteral("ABRA er importert, men metadata ble ikke lagret.");
}

// ---- metadata -----------------------------------------------------------------------------------

QVariantMap AdminAbraArea::editorValues(qint64 id) const
{
    for (const AbraSummary &abra : m_abras) {
        if (abra.id == id) {
            // The phase goes through admin::editorPhaseOf, and the other fields are passed as
            // stored; an unknown id gives an empty map.
            return {{QStringLiteral("title"), abra.title},     {QStringLiteral("activity"), abra.activity},
                    {QStringLiteral("version"), abra.version}, {QStringLiteral("lbu"), abra.lbu},
                    {QStringLiteral("lpg"), abra.lpg},         {QStringLiteral("phase"), admin::editorPhaseOf(abra.phase)}};
        }
    }
    return {};
}

void AdminAbraArea::saveMetadata(qint64 id, const QString &title, const QString &activity, const QString &version,
                                 const QString &lbu, const QString &lpg, const QString &phase)
{
    detached(saveAbraMetadata(id, title, activity, version, lbu, lpg, phase));
}

QCoro::Task<> AdminAbraArea::saveAbraMetadata(std::int64_t id, QString title, QString activity, QString version,
                                              QString lbu, QString lpg, QString phase)
{
    QPointer self(this);
    m_savingMetadata = true;
    emit busyChanged();
    const std::shared_ptr<AbraApi> api = screen()->abraApi();
    bool ok = true;
    const PendingSaves::Hold action = PendingSaves::action();
    try {
        auto writing = action.start([&] {
            // Every field is trimmed only here when sent, so the editor may pass raw text.
            return api->updateAbraMetadata(id, text::trim(title), text::trim(activity), text::trim(version),
                                           text::trim(lbu), text::trim(lpg), text::trim(phase));
        });
        co_await std::move(writing);
    } catch (...) {
        ok = false;
    }
    if (!self)
        co_return;
    if (ok) {
        // On success the list is read again, forced, so the rows show the saved values.
        load(true);
        emit message(QStringLiteral("ABRA-metadata er lagret."));
    } else {
        emit message(QStringLiteral("Kunne ikke lagre ABRA-metadata."));
    }
    m_savingMetadata = false;
    emit busyChanged();
}

// ---- delete -------------------------------------------------------------------------------------

void AdminAbraArea::askDelete(qint64 id)
{
    // An id not in the list asks nothing; a found one asks with no follow-up.
    for (const AbraSummary &abra : m_abras) {
        if (abra.id == id) {
            askDelete(abra, {});
            return;
        }
    }
}

void AdminAbraArea::askDelete(const AbraSummary &abra, std::function<void()> done)
{
    // A question still open gets its no first.
    answerQuestion(false);
    QPointer self(this);
    // The callback holds a guarded pointer and copies of the ABRA and done, so it stays valid
    // whichever comes first, the answer or the area's end; a no runs done directly, a yes runs it
    // after the delete.
    m_pendingAnswer = [self, abra, done](bool yes) {
        if (!self)
            return;
        if (yes)
            detached(self->deleteThen(abra, done));
        else if (done)
            done();
    };
    emit questionAsked(QStringLiteral("Slett ABRA"),
                       QStringLiteral("Vil du slette \"%1\" fra databasen? Dette kan ikke angres.").arg(abra.title),
                       QStringLiteral("Slett"));
}

void AdminAbraArea::answerQuestion(bool yes)
{
    if (!m_pendingAnswer)
        return;
    // Moved out and cleared before the call, so a callback that asks a new question leaves that
    // one pending, and a second answer finds nothing to answer.
    const std::function<void(bool)> pending = std::move(m_pendingAnswer);
    m_pendingAnswer = nullptr;
    pending(yes);
}

QCoro::Task<> AdminAbraArea::deleteThen(AbraSummary abra, std::function<void()> done)
{
    QPointer self(this);
    co_await deleteAbra(abra);
    if (self && done)
        done();
}

QVariantList AdminAbraArea::deletingIdValues() const
{
    QVariantList ids;
    for (const std::int64_t id : m_deletingIds)
        ids.append(qint64(id));
    return ids;
}

void AdminAbraArea::setDeleting(std::int64_t id, bool on)
{
    if (on)
        m_deletingIds.insert(id);
    else
        m_deletingIds.remove(id);
    emit busyChanged();
}

QCoro::Task<> AdminAbraArea::deleteAbra(AbraSummary abra)
{
    // One request per ABRA: a second yes while its delete runs sends nothing.
    if (m_deletingIds.contains(abra.id))
        co_return;
    QPointer self(this);
    // Marked before the request, so a repeated yes during the await finds the id and returns.
    setDeleting(abra.id, true);
    const std::shared_ptr<AbraApi> api = screen()->abraApi();
    bool ok = true;
    const PendingSaves::Hold action = PendingSaves::action();
    try {
        auto writing = action.start([&] { return api->deleteAbra(abra.id); });
        co_await std::move(writing);
    } catch (...) {
        ok = false;
    }
    if (!self)
        co_return;
    if (ok) {
        // The reloads are started, not awaited; the forced list load does nothing while another
        // load runs.
        load(true);
        if (m_statistics)
            m_statistics->load(true);
        m_resultMessage = QStringLiteral("ABRA-en \"%1\" er slettet fra databasen.").arg(abra.title);
        emit resultMessageChanged();
        emit message(QStringLiteral("\"%1\" er slettet.").arg(abra.title));
    } else {
        emit message(QStringLiteral("Kunne ikke slette valgt ABRA."));
    }
    setDeleting(abra.id, false);
}

} // namespace vek
