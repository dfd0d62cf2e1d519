/*
 * Holds the generator's delivery choice: a local delivery, or a project job picked from a
 * searchable list fetched through JobsApi. Loading starts the first time project mode is chosen
 * from the idle state and again whenever includeAll changes; each load bumps m_request so only the
 * latest response is applied. One changed signal covers all state, and finish or dismiss ends the
 * dialog once through closed.
 */
#include "VekGeneratorDeliveryDialog.h"

#include "VekGeneratorDeliveryRules.h"

#include "services/net/DetachedTask.h"

#include <QPointer>

namespace vek {

using namespace generator;

VekGeneratorDeliveryDialog::VekGeneratorDeliveryDialog(QString documentTitles, bool maySeeAll, JobsApi jobsApi,
                                                       QObject *parent)
    : QObject(parent)
    , m_documentTitles(std::move(documentTitles))
    , m_maySeeAll(maySeeAll)
    , m_jobsApi(std::move(jobsApi))
{
}

QString VekGeneratorDeliveryDialog::jobsState() const
{
    // Loaded breaks out to the return after the switch.
    switch (m_jobsState) {
    case JobsState::Idle:
        return QStringLiteral("idle");
    case JobsState::Loading:
        return QStringLiteral("loading");
    case JobsState::Failed:
        return QStringLiteral("failed");
    case JobsState::Loaded:
        break;
    }
    return QStringLiteral("loaded");
}

QVariantList VekGeneratorDeliveryDialog::jobs() const
{
    QVariantList list;
    // Only a loaded list is offered; loading or failed states show no rows.
    if (m_jobsState != JobsState::Loaded)
        return list;
    for (const Job &job : m_jobs) {
        // The search is applied when the list is read, so setSearch only has to emit.
        if (!deliveryJobMatches(job, m_search))
            continue;
        list.append(QVariantMap{{QStringLiteral("id"), qint64(job.id)},
                                {QStringLiteral("title"), deliveryJobTitle(job)},
                                {QStringLiteral("subtitle"), deliveryJobSubtitle(job)},
                                {QStringLiteral("selected"), m_selected && m_selected->id == job.id}});
    }
    return list;
}

bool VekGeneratorDeliveryDialog::canContinue() const
{
    return !projectMode() || m_selected.has_value();
}

void VekGeneratorDeliveryDialog::setProjectMode(bool project)
{
    m_mode = project ? VekGeneratorDeliveryMode::Project : VekGeneratorDeliveryMode::Local;
    // Only an idle dialog starts a load, so switching modes back and forth does not refetch and a
    // failed load is not retried from here.
    if (project && m_jobsState == JobsState::Idle)
        detached(loadJobs());
    emit changed();
}

void VekGeneratorDeliveryDialog::setIncludeAll(bool includeAll)
{
    if (includeAll == m_includeAll)
        return;
    m_includeAll = includeAll;
    // The selection is dropped because the list it came from is about to be replaced.
    m_selected.reset();
    detached(loadJobs());
    emit changed();
}

void VekGeneratorDeliveryDialog::setSearch(const QString &search)
{
    if (search == m_search)
        return;
    m_search = search;
    emit changed();
}

void VekGeneratorDeliveryDialog::selectJob(qint64 id)
{
    for (const Job &job : m_jobs) {
        if (job.id == id) {
            m_selected = job;
            emit changed();
            return;
        }
    }
}

QCoro::Task<> VekGeneratorDeliveryDialog::loadJobs()
{
    QPointer self(this);
    const int request = ++m_request;
    // includeAll takes effect only for a user who may see all jobs.
    const bool includeAll = m_maySeeAll && m_includeAll;
    m_jobsState = JobsState::Loading;
    m_jobs.clear();
    emit changed();
    const JobsApi api = m_jobsApi;
    try {
        QList<Job> jobs = co_await api.fetchJobs(includeAll);
        // A response to an older request, or one that arrives after the dialog is gone, is
        // dropped.
        if (!self || request != m_request)
            co_return;
        m_jobs = std::move(jobs);
        m_jobsState = JobsState::Loaded;
    } catch (...) {
        if (!self || request != m_request)
            co_return;
        m_jobsState = JobsState::Failed;
    }
    emit changed();
}

std::optional<VekGeneratorDeliverySelection> VekGeneratorDeliveryDialog::result() const
{
    if (!projectMode())
        return VekGeneratorDeliverySelection{};
    if (!m_selected)
        return std::nullopt;
    return VekGeneratorDeliverySelection{VekGeneratorDeliveryMode::Project, m_selected};
}

void VekGeneratorDeliveryDialog::finish()
{
    // finish is refused while project mode has no job chosen, so closed(true) always has a result.
    if (m_done || !canContinue())
        return;
    m_done = true;
    emit closed(true);
}

void VekGeneratorDeliveryDialog::dismiss()
{
    if (m_done)
        return;
    m_done = true;
    emit closed(false);
}

} // namespace vek
