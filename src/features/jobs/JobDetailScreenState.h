#pragma once

#include "json/Json.h"
#include "models/Job.h"
#include "models/JobDocuments.h"
#include "models/JobStateModel.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <memory>
#include <optional>

namespace vek {

class DocumentsApi;
class OfflineJobStore;
class UserPreferencesApi;

// The state of the job detail page: the job of the route, which of the three action cards are lit
// (risk analysis, report, documents), the documents card's title, and the job actions (edit,
// archive, delete). The job state is read when the page opens and again after a card's page closes;
// the documents presence once per job and again after the documents page closes.
class JobDetailScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The route's argument; anything but a Job counts as none.
    Q_PROPERTY(QVariant job READ jobVariant WRITE setJob NOTIFY jobChanged)
    Q_PROPERTY(bool hasJob READ hasJob NOTIFY jobChanged)
    Q_PROPERTY(qint64 jobId READ jobId NOTIFY jobChanged)
    Q_PROPERTY(QString titleLine READ titleLine NOTIFY jobChanged)
    Q_PROPERTY(QString scheduledDate READ scheduledDate NOTIFY jobChanged)
    Q_PROPERTY(QString deleteQuestionText READ deleteQuestionText NOTIFY jobChanged)
    Q_PROPERTY(QString archiveQuestionText READ archiveQuestionText NOTIFY jobChanged)
    Q_PROPERTY(bool isGuest READ isGuest NOTIFY guestChanged)
    Q_PROPERTY(bool showEdit READ showEdit NOTIFY actionsChanged)
    Q_PROPERTY(bool showShare READ showShare NOTIFY actionsChanged)
    Q_PROPERTY(bool showArchive READ showArchive NOTIFY actionsChanged)
    Q_PROPERTY(bool showDelete READ showDelete NOTIFY actionsChanged)
    Q_PROPERTY(bool showBoardTitle READ showBoardTitle NOTIFY documentsCardChanged)
    Q_PROPERTY(QString documentsTitle READ documentsTitle NOTIFY documentsCardChanged)
    Q_PROPERTY(QString documentsIcon READ documentsIcon NOTIFY documentsCardChanged)
    Q_PROPERTY(bool riskAnalysisLit READ riskAnalysisLit NOTIFY jobStateChanged)
    Q_PROPERTY(bool reportLit READ reportLit NOTIFY jobStateChanged)
    Q_PROPERTY(bool documentsLit READ documentsLit NOTIFY documentsCardChanged)

public:
    // The rules of the lit cards. An entry has content when it is a map with at least one value
    // that is a text not blank after trimming, a non-empty list or map, or any other non-null value
    // (false and 0 included).
    static bool hasMapContent(const Json &entry);
    // Some confirmed ABRA, other risk or signature has content, or some checklist entry is a map
    // whose "completed" is the boolean true.
    static bool hasRiskReportContent(const JobStateModel &state);
    // Some signature is a map whose "risk_analysis_confirmed_at" is a non-empty text.
    static bool hasConfirmedRiskAnalysis(const JobStateModel &state);
    // At least one document or one folder.
    static bool hasDocuments(const JobDocumentBrowser &listing);

    // Title, customer and project number joined by " | ", empty ones included.
    static QString titleLineOf(const Job &job);
    static QString deleteQuestion(const QString &title);
    static QString deletedText(const QString &title);
    static QString deleteFailedText(const QString &title);
    static QString archiveQuestion(const QString &title);
    static QString archivedText(const QString &title);

    explicit JobDetailScreenState(QObject *parent = nullptr);
    ~JobDetailScreenState() override;

    QVariant jobVariant() const;
    void setJob(const QVariant &argument);
    bool hasJob() const { return m_job.has_value(); }
    const std::optional<Job> &job() const { return m_job; }
    qint64 jobId() const { return m_job ? m_job->id : -1; }
    QString titleLine() const { return m_job ? titleLineOf(*m_job) : QString(); }
    QString scheduledDate() const { return m_job ? m_job->scheduledDate : QString(); }
    QString deleteQuestionText() const { return m_job ? deleteQuestion(m_job->title) : QString(); }
    QString archiveQuestionText() const { return m_job ? archiveQuestion(m_job->title) : QString(); }
    bool isGuest() const;
    bool showEdit() const { return m_job && !isGuest() && m_job->canEdit; }
    bool showShare() const { return m_job && !isGuest() && m_job->canShare; }
    bool showArchive() const { return m_job && !isGuest() && m_job->canArchive; }
    bool showDelete() const { return m_job && !isGuest() && m_job->canDelete; }
    bool showBoardTitle() const { return m_showBoardTitle; }
    QString documentsTitle() const;
    QString documentsIcon() const;
    bool riskAnalysisLit() const { return hasConfirmedRiskAnalysis(m_jobState); }
    bool reportLit() const { return hasRiskReportContent(m_jobState); }
    bool documentsLit() const { return m_documentsPresent; }
    const JobStateModel &jobState() const { return m_jobState; }

    // The cards and the actions, started and forgotten (each guards itself).
    Q_INVOKABLE void openRiskAnalysis();
    Q_INVOKABLE void openReport();
    Q_INVOKABLE void openDocuments();
    Q_INVOKABLE void openEditJob();
    // After the user confirmed the question of the page's dialog.
    Q_INVOKABLE void deleteJob();
    Q_INVOKABLE void archiveJob();

    // The work itself, for tests.
    QCoro::Task<> loadJobState();
    QCoro::Task<> loadDocumentTitlePreference();
    QCoro::Task<> loadDocumentsPresence();
    QCoro::Task<> runOpenCard(QString route);
    QCoro::Task<> runOpenDocuments();
    QCoro::Task<> runDelete();
    QCoro::Task<> runArchive();

signals:
    void jobChanged();
    void guestChanged();
    void actionsChanged();
    void documentsCardChanged();
    void jobStateChanged();

private:
    void setShowBoardTitle(bool value);
    void setDocumentsPresent(bool value);
    static QCoro::Task<bool> readDocumentsPresence(std::shared_ptr<DocumentsApi> documents,
                                                   std::shared_ptr<OfflineJobStore> store, std::int64_t jobId);

    QVariant m_argument;
    std::optional<Job> m_job;
    JobStateModel m_jobState;
    // Counts the job-state reads; only the newest one's answer is shown.
    int m_jobStateRead = 0;
    bool m_showBoardTitle = false;
    bool m_documentsPresent = false;
    // The presence cache: the job it was loaded for, and a count that retires older loads.
    std::optional<std::int64_t> m_presenceJobId;
    int m_presenceLoad = 0;

    std::shared_ptr<UserPreferencesApi> m_preferences;
    std::shared_ptr<DocumentsApi> m_documents;
    std::shared_ptr<OfflineJobStore> m_store;
};

} // namespace vek
