#pragma once

// The state of the dialog that asks where generated documents go: saved on this computer, or
// stored by the server in one of the jobs the user can see. It lives only while the dialog is open.

#include "models/Job.h"
#include "services/jobs/JobsApi.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace vek {

enum class VekGeneratorDeliveryMode { Local, Project };

// The dialog's result: local, or a job (set only for a project delivery).
struct VekGeneratorDeliverySelection
{
    VekGeneratorDeliveryMode mode = VekGeneratorDeliveryMode::Local;
    std::optional<Job> job;
};

class VekGeneratorDeliveryDialog : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the generator's state")
    Q_PROPERTY(QString documentTitles READ documentTitles CONSTANT)
    Q_PROPERTY(bool projectMode READ projectMode NOTIFY changed)
    Q_PROPERTY(bool maySeeAll READ maySeeAll CONSTANT)
    Q_PROPERTY(bool includeAll READ includeAll NOTIFY changed)
    // "idle", "loading", "failed" or "loaded".
    Q_PROPERTY(QString jobsState READ jobsState NOTIFY changed)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY changed)
    // The jobs that match the search, each: id, title, subtitle, selected.
    Q_PROPERTY(QVariantList jobs READ jobs NOTIFY changed)
    Q_PROPERTY(bool canContinue READ canContinue NOTIFY changed)

public:
    VekGeneratorDeliveryDialog(QString documentTitles, bool maySeeAll, JobsApi jobsApi, QObject *parent = nullptr);

    const QString &documentTitles() const { return m_documentTitles; }
    bool projectMode() const { return m_mode == VekGeneratorDeliveryMode::Project; }
    bool maySeeAll() const { return m_maySeeAll; }
    bool includeAll() const { return m_includeAll; }
    QString jobsState() const;
    const QString &search() const { return m_search; }
    QVariantList jobs() const;
    bool canContinue() const;
    const std::optional<Job> &selectedJob() const { return m_selected; }

    // "Lagre lokalt" / "Lagre i prosjekt"; the first project view asks for the job list.
    Q_INVOKABLE void setProjectMode(bool project);
    // "Mine prosjekter" / "Alle prosjekter": a new scope clears the chosen job and asks again.
    Q_INVOKABLE void setIncludeAll(bool includeAll);
    void setSearch(const QString &search);
    // A search that hides the chosen job keeps it chosen.
    Q_INVOKABLE void selectJob(qint64 id);

    // What "Fortsett" hands over; nothing while a project delivery has no job.
    std::optional<VekGeneratorDeliverySelection> result() const;
    // "Fortsett" and "Lukk" (also a tap outside the dialog).
    Q_INVOKABLE void finish();
    Q_INVOKABLE void dismiss();

signals:
    void changed();
    // The dialog is over: with a result after finish(), without one after dismiss().
    void closed(bool withResult);

private:
    enum class JobsState { Idle, Loading, Failed, Loaded };
    QCoro::Task<> loadJobs();

    QString m_documentTitles;
    bool m_maySeeAll = false;
    JobsApi m_jobsApi;
    VekGeneratorDeliveryMode m_mode = VekGeneratorDeliveryMode::Local;
    bool m_includeAll = false;
    JobsState m_jobsState = JobsState::Idle;
    int m_request = 0;
    QList<Job> m_jobs;
    QString m_search;
    std::optional<Job> m_selected;
    bool m_done = false;
};

} // namespace vek
