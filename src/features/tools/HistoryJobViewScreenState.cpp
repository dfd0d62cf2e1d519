/*
 * Backs the read-only history job view. setJob takes the route's Job once, emits jobChanged and
 * starts a detached load of that job's saved state. The load turns the state's four lists into
 * texts through the history rules, sets the status to "ready" or "failed", and emits statusChanged
 * either way. Title, subtitle, permission and closing text are computed on each read from the held
 * job and the current user, so a user change only needs to re-emit jobChanged. openJob navigates
 * only while that permission holds.
 */
#include "HistoryJobViewScreenState.h"

#include "HistoryRules.h"
#include "Navigator.h"
#include "models/JobStateModel.h"
#include "services/auth/AuthSession.h"
#include "services/net/DetachedTask.h"
#include "services/jobs/JobStateApi.h"

#include <QPointer>

namespace vek {

HistoryJobViewScreenState::HistoryJobViewScreenState(QObject *parent)
    : QObject(parent)
    , m_jobStateApi(std::make_shared<JobStateApi>())
{
    // Whether the job may be opened follows the signed-in user.
    connect(&AuthSession::instance(), &AuthSession::changed, this, &HistoryJobViewScreenState::jobChanged);
}

HistoryJobViewScreenState::~HistoryJobViewScreenState() = default;

QVariant HistoryJobViewScreenState::jobVariant() const
{
    return m_job ? QVariant::fromValue(*m_job) : QVariant();
}

void HistoryJobViewScreenState::setJob(const QVariant &argument)
{
    // The route's job is set once; the view has no other.
    if (m_job || argument.metaType() != QMetaType::fromType<Job>())
        return;
    m_job = argument.value<Job>();
    emit jobChanged();
    detached(load());
}

QString HistoryJobViewScreenState::title() const
{
    return m_job ? m_job->title : QString();
}

QString HistoryJobViewScreenState::subtitle() const
{
    return m_job ? history::jobViewSubtitle(*m_job) : QString();
}

bool HistoryJobViewScreenState::canOpen() const
{
    return m_job && history::mayOpenHistoryJob(*m_job, AuthSession::currentUser());
}

QString HistoryJobViewScreenState::closingText() const
{
    return canOpen() ? QStringLiteral("Du kan åpne oppdraget for dette prosjektet.")
                     : QStringLiteral("Denne visningen er kun lesemodus. Endringer må gjøres fra eierens egen jobb.");
}

QCoro::Task<> HistoryJobViewScreenState::load()
{
    if (!m_job)
        co_return;
    // The load may outlive this object. The QPointer shows after the await whether it was
    // destroyed, and the shared_ptr copy keeps the API alive while the request is pending. Every
    // member access after the suspension goes through self.
    QPointer self(this);
    const std::shared_ptr<JobStateApi> api = m_jobStateApi;
    const std::int64_t id = m_job->id;
    std::optional<JobStateModel> state;
    try {
        state = co_await api->fetchHistoryJobState(id);
    } catch (...) {
        state.reset();
    }
    if (!self)
        co_return;
    if (!state) {
        self->m_status = QStringLiteral("failed");
    } else {
        self->m_abras = history::abraTexts(state->confirmedAbras());
        self->m_checklists = history::checklistTexts(state->selectedChecklists());
        self->m_otherRisks = history::otherRiskTexts(state->otherRisks());
        self->m_signatures = history::signatureTexts(state->signatures());
        self->m_status = QStringLiteral("ready");
    }
    emit self->statusChanged();
}

void HistoryJobViewScreenState::openJob()
{
    if (!canOpen())
        return;
    if (Navigator *navigator = Navigator::of(this))
        navigator->openNamed(QStringLiteral("/job-detail"), QVariant::fromValue(*m_job));
}

} // namespace vek
