#include "RiskAnalysisScreenState.h"

#include "RiskAnalysisIo.h"
#include "RiskDocumentRows.h"
#include "RiskRules.h"
#include "RiskStateDocument.h"
#include "ChecklistRules.h"
#include "config/TimeLimit.h"
#include "Navigator.h"
#include "config/Durations.h"
#include "services/jobs/AbraApi.h"
#include "services/net/ApiException.h"
#include "services/auth/AuthSession.h"
#include "services/jobs/JobStateApi.h"
#include "services/jobs/KeptSaves.h"
#include "services/jobs/OfflineJobStore.h"
#include "platform/AppFolders.h"
#include "services/saves/SaveQueue.h"
#include "services/jobs/SoloWorkApi.h"
#include "text/Text.h"

#include <utility>

// The page itself: its texts, the load, the debounced saves and the report that waits for them.
// The ABRA picker and confirmation live in RiskAnalysisAbra.cpp; checklists, other risks and
// participants in RiskAnalysisEntries.cpp.

namespace vek {

using riskdoc::nowText;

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
QString RiskAnalysisScreenState::reportNotSavedText()
{
    return QStringLiteral("De siste endringene er ikke lagret, så rapporten åpnes ikke. Prøv igjen.");
}
QString RiskAnalysisScreenState::soloWorkStopFailedText()
{
    return QStringLiteral("Kunne ikke stoppe aktiv alenearbeid-oppfølging akkurat nå.");
}
QString RiskAnalysisScreenState::formatTimestamp(const QString &value)
{
    return riskrows::formatTimestamp(value);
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
            return riskio::nothingToSend();
        return riskio::sendState(self->m_jobStateApi, self->m_job->id, self->buildDocument());
    });
    connect(m_saves.get(), &SaveQueue::runningChanged, this, [this] { setSaving(m_saves->running()); });
    connect(m_saves.get(), &SaveQueue::saveEnded, this, [this](bool ok) {
        if (!ok)
            setStatusMessage(saveFailedText());
    });
    // The user chose for the kept edits the page shows (sent or dropped): it shows the job's state
    // as it is now.
    // A choice made while a read runs is read again after it, so the read that lands last is one
    // made after the choice.
    connect(&KeptSaves::instance(), &KeptSaves::choiceMade, this, [this](const QString &account, std::int64_t jobId, KeptKind kind) {
        if (kind != KeptKind::State || !m_job || m_job->id != jobId || account != AppFolders::currentAccount()
            || (!m_loaded && !m_loading))
            return;
        m_loaded = false; // no save of the values shown before meanwhile
        if (m_loading)
            m_readAgain = true;
        else
            startLoad();
    });
    connect(this, &RiskAnalysisScreenState::selectionChanged, this, &RiskAnalysisScreenState::basisChanged);
    connect(this, &RiskAnalysisScreenState::confirmedAbrasChanged, this, &RiskAnalysisScreenState::basisChanged);
    connect(this, &RiskAnalysisScreenState::otherRisksChanged, this, &RiskAnalysisScreenState::basisChanged);
    connect(this, &RiskAnalysisScreenState::selectionChanged, this, &RiskAnalysisScreenState::abraProgressChanged);
    connect(this, &RiskAnalysisScreenState::confirmedAbrasChanged, this, &RiskAnalysisScreenState::abraProgressChanged);
}

RiskAnalysisScreenState::~RiskAnalysisScreenState()
{
    m_saves->disconnect(this);
    handOverLastSave();
}

void RiskAnalysisScreenState::handOverLastSave()
{
    // A save still waiting (for its timer or behind a running save) sends the page's last values.
    if (m_loaded && m_job) {
        *m_handedOver = buildDocument();
        m_saves->close([api = m_jobStateApi, jobId = m_job->id, document = **m_handedOver] {
            return riskio::sendState(api, jobId, document);
        });
    }
}

void RiskAnalysisScreenState::start(const QVariant &routeArgument)
{
    if (m_initialized)
        return;
    if (routeArgument.metaType() == QMetaType::fromType<Job>())
        m_job = routeArgument.value<Job>();
    m_initialized = true;
    if (m_job)
        m_saves->setDocument(JobStateApi::stateDocument(m_job->id));
    // The last edit is handed over as the page is popped, not once the transition has ended: the
    // page below reads the job state at once (and settles its saves first).
    if (RouteEntry *entry = OwnPage(this).entry())
        connect(entry, &RouteEntry::finished, this, &RiskAnalysisScreenState::handOverLastSave);
    emit statusChanged();
    startLoad();
}

void RiskAnalysisScreenState::startLoad()
{
    [](QPointer<RiskAnalysisScreenState> self) -> QCoro::Task<> {
        try {
            if (self)
                co_await self->loadScreen();
        } catch (...) {
        }
        if (self && std::exchange(self->m_readAgain, false)) {
            self->m_loaded = false;
            self->startLoad();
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
        withTimeLimit(riskio::loadAbraList(m_abraApi, m_offlineStore, jobId, offline), kLoadGuard, LimitScale::Timeout);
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
        abras, signedInUserValue(&UserProfile::division), signedInUserValue(&UserProfile::productGroup));
    Json checklists = riskdoc::loadedChecklists(state.selectedChecklists());
    Json signatures = riskdoc::loadedSignatures(state.signatures());

    m_siteText = m_job->location;
    m_isOfflineJob = offline;
    m_abras = std::move(abras);
    m_description = state.sjaDescription();
    m_abraItemStatuses = state.abraItemStatuses();
    m_abraReflections = state.abraReflections();
    m_confirmedAbras = riskdoc::mapEntries(state.confirmedAbras());
    m_selectedChecklists = std::move(checklists);
    m_otherRisks = riskdoc::loadedOtherRisks(state.otherRisks());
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

// Lists whose rows hold the control that made the change are renewed once that control's own
// handler has returned: renewing them at once would destroy the control inside its handler.
void RiskAnalysisScreenState::notifyLater(void (RiskAnalysisScreenState::*signal)())
{
    QMetaObject::invokeMethod(this, signal, Qt::QueuedConnection);
}

// ---------------------------------------------------------------------------------------------
// The report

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
    // A save that failed before is tried once more: the report is built from the server's copy.
    if (saves->lastSaveFailed() && saves->idle())
        saves->request();
    const bool saved = co_await saves->settle();
    if (!self)
        co_return;
    m_openingReport = false;
    emit statusChanged();
    if (!saved) {
        // A report without the latest changes would look complete while it is not.
        showSnackBar(reportNotSavedText());
        co_return;
    }
    if (Navigator *navigator = page.navigatorIfCurrent())
        navigator->openNamed(QStringLiteral("/report/risk"), QVariant::fromValue(job));
}

} // namespace vek
