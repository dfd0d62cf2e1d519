#include "ReportScreenState.h"

#include "services/auth/AuthSession.h"
#include "services/jobs/OfflineJobStore.h"

#include <QPointer>

namespace vek {

namespace {

// No current user, or one without the guest flag, is not a guest.
bool currentUserIsGuest()
{
    const auto &user = AuthSession::currentUser();
    return user && user->isGuest;
}

} // namespace

QCoro::Task<bool> ReportOfflineStoreBridge::isOfflineAvailable(std::int64_t jobId)
{
    const OfflineJobStore store;
    co_return co_await store.isOfflineAvailable(jobId);
}

QCoro::Task<std::optional<bool>> ReportOfflineStoreBridge::storedSiteReportAccess(std::int64_t jobId)
{
    const OfflineJobStore store;
    co_return co_await store.readSiteReportAccess(jobId);
}

ReportScreenState::ReportScreenState(QObject *parent) : QObject(parent) {}

ReportScreenState::~ReportScreenState() = default;

QString ReportScreenState::headingLine() const
{
    if (!m_job)
        return QString();
    return m_job->title + QStringLiteral(" | ") + m_job->customer + QStringLiteral(" | ") + m_job->projectNumber;
}

bool ReportScreenState::showSiteReport() const
{
    return !m_loading && m_hasAccess && !currentUserIsGuest();
}

QVariant ReportScreenState::routeArgument() const
{
    return m_job ? QVariant::fromValue(*m_job) : QVariant();
}

void ReportScreenState::begin(const QVariant &argument)
{
    if (m_checkStarted)
        return;
    m_checkStarted = true;
    if (argument.metaType() == QMetaType::fromType<Job>())
        m_job = argument.value<Job>();
    emit jobChanged();
    emit accessChanged();
    loadSiteReportAccess(m_job ? std::optional<std::int64_t>(m_job->id) : std::nullopt);
}

QCoro::Task<> ReportScreenState::loadSiteReportAccess(std::optional<std::int64_t> jobId)
{
    QPointer<ReportScreenState> self(this);
    // Copied before the first wait: the page may close while the offline check runs.
    const SiteReportAccessApi api = m_accessApi;
    bool access = false;
    try {
        if (jobId && co_await ReportOfflineStoreBridge::isOfflineAvailable(*jobId)) {
            // Never the server for a job held offline: the answer its pack stored when it was
            // taken offline decides; without one the card is offered (a pack from before the
            // answer was stored, or one whose request failed, must not hide it in the field).
            const std::optional<bool> stored = co_await ReportOfflineStoreBridge::storedSiteReportAccess(*jobId);
            access = stored.value_or(true) && !currentUserIsGuest();
        } else {
            access = co_await api.fetchCurrentUserHasAccess();
        }
    } catch (...) {
        access = false;
    }
    if (!self)
        co_return;
    m_hasAccess = access;
    m_loading = false;
    emit accessChanged();
}

} // namespace vek
