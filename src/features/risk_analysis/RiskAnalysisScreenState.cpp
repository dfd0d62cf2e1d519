#include "RiskAnalysisScreenState.h"

#include "ChecklistRules.h"
#include "models/SoloWorkNames.h"
#include "json/JsonDocumentValue.h"
#include "RiskRules.h"
#include "SignatureDrawing.h"
#include "config/TimeLimit.h"
#include "Navigator.h"
#include "config/Durations.h"
#include "services/jobs/AbraApi.h"
#include "services/net/ApiException.h"
#include "services/auth/AuthSession.h"
#include "services/jobs/JobStateApi.h"
#include "services/jobs/OfflineJobStore.h"
#include "services/saves/SaveQueue.h"
#include "services/jobs/SoloWorkApi.h"
#include "text/Text.h"
#include "time/DateTime.h"

#include <QVariantMap>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace vek {

namespace {

QString nowText()
{
    return DateTime::nowLocal().toIso();
}

abrafilter::Filter filterOf(const QString &value)
{
    if (value.isEmpty())
        return std::nullopt;
    return value;
}

abrafilter::Filter userValue(QString UserProfile::*field)
{
    const std::optional<UserProfile> &user = AuthSession::currentUser();
    if (!user)
        return std::nullopt;
    return (*user).*field;
}

QString textOf(const Json &object, const char *key)
{
    return checklist::stringValue(object, key).value_or(QString());
}

// The map entries of a list, each copied; anything else is dropped.
Json mapEntries(const Json &list)
{
    Json out = Json::array();
    if (!list.is_array())
        return out;
    for (const Json &entry : list) {
        if (entry.is_object())
            out.push_back(entry);
    }
    return out;
}

// A value coming back from QML takes the kind the document already has: a whole QML number
// stays an integer where the document holds one (QML numbers are always doubles).
Json keepKind(const Json &existing, Json incoming)
{
    if (incoming.is_number_float()) {
        const double value = incoming.get<double>();
        const bool whole = std::isfinite(value) && std::floor(value) == value
            && std::abs(value) < 9.0e15;
        if (whole && !existing.is_number_float())
            return static_cast<std::int64_t>(value);
        return incoming;
    }
    if (incoming.is_object() && existing.is_object()) {
        for (auto it = incoming.begin(); it != incoming.end(); ++it) {
            const auto old = existing.find(it.key());
            it.value() = keepKind(old != existing.end() ? *old : Json(), std::move(it.value()));
        }
        return incoming;
    }
    if (incoming.is_object() || incoming.is_array()) {
        for (Json &element : incoming)
            element = keepKind(Json(), std::move(element));
    }
    return incoming;
}

QCoro::Task<> nothingToSend()
{
    co_return;
}

// Sends one document; holds only copies, so the page may go meanwhile.
QCoro::Task<> sendState(std::shared_ptr<JobStateApi> api, std::int64_t jobId, JobStateModel document)
{
    co_await api->saveJobState(jobId, std::move(document));
}

} // namespace

QString RiskAnalysisScreenState::noJobText() { return QStringLiteral("Ingen oppdrag valgt."); }
QString RiskAnalysisScreenState::loadTimeoutText()
{
    return QStringLiteral("Laster for lenge. Viser siden uten data foreløpig.");
}
QString RiskAnalysisScreenState::loadFailedText() { return QStringLiteral("Kunne ikke laste risikoanalysen."); }
QString RiskAnalysisScreenState::abraListTimeoutText()
{
    return QStringLiteral("ABRA-lista bruker lenger tid på å laste. Prøv igjen om litt.");
}
QString RiskAnalysisScreenState::abraListFailedText()
{
    return QStringLiteral("ABRA-lista kunne ikke lastes akkurat nå.");
}
QString RiskAnalysisScreenState::abraDetailTimeoutText()
{
    return QStringLiteral("Valgt ABRA brukte for lang tid på å laste.");
}
QString RiskAnalysisScreenState::abraDetailFailedText() { return QStringLiteral("Kunne ikke laste valgt ABRA."); }
QString RiskAnalysisScreenState::saveFailedText()
{
    return QStringLiteral("Kunne ikke lagre endringene akkurat nå.");
}
QString RiskAnalysisScreenState::soloWorkStopFailedText()
{
    return QStringLiteral("Kunne ikke stoppe aktiv alenearbeid-oppfølging akkurat nå.");
}

QString RiskAnalysisScreenState::formatTimestamp(const QString &value)
{
    if (value.isEmpty())
        return QString();
    const std::optional<DateTime> time = DateTime::parseIso(value);
    if (!time)
        return value;
    return time->toLocal().format(QStringLiteral("dd.MM.yyyy HH:mm"));
}

RiskAnalysisScreenState::RiskAnalysisScreenState(QObject *parent)
    : QObject(parent)
    , m_abraApi(std::make_shared<AbraApi>())
    , m_jobStateApi(std::make_shared<JobStateApi>())
    , m_offlineStore(std::make_shared<OfflineJobStore>())
    , m_soloWorkApi(std::make_shared<SoloWorkApi>())
    , m_selectedSjaWorkType(checklist::defaultWorkType())
{
    // Each save is built when it starts, from the page as it is then.
    m_saves = SaveQueue::create([self = QPointer(this)]() -> QCoro::Task<> {
        if (!self || !self->m_job || !self->m_loaded)
            return nothingToSend();
        return sendState(self->m_jobStateApi, self->m_job->id, self->buildDocument());
    });
    connect(m_saves.get(), &SaveQueue::runningChanged, this, [this] { setSaving(m_saves->running()); });
    connect(m_saves.get(), &SaveQueue::saveEnded, this, [this](bool ok) {
        if (!ok)
            setStatusMessage(saveFailedText());
    });
    connect(this, &RiskAnalysisScreenState::selectionChanged, this, &RiskAnalysisScreenState::basisChanged);
    connect(this, &RiskAnalysisScreenState::confirmedAbrasChanged, this, &RiskAnalysisScreenState::basisChanged);
    connect(this, &RiskAnalysisScreenState::otherRisksChanged, this, &RiskAnalysisScreenState::basisChanged);
    connect(this, &RiskAnalysisScreenState::selectionChanged, this, &RiskAnalysisScreenState::abraProgressChanged);
    connect(this, &RiskAnalysisScreenState::confirmedAbrasChanged, this, &RiskAnalysisScreenState::abraProgressChanged);
}

RiskAnalysisScreenState::~RiskAnalysisScreenState()
{
    // A save still waiting (for its timer or behind a running save) sends the page's last values.
    m_saves->disconnect(this);
    if (m_loaded && m_job)
        m_saves->close([api = m_jobStateApi, jobId = m_job->id, document = buildDocument()] {
            return sendState(api, jobId, document);
        });
}

void RiskAnalysisScreenState::start(const QVariant &routeArgument)
{
    if (m_initialized)
        return;
    if (routeArgument.metaType() == QMetaType::fromType<Job>())
        m_job = routeArgument.value<Job>();
    m_initialized = true;
    emit statusChanged();
    [](QPointer<RiskAnalysisScreenState> self) -> QCoro::Task<> {
        try {
            if (self)
                co_await self->loadScreen();
        } catch (...) {
        }
    }(this);
}

QString RiskAnalysisScreenState::jobLine() const
{
    if (!m_job)
        return QString();
    return QStringList{m_job->title, m_job->customer, m_job->projectNumber}.join(QStringLiteral(" | "));
}

void RiskAnalysisScreenState::setStatusMessage(const QString &text)
{
    if (m_statusMessage == text)
        return;
    m_statusMessage = text;
    emit statusChanged();
}

void RiskAnalysisScreenState::setLoading(bool value)
{
    if (m_loading == value)
        return;
    m_loading = value;
    emit statusChanged();
}

void RiskAnalysisScreenState::setSaving(bool value)
{
    if (m_saving == value)
        return;
    m_saving = value;
    emit statusChanged();
}

void RiskAnalysisScreenState::showSnackBar(const QString &text)
{
    if (Navigator *navigator = Navigator::of(this))
        navigator->showSnackBar(text, 4000);
}

// ---------------------------------------------------------------------------------------------
// Loading

namespace {

QCoro::Task<QList<AbraSummary>> loadAbraList(std::shared_ptr<AbraApi> api, std::shared_ptr<OfflineJobStore> store,
                                             std::int64_t jobId, bool offline)
{
    if (offline) {
        QList<AbraSummary> cached;
        try {
            cached = co_await store->readCachedAbraSummaries(jobId);
        } catch (...) {
            cached.clear(); // an unreadable pack list: the server's list is used
        }
        if (!cached.isEmpty())
            co_return cached;
    }
    QList<AbraSummary> fetched = co_await api->fetchAbras();
    co_return fetched;
}

QString loadErrorText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const GuardTimeout &) {
        return RiskAnalysisScreenState::loadTimeoutText();
    } catch (const ApiException &apiError) {
        return apiError.message();
    } catch (...) {
    }
    return RiskAnalysisScreenState::loadFailedText();
}

} // namespace

void RiskAnalysisScreenState::failLoad(const std::exception_ptr &error)
{
    m_loading = false;
    m_statusMessage = loadErrorText(error);
    emit statusChanged();
}

QCoro::Task<> RiskAnalysisScreenState::loadScreen()
{
    QPointer self(this);
    if (!m_job) {
        setStatusMessage(noJobText());
        co_return;
    }
    const std::int64_t jobId = m_job->id;
    m_loading = true;
    m_statusMessage.clear();
    emit statusChanged();

    std::exception_ptr failure;
    bool offline = false;
    try {
        offline = co_await withTimeLimit(m_offlineStore->isOfflineAvailable(jobId), kLoadGuard, LimitScale::Timeout);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        failLoad(failure);
        co_return;
    }

    // The list and the state load side by side; the list is used once the state has arrived.
    QCoro::Task<QList<AbraSummary>> abraTask =
        withTimeLimit(loadAbraList(m_abraApi, m_offlineStore, jobId, offline), kLoadGuard, LimitScale::Timeout);
    std::shared_ptr<JobStateApi> stateApi = m_jobStateApi;
    JobStateModel state;
    try {
        state = co_await withTimeLimit(stateApi->fetchJobState(jobId), kLoadGuard, LimitScale::Timeout);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        failLoad(failure);
        co_return;
    }

    QList<AbraSummary> abras;
    QString abraMessage;
    try {
        abras = co_await std::move(abraTask);
    } catch (const GuardTimeout &) {
        abraMessage = abraListTimeoutText();
    } catch (...) {
        abraMessage = abraListFailedText();
    }
    if (!self)
        co_return;
    try {
        applyState(state, std::move(abras), offline, abraMessage);
    } catch (...) {
        failLoad(std::current_exception());
    }
}

void RiskAnalysisScreenState::applyState(const JobStateModel &state, QList<AbraSummary> abras, bool offline,
                                         const QString &abraMessage)
{
    const abrafilter::AutoFilters filters = abrafilter::resolveAutoFilters(
        abras, userValue(&UserProfile::division), userValue(&UserProfile::productGroup));

    Json checklists = Json::array();
    for (const Json &entry : mapEntries(state.selectedChecklists())) {
        Json copy = entry;
        copy["saved"] = checklist::isChecklistSaved(entry);
        checklists.push_back(std::move(copy));
    }
    // Every visit starts without verified participants.
    Json signatures = Json::array();
    for (const Json &entry : mapEntries(state.signatures())) {
        Json copy = entry;
        Json history = Json::array();
        const auto it = entry.find("verification_history");
        if (it != entry.end() && it->is_array()) {
            for (const Json &stamp : *it) {
                if (stamp.is_string() && !stamp.get_ref<const std::string &>().empty())
                    history.push_back(stamp);
            }
        }
        copy["verification_history"] = std::move(history);
        copy["verified"] = false;
        signatures.push_back(std::move(copy));
    }

    m_siteText = m_job->location;
    m_isOfflineJob = offline;
    m_abras = std::move(abras);
    m_description = state.sjaDescription();
    m_abraItemStatuses = state.abraItemStatuses();
    m_abraReflections = state.abraReflections();
    m_confirmedAbras = mapEntries(state.confirmedAbras());
    m_selectedChecklists = std::move(checklists);
    m_otherRisks = Json::array();
    for (const Json &entry : mapEntries(state.otherRisks()))
        m_otherRisks.push_back(risk::normalizeOtherRisk(entry, nowText()));
    m_signatures = std::move(signatures);
    m_selectedSjaWorkType = checklist::templateNames().contains(state.selectedSjaWorkType())
        ? state.selectedSjaWorkType()
        : checklist::defaultWorkType();
    // The page always opens without a selected ABRA.
    m_selectedAbraId.reset();
    m_selectedAbra.reset();
    m_reflectionText.clear();
    m_selectedLbu = filters.lbu;
    m_selectedLpg = filters.lpg;
    m_selectedPhase.reset();
    m_loading = false;
    m_statusMessage = abraMessage;
    m_loaded = true;

    emit statusChanged();
    emit filtersChanged();
    emit selectionChanged();
    emit documentChanged();
    emit confirmedAbrasChanged();
    emit otherRisksChanged();
    emit signaturesChanged();
    emit abraProgressChanged();
    emit fieldsLoaded();
}

// ---------------------------------------------------------------------------------------------
// Saving

void RiskAnalysisScreenState::scheduleSave()
{
    // Before a successful load the working copy is empty: saving it would wipe the job's state.
    if (!m_loaded || !m_job)
        return;
    m_saves->schedule(kSaveDelay);
}

bool RiskAnalysisScreenState::savePending() const
{
    return m_saves->timerActive();
}

JobStateModel RiskAnalysisScreenState::buildDocument() const
{
    JobStateModel::Changes changes;
    changes.selectedAbraId = m_selectedAbraId;
    changes.abraItemStatuses = m_abraItemStatuses;
    changes.abraReflections = m_abraReflections;
    changes.selectedSjaWorkType = m_selectedSjaWorkType;
    changes.sjaDescription = text::trim(m_description);
    changes.confirmedAbras = m_confirmedAbras;
    changes.selectedChecklists = m_selectedChecklists;
    Json otherRisks = Json::array();
    for (const Json &entry : m_otherRisks)
        otherRisks.push_back(risk::normalizeOtherRisk(entry, nowText()));
    changes.otherRisks = std::move(otherRisks);
    changes.signatures = m_signatures;
    // Built on the empty state: the site report lives in its own resource and is saved empty here.
    return JobStateModel::empty().copyWith(std::move(changes));
}

QCoro::Task<> RiskAnalysisScreenState::saveState()
{
    if (!m_job || !m_loaded)
        co_return;
    // Now, or after the running save; its failure shows in the status line.
    co_await SaveRun::finish(m_saves->request());
}

// ---------------------------------------------------------------------------------------------
// Description

void RiskAnalysisScreenState::editDescription(const QString &text)
{
    // The field reports the text the load put into it too: that is no edit.
    if (!m_loaded || text == m_description)
        return;
    m_description = text;
    scheduleSave();
}

// ---------------------------------------------------------------------------------------------
// ABRA filters and selection

QStringList RiskAnalysisScreenState::lbuOptions() const
{
    return abrafilter::collectAbraFilterOptions(m_abras, abrafilter::Field::Lbu, true);
}

QStringList RiskAnalysisScreenState::lpgOptions() const
{
    return abrafilter::collectLpgOptionsForLbu(m_selectedLbu, abrafilter::abrasMatchingLbu(m_abras, m_selectedLbu));
}

QStringList RiskAnalysisScreenState::phaseOptions() const
{
    return abrafilter::collectAbraFilterOptions(m_abras, abrafilter::Field::Phase);
}

QVariantList RiskAnalysisScreenState::abraChoices() const
{
    QVariantList out{QVariantMap{{QStringLiteral("id"), -1}, {QStringLiteral("title"), QStringLiteral("Velg ABRA")}}};
    for (const AbraSummary &abra : abrafilter::filteredAbras(m_abras, m_selectedLbu, m_selectedLpg, m_selectedPhase))
        out.append(QVariantMap{{QStringLiteral("id"), qint64(abra.id)}, {QStringLiteral("title"), abra.title}});
    return out;
}

std::int64_t RiskAnalysisScreenState::resolvedAbraDropdownValue() const
{
    if (!m_selectedAbraId)
        return -1;
    for (const AbraSummary &abra : abrafilter::filteredAbras(m_abras, m_selectedLbu, m_selectedLpg, m_selectedPhase)) {
        if (abra.id == *m_selectedAbraId)
            return abra.id;
    }
    return -1;
}

int RiskAnalysisScreenState::abraPickerIndex() const
{
    const std::int64_t value = resolvedAbraDropdownValue();
    if (value == -1)
        return 0;
    const QList<AbraSummary> shown = abrafilter::filteredAbras(m_abras, m_selectedLbu, m_selectedLpg, m_selectedPhase);
    for (int i = 0; i < shown.size(); ++i) {
        if (shown.at(i).id == value)
            return i + 1;
    }
    return 0;
}

void RiskAnalysisScreenState::toggleFilters()
{
    m_showFilters = !m_showFilters;
    emit filtersChanged();
}

void RiskAnalysisScreenState::clearSelectionIfFilteredOut()
{
    if (!m_selectedAbraId)
        return;
    for (const AbraSummary &abra : abrafilter::filteredAbras(m_abras, m_selectedLbu, m_selectedLpg, m_selectedPhase)) {
        if (abra.id == *m_selectedAbraId)
            return;
    }
    m_selectedAbraId.reset();
    m_selectedAbra.reset();
    m_reflectionText.clear();
    ++m_abraLoadSeq; // a detail still on its way belongs to a selection that is gone
    if (m_loading) {
        m_loading = false;
        emit statusChanged();
    }
    emit selectionChanged();
}

void RiskAnalysisScreenState::setLbuFilter(const QString &value)
{
    m_selectedLbu = filterOf(value);
    m_selectedLpg = abrafilter::resolveUserLpgForScope(m_selectedLbu, abrafilter::abrasMatchingLbu(m_abras, m_selectedLbu),
                                                       userValue(&UserProfile::productGroup));
    clearSelectionIfFilteredOut();
    emit filtersChanged();
}

void RiskAnalysisScreenState::setLpgFilter(const QString &value)
{
    m_selectedLpg = filterOf(value);
    clearSelectionIfFilteredOut();
    emit filtersChanged();
}

void RiskAnalysisScreenState::setPhaseFilter(const QString &value)
{
    m_selectedPhase = filterOf(value);
    clearSelectionIfFilteredOut();
    emit filtersChanged();
}

void RiskAnalysisScreenState::selectAbra(qint64 id)
{
    [](QPointer<RiskAnalysisScreenState> self, qint64 id) -> QCoro::Task<> {
        try {
            if (self)
                co_await self->runSelectAbra(id);
        } catch (...) {
        }
    }(this, id);
}

namespace {

QCoro::Task<AbraDetail> loadAbraDetail(std::shared_ptr<AbraApi> api, std::shared_ptr<OfflineJobStore> store,
                                       std::optional<std::int64_t> jobId, std::int64_t abraId)
{
    if (jobId && co_await store->isOfflineAvailable(*jobId)) {
        if (std::optional<AbraDetail> cached = co_await store->readCachedAbraDetail(*jobId, abraId))
            co_return std::move(*cached);
    }
    AbraDetail detail = co_await api->fetchAbraDetail(abraId);
    co_return detail;
}

} // namespace

QCoro::Task<> RiskAnalysisScreenState::runSelectAbra(std::optional<std::int64_t> id)
{
    QPointer self(this);
    if (!id)
        co_return;
    if (*id == -1) {
        ++m_abraLoadSeq;
        m_selectedAbraId.reset();
        m_selectedAbra.reset();
        // The marks of every ABRA's rows go with the selection.
        m_abraItemStatuses = Json::object();
        m_reflectionText.clear();
        if (m_loading && m_loaded) {
            m_loading = false;
            emit statusChanged();
        }
        emit selectionChanged();
        emit filtersChanged();
        scheduleSave();
        co_return;
    }

    const int seq = ++m_abraLoadSeq;
    m_selectedAbraId = *id;
    m_selectedAbra.reset();
    m_loading = true;
    m_statusMessage.clear();
    emit statusChanged();
    emit selectionChanged();
    emit filtersChanged();

    std::optional<std::int64_t> jobId;
    if (m_job)
        jobId = m_job->id;
    std::optional<AbraDetail> detail;
    QString failure;
    try {
        detail = co_await withTimeLimit(loadAbraDetail(m_abraApi, m_offlineStore, jobId, *id), kLoadGuard, LimitScale::Timeout);
    } catch (const GuardTimeout &) {
        failure = abraDetailTimeoutText();
    } catch (const ApiException &error) {
        failure = error.message();
    } catch (...) {
        failure = abraDetailFailedText();
    }
    // A later pick (or a cleared selection) owns the page now.
    if (!self || seq != m_abraLoadSeq)
        co_return;
    if (detail) {
        m_selectedAbra = std::move(detail);
        m_reflectionText = text::trim(json::anyAsText(m_abraReflections.value(std::to_string(*id), Json())));
        m_loading = false;
        emit statusChanged();
        emit selectionChanged();
        scheduleSave();
    } else {
        m_loading = false;
        m_statusMessage = failure;
        emit statusChanged();
    }
}

QString RiskAnalysisScreenState::abraLoadedLine() const
{
    if (!m_selectedAbra)
        return QString();
    return m_selectedAbra->title + QStringLiteral(" - ") + QString::number(m_selectedAbra->items.size())
        + QStringLiteral(" risikoelementer lastet.");
}

QVariantList RiskAnalysisScreenState::abraRows() const
{
    QVariantList rows;
    if (!m_selectedAbra)
        return rows;
    for (const AbraItem &item : m_selectedAbra->items) {
        rows.append(QVariantMap{{QStringLiteral("id"), qint64(item.id)},
                                {QStringLiteral("rowIndex"), qint64(item.rowIndex)},
                                {QStringLiteral("step"), item.step},
                                {QStringLiteral("task"), item.task},
                                {QStringLiteral("hazard"), item.hazard},
                                {QStringLiteral("initialRisk"), item.initialRisk},
                                {QStringLiteral("mitigation"), item.mitigation},
                                {QStringLiteral("residualRisk"), item.residualRisk}});
    }
    return rows;
}

// ---------------------------------------------------------------------------------------------
// Checklists

QStringList RiskAnalysisScreenState::checklistTemplates() const
{
    return checklist::templateNames();
}

QString RiskAnalysisScreenState::checklistTemplate() const
{
    return checklist::templateNames().contains(m_selectedSjaWorkType) ? m_selectedSjaWorkType
                                                                       : checklist::defaultWorkType();
}

QVariantList RiskAnalysisScreenState::checklists() const
{
    QVariantList out;
    for (const Json &entry : m_selectedChecklists) {
        const auto completed = entry.find("completed");
        out.append(QVariantMap{
            {QStringLiteral("displayName"), textOf(entry, "display_name")},
            {QStringLiteral("completed"), completed != entry.end() && completed->is_boolean() && completed->get<bool>()},
            {QStringLiteral("saved"), checklist::isChecklistSaved(entry)},
        });
    }
    return out;
}

void RiskAnalysisScreenState::setChecklistTemplate(const QString &name)
{
    if (name.isEmpty())
        return;
    m_selectedSjaWorkType = name;
    const QString displayName = checklist::nextDisplayName(m_selectedChecklists, name);
    m_selectedChecklists.push_back(checklist::newEntry(name, displayName, nowText()));
    emit documentChanged();
    scheduleSave();
}

void RiskAnalysisScreenState::openChecklist(int index)
{
    [](QPointer<RiskAnalysisScreenState> self, int index) -> QCoro::Task<> {
        try {
            if (self)
                co_await self->runOpenChecklist(index);
        } catch (...) {
        }
    }(this, index);
}

QCoro::Task<> RiskAnalysisScreenState::runOpenChecklist(int index)
{
    QPointer self(this);
    if (index < 0 || index >= int(m_selectedChecklists.size()))
        co_return;
    const Json entry = m_selectedChecklists.at(std::size_t(index));
    const QString baseName = textOf(entry, "base_name");
    const QString displayName =
        checklist::stringValue(entry, "display_name").value_or(checklist::defaultDisplayName(baseName));
    const QString route = checklist::routeFor(baseName);
    if (route.isEmpty()) {
        showSnackBar(QStringLiteral("Sjekklisteskjema for ") + baseName + QStringLiteral(" kommer snart."));
        co_return;
    }
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    const QStringList otherSoloWorkNames = solowork::otherSoloWorkNames(
        m_selectedChecklists, solowork::soloWorkEntriesFor(m_selectedChecklists, displayName));
    const QVariant argument =
        checklist::routeArgument(baseName, displayName, entry, m_job ? m_job->id : 0, otherSoloWorkNames);
    const QVariant result = co_await navigator->pushNamed(route, argument);
    if (!self)
        co_return;
    std::optional<Json> returned = checklist::returnedMap(result);
    if (!returned)
        co_return;
    // The entry as it stands now (edits made meanwhile count) gives the kinds of the values.
    Json current = entry;
    for (const Json &candidate : m_selectedChecklists) {
        if (candidate.is_object() && candidate.value("display_name", Json()) == entry.value("display_name", Json())) {
            current = candidate;
            break;
        }
    }
    // An ordered entry from a page's C++ state already has its kinds; a map from QML gets them back.
    const bool ordered = result.metaType() == QMetaType::fromType<JsonDocumentValue>();
    const Json normalized =
        checklist::normalizedReturn(ordered ? std::move(*returned) : keepKind(current, std::move(*returned)));
    m_selectedChecklists = checklist::mergeReturn(m_selectedChecklists, entry, normalized, nowText());
    emit documentChanged();
    scheduleSave();
}

void RiskAnalysisScreenState::removeSelectedChecklist(const QString &displayName)
{
    [](QPointer<RiskAnalysisScreenState> self, QString name) -> QCoro::Task<> {
        try {
            if (self)
                co_await self->runRemoveSelectedChecklist(name);
        } catch (...) {
        }
    }(this, displayName);
}

QCoro::Task<> RiskAnalysisScreenState::runRemoveSelectedChecklist(QString displayName)
{
    QPointer self(this);
    const Json *found = nullptr;
    for (const Json &entry : m_selectedChecklists) {
        if (entry.is_object() && textOf(entry, "display_name") == displayName) {
            found = &entry;
            break;
        }
    }
    if (found && m_job && text::trim(json::readAnyAsText(*found, "base_name")) == QLatin1String("Alenearbeid")) {
        const Json contact = found->value("contact_user_id", Json());
        const std::int64_t jobId = m_job->id;
        std::shared_ptr<SoloWorkApi> api = m_soloWorkApi;
        bool failed = false;
        try {
            if (!contact.is_null() && !contact.is_number_integer())
                throw std::runtime_error("contact_user_id is not an integer");
            std::optional<std::int64_t> contactId;
            if (contact.is_number_integer())
                contactId = contact.get<std::int64_t>();
            co_await api->deactivateSessionForChecklist(jobId, displayName, contactId);
        } catch (...) {
            failed = true;
        }
        if (!self)
            co_return;
        if (failed)
            showSnackBar(soloWorkStopFailedText());
    }
    m_selectedChecklists = checklist::withoutDisplayName(m_selectedChecklists, displayName);
    emit documentChanged();
    scheduleSave();
}

// ---------------------------------------------------------------------------------------------
// ABRA rows, reflection and confirmation

QVariantMap RiskAnalysisScreenState::abraStatuses() const
{
    QVariantMap out;
    if (!m_selectedAbra)
        return out;
    for (const AbraItem &item : m_selectedAbra->items)
        out.insert(QString::number(item.id), risk::statusValueForItem(m_abraItemStatuses, item.id));
    return out;
}

QString RiskAnalysisScreenState::currentAbraReflection() const
{
    if (!m_selectedAbraId)
        return QString();
    const auto it = m_abraReflections.find(std::to_string(*m_selectedAbraId));
    if (it == m_abraReflections.end())
        return QString();
    return text::trim(json::anyAsText(*it));
}

bool RiskAnalysisScreenState::reflectionAcceptable() const
{
    return risk::isReflectionAcceptable(currentAbraReflection());
}

bool RiskAnalysisScreenState::canConfirmAbra() const
{
    return risk::canConfirmAbra(m_selectedAbra ? &*m_selectedAbra : nullptr, m_abraItemStatuses,
                                currentAbraReflection());
}

bool RiskAnalysisScreenState::abraAlreadyConfirmed() const
{
    return m_selectedAbraId && risk::isAbraConfirmed(m_confirmedAbras, *m_selectedAbraId);
}

QString RiskAnalysisScreenState::abraConfirmBlockedMessage() const
{
    return risk::abraConfirmBlockedMessage(m_selectedAbra ? &*m_selectedAbra : nullptr, m_abraItemStatuses,
                                           currentAbraReflection());
}

void RiskAnalysisScreenState::setAbraStatus(qint64 itemId, const QString &status)
{
    if (!m_loaded)
        return;
    Json entry = Json::object();
    entry["status"] = json::toStd(status);
    entry["updated_at"] = json::toStd(nowText());
    if (!m_abraItemStatuses.is_object())
        m_abraItemStatuses = Json::object();
    m_abraItemStatuses[std::to_string(itemId)] = std::move(entry);
    emit abraProgressChanged();
    scheduleSave();
}

void RiskAnalysisScreenState::setAbraReflection(const QString &text)
{
    if (!m_loaded || !m_selectedAbraId)
        return;
    if (!m_abraReflections.is_object())
        m_abraReflections = Json::object();
    m_abraReflections[std::to_string(*m_selectedAbraId)] = json::toStd(text);
    emit abraProgressChanged();
    scheduleSave();
}

void RiskAnalysisScreenState::pressConfirmAbra()
{
    if (abraAlreadyConfirmed())
        return;
    if (canConfirmAbra()) {
        [](QPointer<RiskAnalysisScreenState> self) -> QCoro::Task<> {
            try {
                if (self)
                    co_await self->confirmAbraRead();
            } catch (...) {
            }
        }(this);
        return;
    }
    const QString message = abraConfirmBlockedMessage();
    if (!message.isEmpty())
        showSnackBar(message);
}

QCoro::Task<> RiskAnalysisScreenState::confirmAbraRead()
{
    if (!m_selectedAbra || !canConfirmAbra() || abraAlreadyConfirmed())
        co_return;
    m_confirmedAbras.push_back(
        risk::confirmedAbraSnapshot(*m_selectedAbra, m_abraItemStatuses, currentAbraReflection(), nowText()));
    emit confirmedAbrasChanged();
    // Confirming is saved at once; a save timer already running stays and saves once more.
    co_await saveState();
}

void RiskAnalysisScreenState::removeConfirmedAbra(qint64 abraId)
{
    m_confirmedAbras = risk::withoutConfirmedAbra(m_confirmedAbras, abraId);
    emit confirmedAbrasChanged();
    scheduleSave();
}

QVariantList RiskAnalysisScreenState::confirmedAbras() const
{
    QVariantList out;
    for (const Json &entry : m_confirmedAbras) {
        const auto id = entry.find("id");
        QVariantList entries;
        const auto list = entry.find("reflection_entries");
        if (list != entry.end() && list->is_array()) {
            for (const Json &item : *list) {
                if (!item.is_object())
                    continue;
                entries.append(QVariantMap{
                    {QStringLiteral("text"), text::trim(json::readAnyAsText(item, "text"))},
                    {QStringLiteral("date"), risk::formatEntryDate(textOf(item, "created_at"))}});
            }
        }
        out.append(QVariantMap{
            {QStringLiteral("id"), id != entry.end() && id->is_number_integer() ? qint64(id->get<std::int64_t>()) : qint64(-1)},
            {QStringLiteral("title"), textOf(entry, "title")},
            {QStringLiteral("reflectionText"), text::trim(textOf(entry, "reflection_text"))},
            {QStringLiteral("entries"), entries}});
    }
    return out;
}

// Lists whose rows hold the control that made the change are renewed once that control's own
// handler has returned: renewing them at once would destroy the control inside its handler.
void RiskAnalysisScreenState::notifyLater(void (RiskAnalysisScreenState::*signal)())
{
    QMetaObject::invokeMethod(this, signal, Qt::QueuedConnection);
}

// ---------------------------------------------------------------------------------------------
// Other risks

void RiskAnalysisScreenState::addOtherRisk()
{
    if (!m_loaded)
        return;
    m_otherRisks.push_back(risk::newOtherRisk(int(m_otherRisks.size()) + 1, nowText()));
    notifyLater(&RiskAnalysisScreenState::otherRisksChanged);
    scheduleSave();
}

void RiskAnalysisScreenState::updateOtherRisk(int position, const QString &key, const QString &text)
{
    static const QStringList keys{QStringLiteral("task"), QStringLiteral("risk"), QStringLiteral("action"),
                                  QStringLiteral("consequence"), QStringLiteral("likelihood")};
    if (!m_loaded || position < 0 || position >= int(m_otherRisks.size()) || !keys.contains(key))
        return;
    Json record = m_otherRisks.at(std::size_t(position));
    const std::string name = json::toStd(key);
    // The text fields report the text the card was built with too: that is no edit.
    if (record.is_object() && record.contains(name) && record[name].is_string()
        && json::toQString(record[name].get_ref<const std::string &>()) == text)
        return;
    record[name] = json::toStd(text);
    m_otherRisks[std::size_t(position)] = risk::normalizeOtherRisk(record, nowText());
    // The card's fields already show a typed text; only a level changes what the card shows.
    if (key == QLatin1String("consequence") || key == QLatin1String("likelihood"))
        notifyLater(&RiskAnalysisScreenState::otherRisksChanged);
    scheduleSave();
}

void RiskAnalysisScreenState::toggleOtherRiskCollapsed(int position)
{
    if (!m_loaded || position < 0 || position >= int(m_otherRisks.size()))
        return;
    Json &record = m_otherRisks[std::size_t(position)];
    const auto collapsed = record.find("collapsed");
    const bool was = collapsed != record.end() && collapsed->is_boolean() && collapsed->get<bool>();
    record["collapsed"] = !was;
    notifyLater(&RiskAnalysisScreenState::otherRisksChanged);
    scheduleSave();
}

void RiskAnalysisScreenState::removeOtherRisk(int position)
{
    if (!m_loaded || position < 0 || position >= int(m_otherRisks.size()))
        return;
    m_otherRisks.erase(m_otherRisks.begin() + position);
    notifyLater(&RiskAnalysisScreenState::otherRisksChanged);
    scheduleSave();
}

QVariantList RiskAnalysisScreenState::otherRisks() const
{
    QVariantList out;
    int number = 0;
    for (const Json &entry : m_otherRisks) {
        ++number;
        const auto collapsed = entry.find("collapsed");
        out.append(QVariantMap{
            {QStringLiteral("number"), number},
            {QStringLiteral("createdAtLine"), risk::formatOtherRiskCreatedAt(json::readAnyAsText(entry, "created_at"))},
            {QStringLiteral("collapsed"), collapsed != entry.end() && collapsed->is_boolean() && collapsed->get<bool>()},
            {QStringLiteral("task"), json::readAnyAsText(entry, "task")},
            {QStringLiteral("risk"), json::readAnyAsText(entry, "risk")},
            {QStringLiteral("action"), json::readAnyAsText(entry, "action")},
            {QStringLiteral("consequence"), risk::shownLevel(json::readAnyAsText(entry, "consequence"))},
            {QStringLiteral("likelihood"), risk::shownLevel(json::readAnyAsText(entry, "likelihood"))},
            {QStringLiteral("residual"), risk::shownLevel(json::readAnyAsText(entry, "risk_label"))}});
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Participants

QString RiskAnalysisScreenState::signatureProblem(const QString &name, const QString &drawing)
{
    if (text::trim(name).isEmpty())
        return QStringLiteral("Skriv inn navn før du legger til signatur.");
    if (!signature::hasPoint(signature::deserialize(drawing)))
        return QStringLiteral("Tegn signatur før du legger til.");
    return QString();
}

bool RiskAnalysisScreenState::addSignature(const QString &name, const QString &drawing)
{
    const QString problem = signatureProblem(name, drawing);
    if (!problem.isEmpty()) {
        showSnackBar(problem);
        return false;
    }
    // Written afresh from the points, so the stored text is always in the pad's own form.
    m_signatures.push_back(
        risk::newSignature(name, signature::serialize(signature::deserialize(drawing)), nowText()));
    notifyLater(&RiskAnalysisScreenState::signaturesChanged);
    scheduleSave();
    showSnackBar(QStringLiteral("Signatur lagt til."));
    return true;
}

bool RiskAnalysisScreenState::isVerificationLockedByLastRiskAnalysis(const QString &stamp) const
{
    return risk::isVerificationLocked(stamp, riskAnalysisConfirmedAt());
}

void RiskAnalysisScreenState::verifySignature(int position)
{
    if (!m_loaded || position < 0 || position >= int(m_signatures.size()))
        return;
    m_signatures[std::size_t(position)] = risk::verified(m_signatures.at(std::size_t(position)), nowText());
    notifyLater(&RiskAnalysisScreenState::signaturesChanged);
    scheduleSave();
}

void RiskAnalysisScreenState::removeSignatureVerificationAt(int position, const QString &stamp)
{
    if (!m_loaded || position < 0 || position >= int(m_signatures.size()) || isVerificationLockedByLastRiskAnalysis(stamp))
        return;
    m_signatures[std::size_t(position)] = risk::withoutVerification(m_signatures.at(std::size_t(position)), stamp);
    notifyLater(&RiskAnalysisScreenState::signaturesChanged);
    scheduleSave();
}

void RiskAnalysisScreenState::removeSignature(int position)
{
    if (!m_loaded || position < 0 || position >= int(m_signatures.size()))
        return;
    m_signatures.erase(m_signatures.begin() + position);
    notifyLater(&RiskAnalysisScreenState::signaturesChanged);
    scheduleSave();
}

QSizeF RiskAnalysisScreenState::signatureDialogSize(qreal screenWidth, qreal screenHeight)
{
    return signature::dialogSize(QSizeF(screenWidth, screenHeight));
}

QVariantList RiskAnalysisScreenState::signatures() const
{
    QVariantList out;
    const std::optional<QString> confirmedAt = riskAnalysisConfirmedAt();
    for (const Json &entry : m_signatures) {
        const QStringList history = risk::verificationHistory(entry);
        const bool lastOpen = !history.isEmpty() && !risk::isVerificationLocked(history.last(), confirmedAt);
        QVariantList chips;
        for (int i = 0; i < history.size(); ++i) {
            chips.append(QVariantMap{{QStringLiteral("text"), formatTimestamp(history.at(i))},
                                     {QStringLiteral("stamp"), history.at(i)},
                                     {QStringLiteral("tappable"), lastOpen && i == history.size() - 1}});
        }
        const signature::PointList points = signature::deserializeStored(entry);
        out.append(QVariantMap{{QStringLiteral("name"), json::readAnyAsText(entry, "name")},
                               {QStringLiteral("drawing"), signature::hasPoint(points) ? signature::serialize(points) : QString()},
                               {QStringLiteral("chips"), chips},
                               {QStringLiteral("canVerify"), !lastOpen}});
    }
    return out;
}

int RiskAnalysisScreenState::verifiedCount() const
{
    int count = 0;
    for (const Json &entry : m_signatures) {
        const auto verified = entry.find("verified");
        if (verified != entry.end() && verified->is_boolean() && verified->get<bool>())
            ++count;
    }
    return count;
}

// ---------------------------------------------------------------------------------------------
// Confirming the analysis

std::optional<QString> RiskAnalysisScreenState::riskAnalysisConfirmedAt() const
{
    return risk::riskAnalysisConfirmedAt(m_signatures);
}

QString RiskAnalysisScreenState::confirmedAtText() const
{
    return formatTimestamp(riskAnalysisConfirmedAt().value_or(QString()));
}

bool RiskAnalysisScreenState::canGeneratePdf() const
{
    const std::optional<QString> confirmedAt = riskAnalysisConfirmedAt();
    return confirmedAt && !confirmedAt->isEmpty();
}

bool RiskAnalysisScreenState::hasMinimumRiskBasis() const
{
    return risk::hasMinimumRiskBasis(m_confirmedAbras, m_selectedAbraId.has_value(), m_otherRisks);
}

void RiskAnalysisScreenState::confirmRiskAnalysis()
{
    if (!m_loaded)
        return;
    if (!hasMinimumRiskBasis()) {
        showSnackBar(m_selectedAbraId
                         ? QStringLiteral("Bekreft valgt ABRA med \"Lest og forstått\" før du går videre.")
                         : QStringLiteral("Velg og bekreft en ABRA, eller opprett minst 1 SJA-punkt først."));
        return;
    }
    if (m_signatures.empty()) {
        showSnackBar(QStringLiteral("Legg til minst én deltaker før bekreftelse."));
        return;
    }
    m_signatures = risk::stamped(m_signatures, nowText());
    notifyLater(&RiskAnalysisScreenState::signaturesChanged);
    scheduleSave();
}

void RiskAnalysisScreenState::openRiskReport()
{
    [](QPointer<RiskAnalysisScreenState> self) -> QCoro::Task<> {
        try {
            if (self)
                co_await self->runOpenRiskReport();
        } catch (...) {
        }
    }(this);
}

QCoro::Task<> RiskAnalysisScreenState::runOpenRiskReport()
{
    QPointer self(this);
    if (!m_job || !canGeneratePdf() || m_isOfflineJob || m_openingReport)
        co_return;
    const Job job = *m_job;
    const OwnPage page(this);
    m_openingReport = true;
    emit statusChanged();
    const std::shared_ptr<SaveQueue> saves = m_saves;
    co_await saves->settle();
    if (!self)
        co_return;
    m_openingReport = false;
    emit statusChanged();
    if (Navigator *navigator = page.navigatorIfCurrent())
        navigator->openNamed(QStringLiteral("/report/risk"), QVariant::fromValue(job));
}

} // namespace vek
