/*
 * Keeps the history page's job list: full loads and further pages come from JobsApi through
 * loadHistoryPage and land in m_jobs. rebuild() then narrows them by role, selections, scope and
 * search into the HistoryJobModel cards the view shows. Every path that changes jobs, filters or
 * load state ends in rebuild(), which emits viewChanged; filter changes also emit
 * loadMoreCheckRequested, so the view can answer with checkRemaining and pull more pages.
 * m_requestGeneration ties each network answer to the full load it belongs to, and a QPointer
 * guards every coroutine against the page being destroyed while it waits.
 */
#include "HistoryScreenState.h"

#include "Navigator.h"
#include "config/TimeLimit.h"
#include "services/net/ApiClient.h"
#include "services/net/ApiException.h"
#include "services/auth/AuthSession.h"
#include "services/net/DetachedTask.h"
#include "services/saves/PendingSaves.h"

#include <QDate>
#include <QDebug>
#include <QUrl>

namespace vek {

namespace {

// Rethrows the stored exception only to reach its type: standard exceptions are described by
// errorText and anything else gets a fixed text, so logging never lets an exception escape.
QString failureForLog(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return errorText(e);
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

// Built anew from the signed-in user on each call, so every getter and each rebuild see the user
// as it is now.
history::Viewer currentViewer()
{
    return history::Viewer::of(AuthSession::currentUser());
}

} // namespace

// ---- HistoryJobModel ----------------------------------------------------------------------------

HistoryJobModel::HistoryJobModel(QObject *parent)
    : StableRowsModel(parent)
{
}

void HistoryJobModel::setJobs(QList<Job> jobs)
{
    // The count is compared around applyRows so countChanged fires only when the number of rows
    // changes, not when rows are replaced in place.
    const int before = count();
    // By job id: a further page adds rows below the ones shown, which keep their cards.
    applyRows(
        m_jobs, std::move(jobs), [](const Job &job) { return job.id; },
        [](const Job &, const Job &) { return false; });
    if (before != count())
        emit countChanged();
}

// When the job is already in the asked state this returns without a change signal, so marking
// twice or clearing an unmarked job does nothing.
void HistoryJobModel::setRestoring(std::int64_t jobId, bool on)
{
    if (on == m_restoring.contains(jobId))
        return;
    if (on)
        m_restoring.insert(jobId);
    else
        m_restoring.remove(jobId);
    // The mark is kept by job id, not by row, so it survives the list being rebuilt; every row
    // holding that id is refreshed, for RestoringRole only.
    for (int row = 0; row < count(); ++row) {
        if (m_jobs.at(row).id == jobId)
            emit dataChanged(index(row), index(row), {RestoringRole});
    }
}

int HistoryJobModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant HistoryJobModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    const Job &job = m_jobs.at(index.row());
    switch (role) {
    case JobIdRole: return QVariant::fromValue(job.id);
    case TitleRole: return job.title;
    case CustomerRole: return job.customer;
    case ProjectNumberRole: return job.projectNumber;
    case ScheduledDateRole: return job.scheduledDate;
    case LbuRole: return job.lbu;
    case ProductGroupRole: return job.productGroup;
    case YearRole: return job.year;
    case CreatorRole: return job.createdByName;
    case LastModifiedRole: {
        const QString text = history::formatHistoryLastModified(job.lastModifiedAt);
        // The prefix is added only to a non-empty formatted time, so a job without one gives an
        // empty string and the card can hide the line.
        return text.isEmpty() ? QString() : QStringLiteral("Sist endret ") + text;
    }
    case ArchivedRole: return job.isArchived;
    case RestoringRole: return m_restoring.contains(job.id);
    default: return {};
    }
}

QHash<int, QByteArray> HistoryJobModel::roleNames() const
{
    return {{JobIdRole, "jobId"},
            {TitleRole, "title"},
            {CustomerRole, "customer"},
            {ProjectNumberRole, "projectNumber"},
            {ScheduledDateRole, "scheduledDate"},
            {LbuRole, "lbu"},
            {ProductGroupRole, "productGroup"},
            {YearRole, "year"},
            {CreatorRole, "createdByName"},
            {LastModifiedRole, "lastModifiedText"},
            {ArchivedRole, "isArchived"},
            {RestoringRole, "isRestoring"}};
}

// ---- HistoryScreenState -------------------------------------------------------------------------

HistoryScreenState::HistoryScreenState(QObject *parent)
    : QObject(parent)
    , m_jobsApi(std::make_shared<JobsApi>(std::make_shared<ApiClient>()))
    , m_currentYear(QString::number(QDate::currentDate().year()))
{
    // The year filter starts on the current year, taken once at construction as text so it
    // compares with the selection strings.
    m_selections.year = m_currentYear;
    // The user is read at every build.
    connect(&AuthSession::instance(), &AuthSession::changed, this, &HistoryScreenState::rebuild);
    // The first full load starts at once; m_isLoading already starts true, so status() reads
    // "loading" even before the request is sent.
    detached(reloadJobs());
}

HistoryScreenState::~HistoryScreenState() = default;

QString HistoryScreenState::status() const
{
    // The order matters: a running load hides an earlier error, and an error hides the empty and
    // list states.
    if (m_isLoading)
        return QStringLiteral("loading");
    if (!m_loadError.isEmpty())
        return QStringLiteral("error");
    return m_cards.count() == 0 ? QStringLiteral("empty") : QStringLiteral("list");
}

bool HistoryScreenState::lbuEnabled() const
{
    return currentViewer().administrator;
}

// The LPG choice and the scope chips follow maySeeAll, while the LBU choice needs an
// administrator.
bool HistoryScreenState::lpgEnabled() const
{
    return currentViewer().maySeeAll();
}

bool HistoryScreenState::showsScopeChips() const
{
    return currentViewer().maySeeAll();
}

QString HistoryScreenState::hitCountText() const
{
    return QString::number(m_cards.count()) + QStringLiteral(" treff");
}

void HistoryScreenState::setSearchText(const QString &text)
{
    if (text == m_searchText)
        return;
    m_searchText = text;
    emit searchTextChanged();
    rebuild();
    // A narrower search may leave too few cards to fill the view, so the view is asked to measure
    // and possibly pull another page.
    emit loadMoreCheckRequested();
}

void HistoryScreenState::rebuild()
{
    // While a full load runs or after it failed only the loading or error card shows; the held jobs
    // stay but are not shown.
    if (m_isLoading || !m_loadError.isEmpty()) {
        m_cards.setJobs({});
        emit viewChanged();
        return;
    }
    // Administrators start from every held job; other viewers only from jobs that pass the role
    // filter, so the cards are drawn only from those.
    const history::Viewer viewer = currentViewer();
    QList<Job> base;
    if (viewer.administrator) {
        base = m_jobs;
    } else {
        for (const Job &job : m_jobs) {
            if (history::passesRoleFilter(job, viewer))
                base.append(job);
        }
    }
    // The option lists are recomputed on every rebuild from both the full held list and the
    // role-filtered base, with the current selections and year.
    m_options = history::correctSelections(m_jobs, base, viewer, m_currentYear, m_selections);
    const QString term = history::searchTerm(m_searchText);
    QList<Job> shown;
    for (const Job &job : base) {
        if (history::isVisible(job, viewer, m_includeAllProjects, m_selections, term))
            shown.append(job);
    }
    history::sortHistory(shown);
    m_cards.setJobs(std::move(shown));
    emit viewChanged();
}

// A request that times out has then outlasted the page's limit (see history::historyErrorMessage).
static_assert(JobsApi::kListTimeout >= HistoryScreenState::kPageTimeLimit);

QCoro::Task<HistoryPage> HistoryScreenState::loadHistoryPage(int offset) const
{
    // The scope goes to the server only for leaders and administrators.
    const bool includeAll = m_includeAllProjects && currentViewer().maySeeAll();
    // The fetch is capped by kPageTimeLimit, which the static_assert keeps no longer than the
    // API's own list timeout.
    return withTimeLimit(m_jobsApi->fetchHistoryPage(includeAll, offset), kPageTimeLimit, LimitScale::Timeout);
}

QCoro::Task<> HistoryScreenState::reloadJobs()
{
    QPointer self(this);
    // Incrementing first makes every earlier full load, and any further page started under it,
    // stale: their answers compare unequal and are dropped.
    const int generation = ++m_requestGeneration;
    m_isLoading = true;
    // A further page still in flight is forgotten here; the generation check drops its answer, so
    // the flag need not wait for it.
    m_isLoadingMore = false;
    m_loadError.clear();
    m_hasMore = true;
    rebuild();
    std::optional<HistoryPage> page;
    std::exception_ptr failure;
    try {
        page = co_await loadHistoryPage(0);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        qDebug().noquote() << "Historikk-kall feilet: " + failureForLog(failure);
        // The object may have been destroyed during the wait, so self is checked before anything
        // is touched after the await.
        if (!self || generation != self->m_requestGeneration)
            co_return;
        // A failed full load drops all held jobs and resets the offset, so no further page can
        // continue from a list that is no longer current.
        self->m_jobs.clear();
        self->m_rowsReceived = 0;
        self->m_loadError = history::historyErrorMessage(failure);
        self->m_isLoading = false;
        self->rebuild();
        co_return;
    }
    if (!self || generation != self->m_requestGeneration)
        co_return;
    int newIds = 0;
    // A job the page lists twice is held once.
    self->m_jobs = history::mergeById({}, page->jobs, &newIds);
    // The offset counts the rows the server sent, not the jobs kept, so duplicate or unreadable
    // rows do not make the next page repeat rows.
    self->m_rowsReceived = page->rowCount;
    // The server's row count decides, so an unreadable row in a full page does not end the paging;
    // a page without a single new job does (a server that ignores the offset repeats its first page).
    self->m_hasMore = page->rowCount == JobsApi::kHistoryPageSize && newIds > 0;
    self->m_isLoading = false;
    self->rebuild();
    emit self->loadMoreCheckRequested();
}

QCoro::Task<> HistoryScreenState::loadMoreJobs()
{
    // Only one further page runs at a time, none while a full load runs, and none once paging has
    // ended.
    if (m_isLoading || m_isLoadingMore || !m_hasMore)
        co_return;
    QPointer self(this);
    // Captured without incrementing: a full load that starts meanwhile raises the number, and this
    // page's answer is then dropped instead of being mixed into the new list.
    const int generation = m_requestGeneration;
    m_isLoadingMore = true;
    emit viewChanged();
    std::optional<HistoryPage> page;
    std::exception_ptr failure;
    try {
        page = co_await loadHistoryPage(m_rowsReceived);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        qDebug().noquote() << "Kunne ikke laste flere historikkjobber: " + failureForLog(failure);
        if (!self || generation != self->m_requestGeneration)
            co_return;
        // A failed further page keeps the held jobs, the offset and m_hasMore, so the retry
        // offered by the snack bar asks for the same offset again.
        self->m_isLoadingMore = false;
        self->rebuild();
        self->showLoadMoreFailed();
        co_return;
    }
    if (!self || generation != self->m_requestGeneration)
        co_return;
    int newIds = 0;
    // The page is merged into the held jobs and the whole list is sorted again; newIds counts only
    // jobs not already held.
    QList<Job> merged = history::mergeById(self->m_jobs, page->jobs, &newIds);
    history::sortHistory(merged);
    self->m_jobs = std::move(merged);
    // The offset grows by the server's row count: after two full pages of kHistoryPageSize rows,
    // the next request starts at twice that size.
    self->m_rowsReceived += page->rowCount;
    self->m_hasMore = page->rowCount == JobsApi::kHistoryPageSize && newIds > 0;
    self->m_isLoadingMore = false;
    self->rebuild();
    emit self->loadMoreCheckRequested();
}

void HistoryScreenState::reload()
{
    detached(reloadJobs());
}

void HistoryScreenState::loadMore()
{
    detached(loadMoreJobs());
}

void HistoryScreenState::checkRemaining(qreal remaining)
{
    // Only a short remainder asks for a page; loadMore ignores the call while a load runs or after
    // paging ended, so frequent scroll reports start at most one request.
    if (remaining < kLoadMoreThreshold)
        loadMore();
}

void HistoryScreenState::selectLbu(const QString &option)
{
    // The choice is stored as given and the cards are rebuilt from it; a narrower filter may leave
    // the list short, hence the check request.
    m_selections.lbu = option;
    rebuild();
    emit loadMoreCheckRequested();
}

void HistoryScreenState::selectLpg(const QString &option)
{
    m_selections.lpg = option;
    rebuild();
    emit loadMoreCheckRequested();
}

void HistoryScreenState::selectYear(const QString &option)
{
    m_selections.year = option;
    rebuild();
    emit loadMoreCheckRequested();
}

void HistoryScreenState::setProjectScope(bool includeAll)
{
    if (includeAll == m_includeAllProjects)
        return;
    m_includeAllProjects = includeAll;
    // The rebuild applies the new scope to the held jobs at once, and the reload then fetches the
    // list the server gives for that scope.
    rebuild();
    reload();
}

QString HistoryScreenState::prepareRestore(int row)
{
    // An invalid row clears any remembered job, so a later confirmRestore does nothing.
    if (row < 0 || row >= m_cards.count()) {
        m_pendingRestore.reset();
        return QString();
    }
    // A copy of the job is held, not the row, so a list that changes while the question is open
    // still restores the job that was asked about.
    m_pendingRestore = m_cards.jobs().at(row);
    return history::restoreQuestion(m_pendingRestore->title);
}

void HistoryScreenState::confirmRestore()
{
    if (!m_pendingRestore)
        return;
    // std::exchange takes the job and empties the slot in one step, so each prepareRestore allows
    // at most one confirmation.
    const Job job = *std::exchange(m_pendingRestore, std::nullopt);
    // One restore per job: a second confirmation while its request runs sends nothing.
    if (m_cards.isRestoring(job.id))
        return;
    detached(restoreJob(job));
}

QCoro::Task<> HistoryScreenState::restoreJob(Job job)
{
    QPointer self(this);
    // The answer is not used: any 2xx means the job is back.
    const std::shared_ptr<JobsApi> api = m_jobsApi;
    QString failure;
    const PendingSaves::Hold action = PendingSaves::action();
    // The card is marked before the request starts, so the view can show it and confirmRestore
    // refuses a second request for the same job.
    m_cards.setRestoring(job.id, true);
    try {
        auto writing = action.start([&] { return api->unarchiveJobAccepted(job.id); });
        co_await std::move(writing);
    } catch (const ApiException &error) {
        failure = error.message();
    } catch (...) {
        failure = history::restoreFailedText();
    }
    if (!self)
        co_return;
    if (!failure.isNull()) {
        self->m_cards.setRestoring(job.id, false);
        self->showSnackBar(failure);
        co_return;
    }
    self->showSnackBar(history::restoredText(job.title));
    // The mark stays until the list read again shows the job restored.
    co_await self->reloadJobs();
    // The reload may outlive the page, so self is checked again before the mark is cleared.
    if (self)
        self->m_cards.setRestoring(job.id, false);
}

void HistoryScreenState::openJob(int row)
{
    if (row < 0 || row >= m_cards.count())
        return;
    // Without a navigator nothing is opened.
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        return;
    // The view is a plain page; its result is of no interest.
    detached([](QPointer<Navigator> nav, QVariant job) -> QCoro::Task<> {
        // The navigator and the job are parameters of the coroutine lambda, not captures, so they
        // are stored in the coroutine frame and outlive the temporary lambda object.
        co_await nav->pushPage(QUrl(QStringLiteral("qrc:/VekRezed/Features/Tools/HistoryJobViewScreen.qml")), job);
    }(navigator, QVariant::fromValue(m_cards.jobs().at(row))));
}

void HistoryScreenState::showSnackBar(const QString &text)
{
    // The signal is emitted whether or not a navigator shows the bar, so it reports every message;
    // a plain bar sends an empty action text.
    if (Navigator *navigator = Navigator::of(this))
        navigator->showSnackBar(text, kSnackBarMs);
    emit snackBarShown(text, QString());
}

void HistoryScreenState::showLoadMoreFailed()
{
    if (Navigator *navigator = Navigator::of(this)) {
        navigator->showSnackBarWithAction(history::loadMoreFailedText(), history::retryActionText(),
                                          [self = QPointer(this)] {
                                              if (self)
                                                  self->loadMore();
                                          });
    }
    emit snackBarShown(history::loadMoreFailedText(), history::retryActionText());
}

} // namespace vek
