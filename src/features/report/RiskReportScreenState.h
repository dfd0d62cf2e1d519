#pragma once

#include "models/Job.h"
#include "models/JobStateModel.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace vek {

// The read-only risk report of one job: loads the job state once the route's job is known and
// turns its confirmed ABRAs, other risks, completed checklists and signatures into view values.
class RiskReportScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The route's argument; anything but a Job counts as none.
    Q_PROPERTY(QVariant job READ jobVariant WRITE setJob NOTIFY jobChanged)
    Q_PROPERTY(bool hasJob READ hasJob NOTIFY jobChanged)
    Q_PROPERTY(QString jobTitle READ jobTitle NOTIFY jobChanged)
    Q_PROPERTY(QString datePill READ datePill NOTIFY jobChanged)
    Q_PROPERTY(QString jobLine READ jobLine NOTIFY jobChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY statusChanged)
    Q_PROPERTY(bool loadFailed READ loadFailed NOTIFY statusChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY statusChanged)
    // One map per confirmed ABRA: title, confirmedText ("" when none), reflections [{text, time}].
    Q_PROPERTY(QVariantList abras READ abras NOTIFY statusChanged)
    // One map per other risk: heading, task, risk, action, levels, residual, tone
    // ("low", "medium", "high" or "neutral").
    Q_PROPERTY(QVariantList otherRisks READ otherRisks NOTIFY statusChanged)
    // One map per completed checklist: name, date ("" when none).
    Q_PROPERTY(QVariantList checklists READ checklists NOTIFY statusChanged)
    // One map per signature: name, data (the stored text).
    Q_PROPERTY(QVariantList signatures READ signatures NOTIFY statusChanged)

public:
    explicit RiskReportScreenState(QObject *parent = nullptr);
    ~RiskReportScreenState() override;

    QVariant jobVariant() const;
    void setJob(const QVariant &argument);
    bool hasJob() const { return m_job.has_value(); }
    QString jobTitle() const { return m_job ? m_job->title : QString(); }
    QString datePill() const { return m_job ? m_job->scheduledDate : QString(); }
    QString jobLine() const;
    bool loading() const { return m_loading; }
    bool loadFailed() const { return m_loadFailed; }
    bool loaded() const { return m_loaded; }
    const QVariantList &abras() const { return m_abras; }
    const QVariantList &otherRisks() const { return m_otherRisks; }
    const QVariantList &checklists() const { return m_checklists; }
    const QVariantList &signatures() const { return m_signatures; }

    // The view values of a job state for that job (public for tests of the sections).
    void applyJobState(const JobStateModel &state);

signals:
    void jobChanged();
    void statusChanged();

private:
    QCoro::Task<> load(std::int64_t jobId);

    std::optional<Job> m_job;
    std::optional<std::int64_t> m_loadedJobId;
    bool m_loading = false;
    bool m_loadFailed = false;
    bool m_loaded = false;
    QVariantList m_abras;
    QVariantList m_otherRisks;
    QVariantList m_checklists;
    QVariantList m_signatures;
};

} // namespace vek
