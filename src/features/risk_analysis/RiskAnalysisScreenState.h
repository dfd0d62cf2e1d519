#pragma once

#include "AbraFilters.h"
#include "json/Json.h"
#include "models/Abra.h"
#include "models/Job.h"
#include "models/JobStateModel.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>

namespace vek {

class AbraApi;
class JobStateApi;
class OfflineJobStore;
class SoloWorkApi;
struct UserProfile;

class SaveQueue;

// The state of the risk analysis page of one job: the working copy of the job's state document
// (kept as ordered JSON), the ABRA list with its filters and selection, the work-permit checklists,
// and the save of the whole document 450 ms after the last edit.
//
// Nothing is saved until the job's state has been loaded: a save made from an empty working copy
// would replace what the job has stored. Saves run one after another, each built from the page's
// values when it starts, so an older document never lands after a newer one. Closing the page
// sends a save that is still waiting (for its timer or behind a running save) once, with the
// page's last values, after the running one.
//
// The class is defined over three files by concern: RiskAnalysisScreenState.cpp (load, saves,
// report), RiskAnalysisAbra.cpp (ABRA picker and confirmation) and RiskAnalysisEntries.cpp
// (checklists, other risks, participants). Requests live in RiskAnalysisIo, the working copy's
// load and kinds in RiskStateDocument, and the rows the lists show in RiskDocumentRows.
class RiskAnalysisScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    // Page and load.
    Q_PROPERTY(bool hasJob READ hasJob NOTIFY statusChanged)
    // The job's id; -1 without a job.
    Q_PROPERTY(qint64 jobId READ jobId NOTIFY statusChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY statusChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY statusChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY statusChanged)
    // "Generer PDF" waits for the saves before it opens the report.
    Q_PROPERTY(bool openingReport READ openingReport NOTIFY statusChanged)
    Q_PROPERTY(bool isOfflineJob READ isOfflineJob NOTIFY statusChanged)
    Q_PROPERTY(QString statusMessage READ statusMessage NOTIFY statusChanged)
    Q_PROPERTY(QString jobLine READ jobLine NOTIFY statusChanged)
    Q_PROPERTY(QString scheduledDate READ scheduledDate NOTIFY statusChanged)
    Q_PROPERTY(QString siteText READ siteText NOTIFY statusChanged)
    Q_PROPERTY(QString description READ description NOTIFY fieldsLoaded)

    // ABRA filters and picker.
    Q_PROPERTY(bool showFilters READ showFilters NOTIFY filtersChanged)
    Q_PROPERTY(QStringList lbuOptions READ lbuOptions NOTIFY filtersChanged)
    Q_PROPERTY(QStringList lpgOptions READ lpgOptions NOTIFY filtersChanged)
    Q_PROPERTY(QStringList phaseOptions READ phaseOptions NOTIFY filtersChanged)
    Q_PROPERTY(QString selectedLbu READ selectedLbu NOTIFY filtersChanged)
    Q_PROPERTY(QString selectedLpg READ selectedLpg NOTIFY filtersChanged)
    Q_PROPERTY(QString selectedPhase READ selectedPhase NOTIFY filtersChanged)
    // "Velg ABRA" (id -1) and then the ABRAs that pass the filters: maps with "id" and "title".
    Q_PROPERTY(QVariantList abraChoices READ abraChoices NOTIFY filtersChanged)
    Q_PROPERTY(int abraPickerIndex READ abraPickerIndex NOTIFY filtersChanged)

    // The selected ABRA.
    Q_PROPERTY(bool abraLoaded READ abraLoaded NOTIFY selectionChanged)
    // The selected ABRA's id as text, "" when none: the record the reflection field shows.
    Q_PROPERTY(QString selectedAbraKey READ selectedAbraKey NOTIFY selectionChanged)
    Q_PROPERTY(QString abraLoadedLine READ abraLoadedLine NOTIFY selectionChanged)
    Q_PROPERTY(QVariantList abraRows READ abraRows NOTIFY selectionChanged)
    Q_PROPERTY(QString reflectionText READ reflectionText NOTIFY selectionChanged)
    // Row id (decimal text) -> "ok", "na" or "" of the rows of the selected ABRA.
    Q_PROPERTY(QVariantMap abraStatuses READ abraStatuses NOTIFY abraProgressChanged)
    Q_PROPERTY(bool reflectionAcceptable READ reflectionAcceptable NOTIFY abraProgressChanged)
    Q_PROPERTY(bool canConfirmAbra READ canConfirmAbra NOTIFY abraProgressChanged)
    Q_PROPERTY(bool abraAlreadyConfirmed READ abraAlreadyConfirmed NOTIFY abraProgressChanged)

    // The rest of the document, as view values.
    Q_PROPERTY(QStringList checklistTemplates READ checklistTemplates CONSTANT)
    Q_PROPERTY(QString checklistTemplate READ checklistTemplate NOTIFY documentChanged)
    // One map per entry: "displayName", "completed", "saved".
    Q_PROPERTY(QVariantList checklists READ checklists NOTIFY documentChanged)
    // One map per snapshot: "id", "title", "reflectionText", "entries" (maps "text", "date").
    Q_PROPERTY(QVariantList confirmedAbras READ confirmedAbras NOTIFY confirmedAbrasChanged)
    // One map per other risk, as its card shows it. Text edits do not renew the list (the fields
    // already show them and keep their focus).
    Q_PROPERTY(QVariantList otherRisks READ otherRisks NOTIFY otherRisksChanged)
    // One map per participant: "name", "drawing" ("draw:" text), "chips" (maps "text", "stamp",
    // "tappable") and "canVerify".
    Q_PROPERTY(QVariantList signatures READ signatures NOTIFY signaturesChanged)
    Q_PROPERTY(int verifiedCount READ verifiedCount NOTIFY signaturesChanged)
    Q_PROPERTY(QString confirmedAtText READ confirmedAtText NOTIFY signaturesChanged)
    Q_PROPERTY(bool canGeneratePdf READ canGeneratePdf NOTIFY signaturesChanged)
    Q_PROPERTY(bool hasMinimumRiskBasis READ hasMinimumRiskBasis NOTIFY basisChanged)

public:
    static constexpr std::chrono::milliseconds kSaveDelay{450};
    static constexpr std::chrono::milliseconds kLoadGuard{30'000};

    static QString noJobText();
    static QString loadTimeoutText();
    static QString loadFailedText();
    static QString abraListTimeoutText();
    static QString abraListFailedText();
    static QString abraDetailTimeoutText();
    static QString abraDetailFailedText();
    static QString saveFailedText();
    // "Generer PDF" when the latest changes could not be saved.
    static QString reportNotSavedText();
    static QString soloWorkStopFailedText();

    // dd.MM.yyyy HH:mm in local time; "" for an empty text; a text that is no ISO time unchanged.
    static QString formatTimestamp(const QString &value);

    explicit RiskAnalysisScreenState(QObject *parent = nullptr);
    ~RiskAnalysisScreenState() override;

    // Reads the route's argument (a Job) once and starts the load.
    Q_INVOKABLE void start(const QVariant &routeArgument);

    bool hasJob() const { return m_job.has_value(); }
    qint64 jobId() const { return m_job ? m_job->id : -1; }
    bool loaded() const { return m_loaded; }
    bool loading() const { return m_loading; }
    bool saving() const { return m_saving; }
    bool openingReport() const { return m_openingReport; }
    bool isOfflineJob() const { return m_isOfflineJob; }
    const QString &statusMessage() const { return m_statusMessage; }
    QString jobLine() const;
    QString scheduledDate() const { return m_job ? m_job->scheduledDate : QString(); }
    const QString &siteText() const { return m_siteText; }
    const QString &description() const { return m_description; }

    bool showFilters() const { return m_showFilters; }
    QStringList lbuOptions() const;
    QStringList lpgOptions() const;
    QStringList phaseOptions() const;
    QString selectedLbu() const { return m_selectedLbu.value_or(QString()); }
    QString selectedLpg() const { return m_selectedLpg.value_or(QString()); }
    QString selectedPhase() const { return m_selectedPhase.value_or(QString()); }
    QVariantList abraChoices() const;
    int abraPickerIndex() const;
    // The picker's value: the selected id while the filters show it, else -1.
    std::int64_t resolvedAbraDropdownValue() const;

    bool abraLoaded() const { return m_selectedAbra.has_value(); }
    QString selectedAbraKey() const { return m_selectedAbraId ? QString::number(*m_selectedAbraId) : QString(); }
    QString abraLoadedLine() const;
    QVariantList abraRows() const;
    const QString &reflectionText() const { return m_reflectionText; }
    QVariantMap abraStatuses() const;
    // The selected ABRA's stored reflection, trimmed.
    QString currentAbraReflection() const;
    bool reflectionAcceptable() const;
    bool canConfirmAbra() const;
    bool abraAlreadyConfirmed() const;
    QString abraConfirmBlockedMessage() const;

    QStringList checklistTemplates() const;
    QString checklistTemplate() const;
    QVariantList checklists() const;
    QVariantList confirmedAbras() const;
    QVariantList otherRisks() const;
    QVariantList signatures() const;
    int verifiedCount() const;
    QString confirmedAtText() const;
    bool hasMinimumRiskBasis() const;
    std::optional<QString> riskAnalysisConfirmedAt() const;
    bool canGeneratePdf() const;

    // Edits from the page.
    Q_INVOKABLE void editDescription(const QString &text);
    Q_INVOKABLE void descriptionRewritten() { scheduleSave(); }
    Q_INVOKABLE void toggleFilters();
    // "" is the picker's first item (no filter).
    Q_INVOKABLE void setLbuFilter(const QString &value);
    Q_INVOKABLE void setLpgFilter(const QString &value);
    Q_INVOKABLE void setPhaseFilter(const QString &value);
    // A pick in the ABRA picker (-1: "Velg ABRA") or "Skjul".
    Q_INVOKABLE void selectAbra(qint64 id);
    Q_INVOKABLE void setChecklistTemplate(const QString &name);
    Q_INVOKABLE void openChecklist(int index);
    // After the user confirmed the delete dialog.
    Q_INVOKABLE void removeSelectedChecklist(const QString &displayName);

    // ABRA rows, reflection and confirmation.
    Q_INVOKABLE void setAbraStatus(qint64 itemId, const QString &status);
    Q_INVOKABLE void setAbraReflection(const QString &text);
    // "Lest og Forstått ABRA": confirms, or tells what is missing.
    Q_INVOKABLE void pressConfirmAbra();
    // After the user confirmed the delete dialog.
    Q_INVOKABLE void removeConfirmedAbra(qint64 abraId);

    // Other risks.
    Q_INVOKABLE void addOtherRisk();
    // key: "task", "risk", "action", "consequence" or "likelihood".
    Q_INVOKABLE void updateOtherRisk(int position, const QString &key, const QString &text);
    Q_INVOKABLE void toggleOtherRiskCollapsed(int position);
    Q_INVOKABLE void removeOtherRisk(int position);

    // Participants. signatureProblem: the message that refuses the dialog's input, "" when valid.
    Q_INVOKABLE static QString signatureProblem(const QString &name, const QString &drawing);
    Q_INVOKABLE bool addSignature(const QString &name, const QString &drawing);
    Q_INVOKABLE void verifySignature(int position);
    Q_INVOKABLE void removeSignatureVerificationAt(int position, const QString &stamp);
    Q_INVOKABLE void removeSignature(int position);
    Q_INVOKABLE static QSizeF signatureDialogSize(qreal screenWidth, qreal screenHeight);
    bool isVerificationLockedByLastRiskAnalysis(const QString &stamp) const;

    // "Bekreft Risikoanalyse" and "Generer PDF".
    Q_INVOKABLE void confirmRiskAnalysis();
    Q_INVOKABLE void openRiskReport();

    // The work itself, for tests.
    QCoro::Task<> loadScreen();
    QCoro::Task<> saveState();
    QCoro::Task<> runSelectAbra(std::optional<std::int64_t> id);
    QCoro::Task<> runOpenChecklist(int index);
    QCoro::Task<> runRemoveSelectedChecklist(QString displayName);
    QCoro::Task<> confirmAbraRead();
    // Sends an edit still waiting for its timer and waits until no save is queued or running
    // before the report, which reads the job state by itself, is opened; and opens it only while
    // this page is still the current one.
    QCoro::Task<> runOpenRiskReport();
    void scheduleSave();
    // An edit waits for the save timer.
    bool savePending() const;

    // The working copy.
    const std::optional<Job> &job() const { return m_job; }
    const QList<AbraSummary> &abras() const { return m_abras; }
    const std::optional<std::int64_t> &selectedAbraId() const { return m_selectedAbraId; }
    const std::optional<AbraDetail> &selectedAbra() const { return m_selectedAbra; }
    const abrafilter::Filter &lbuFilter() const { return m_selectedLbu; }
    const abrafilter::Filter &lpgFilter() const { return m_selectedLpg; }
    const abrafilter::Filter &phaseFilter() const { return m_selectedPhase; }
    const QString &selectedSjaWorkType() const { return m_selectedSjaWorkType; }
    const Json &selectedChecklists() const { return m_selectedChecklists; }
    const Json &abraItemStatuses() const { return m_abraItemStatuses; }
    const Json &signatureRecords() const { return m_signatures; }
    const Json &abraReflections() const { return m_abraReflections; }
    const Json &confirmedAbraRecords() const { return m_confirmedAbras; }
    const Json &otherRiskRecords() const { return m_otherRisks; }
    // The document a save started now would send.
    JobStateModel buildDocument() const;

signals:
    void statusChanged();
    void filtersChanged();
    void selectionChanged();
    void documentChanged();
    void abraProgressChanged();
    void confirmedAbrasChanged();
    void otherRisksChanged();
    void signaturesChanged();
    // The selection or the document changed what counts as risk basis.
    void basisChanged();
    // The text fields take their values from the state (after a load).
    void fieldsLoaded();

private:
    // Gives the queue the page's last document: later saves send it, and a waiting one goes now.
    void handOverLastSave();
    // Reads the job's state and applies it, in the background.
    void startLoad();
    void setStatusMessage(const QString &text);
    void setLoading(bool value);
    // Ends a load that failed, with the failure's text as the page's status line.
    void failLoad(const std::exception_ptr &error);
    void setSaving(bool value);
    void clearSelectionIfFilteredOut();
    // A field of the signed-in user's profile as an ABRA filter; none when nobody is signed in.
    static abrafilter::Filter signedInUserValue(QString UserProfile::*field);
    void showSnackBar(const QString &text);
    void notifyLater(void (RiskAnalysisScreenState::*signal)());
    void applyState(const JobStateModel &state, QList<AbraSummary> abras, bool offline, const QString &abraMessage);

    std::shared_ptr<AbraApi> m_abraApi;
    std::shared_ptr<JobStateApi> m_jobStateApi;
    std::shared_ptr<OfflineJobStore> m_offlineStore;
    std::shared_ptr<SoloWorkApi> m_soloWorkApi;
    std::shared_ptr<SaveQueue> m_saves;
    // The page's last values as it handed them over when it was popped (none before): an action
    // that ends after that saves its own change on top of them.
    std::shared_ptr<std::optional<JobStateModel>> m_handedOver = std::make_shared<std::optional<JobStateModel>>();

    std::optional<Job> m_job;
    bool m_initialized = false;
    bool m_loaded = false; // the job state was read and applied: saves may run
    bool m_loading = false;
    // A choice on the kept edits came while a read ran, which may have read the edits as they were
    // before it: read again once it has ended.
    bool m_readAgain = false;
    bool m_saving = false;
    bool m_openingReport = false;
    bool m_isOfflineJob = false;
    QString m_statusMessage;
    QString m_siteText;
    QString m_description;
    QString m_reflectionText;

    QList<AbraSummary> m_abras;
    std::optional<AbraDetail> m_selectedAbra;
    std::optional<std::int64_t> m_selectedAbraId;
    int m_abraLoadSeq = 0; // only the answer of the latest pick is applied
    abrafilter::Filter m_selectedLbu;
    abrafilter::Filter m_selectedLpg;
    abrafilter::Filter m_selectedPhase;
    bool m_showFilters = false;

    Json m_abraItemStatuses = Json::object();
    Json m_abraReflections = Json::object();
    Json m_confirmedAbras = Json::array();
    QString m_selectedSjaWorkType;
    Json m_selectedChecklists = Json::array();
    Json m_otherRisks = Json::array();
    Json m_signatures = Json::array();
};

} // namespace vek
