#pragma once

#include "models/Job.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace vek {

class JobStateApi;

// The read-only view of a job of the history: the job's key data and what its saved job state holds
// (confirmed ABRAs, checklists, other risks, signatures), loaded from the history resource once the
// route's job is known, and "Åpne oppdrag" for users who may work on the job.
class HistoryJobViewScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The route's argument; anything but a Job counts as none.
    Q_PROPERTY(QVariant job READ jobVariant WRITE setJob NOTIFY jobChanged)
    Q_PROPERTY(QString title READ title NOTIFY jobChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY jobChanged)
    Q_PROPERTY(bool canOpen READ canOpen NOTIFY jobChanged)
    Q_PROPERTY(QString closingText READ closingText NOTIFY jobChanged)
    // "loading", "failed" or "ready".
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    Q_PROPERTY(QStringList abras READ abras NOTIFY statusChanged)
    Q_PROPERTY(QStringList checklists READ checklists NOTIFY statusChanged)
    Q_PROPERTY(QStringList otherRisks READ otherRisks NOTIFY statusChanged)
    Q_PROPERTY(QStringList signatures READ signatures NOTIFY statusChanged)

public:
    explicit HistoryJobViewScreenState(QObject *parent = nullptr);
    ~HistoryJobViewScreenState() override;

    QVariant jobVariant() const;
    void setJob(const QVariant &argument);
    QString title() const;
    QString subtitle() const;
    bool canOpen() const;
    QString closingText() const;
    const QString &status() const { return m_status; }
    const QStringList &abras() const { return m_abras; }
    const QStringList &checklists() const { return m_checklists; }
    const QStringList &otherRisks() const { return m_otherRisks; }
    const QStringList &signatures() const { return m_signatures; }

    // "Åpne oppdrag": the job's own page.
    Q_INVOKABLE void openJob();

    QCoro::Task<> load();

signals:
    void jobChanged();
    void statusChanged();

private:
    std::optional<Job> m_job;
    QString m_status = QStringLiteral("loading");
    QStringList m_abras;
    QStringList m_checklists;
    QStringList m_otherRisks;
    QStringList m_signatures;
    std::shared_ptr<JobStateApi> m_jobStateApi;
};

} // namespace vek
