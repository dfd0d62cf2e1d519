/*
 * Serves job cards to QML. setRows applies the rows by job id through applyRows, data turns each
 * role into a card text or flag, and roleNames gives delegates the role names. An empty customer,
 * project number or date shows a dash. The creator falls back to the name given to
 * setFallbackCreator. The leave flag set per list in setRows is combined with each job's invited
 * flag.
 */
#include "JobCardModel.h"

#include "JobListRules.h"
#include "text/Text.h"

namespace vek {

namespace {
QString orDash(const QString &value)
{
    return value.isEmpty() ? QStringLiteral("-") : value;
}
} // namespace

JobCardModel::JobCardModel(QObject *parent) : StableRowsModel(parent) {}

void JobCardModel::setRows(QList<Row> rows, bool allowLeave)
{
    // The count is taken before the rows change, so countChanged fires only when the number of
    // rows actually differs.
    const int before = count();
    m_allowLeave = allowLeave;
    // Every kept row is told it changed: its job, offline flag or session may have.
    applyRows(
        m_rows, std::move(rows), [](const Row &row) { return row.job.id; },
        [](const Row &, const Row &) { return false; });
    if (before != count())
        emit countChanged();
}

void JobCardModel::setFallbackCreator(const QString &name)
{
    if (m_fallbackCreator == name)
        return;
    m_fallbackCreator = name;
    // Skipped when empty because index(count() - 1) would be index(-1). Only the creator role is
    // signalled, across all rows.
    if (!m_rows.isEmpty())
        emit dataChanged(index(0), index(count() - 1), {CreatorRole});
}

const JobCardModel::Row *JobCardModel::rowAt(int i) const
{
    // An out-of-range row gives nullptr, which data turns into an empty QVariant.
    return i >= 0 && i < m_rows.size() ? &m_rows.at(i) : nullptr;
}

int JobCardModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant JobCardModel::data(const QModelIndex &index, int role) const
{
    const Row *row = rowAt(index.row());
    if (!row || index.parent().isValid())
        return {};
    const Job &job = row->job;
    switch (role) {
    case JobIdRole:
        return QVariant::fromValue<qint64>(job.id);
    case TitleRole:
        return job.title;
    case CustomerRole:
        return orDash(job.customer);
    case ProjectNumberRole:
        return orDash(job.projectNumber);
    case ScheduledDateRole:
        return orDash(job.scheduledDate);
    case CreatorRole:
        // The job's own creator name wins. Otherwise the fallback is used, unless text::isBlank
        // finds it blank, in which case a dash is shown.
        if (!job.createdByName.isEmpty())
            return job.createdByName;
        return text::isBlank(m_fallbackCreator) ? QStringLiteral("-") : m_fallbackCreator;
    case OfflineRole:
        return row->offline;
    case HasSessionRole:
        return row->session.has_value();
    case CheckInTextRole:
        // The check-in text needs both a session and a last check-in time; otherwise it is an
        // empty string.
        if (row->session && row->session->lastCheckInAt)
            return QStringLiteral("Sist oppdatert ") + joblist::formatSoloWorkDateTime(*row->session->lastCheckInAt);
        return QString();
    case OverdueRole:
        return row->session && row->session->isOverdue;
    case CanLeaveRole:
        // Both must hold: setRows must allow leaving for the whole list, and the job must be
        // invited.
        return m_allowLeave && job.isInvited;
    default:
        return {};
    }
}

QHash<int, QByteArray> JobCardModel::roleNames() const
{
    return {
        {JobIdRole, "jobId"},
        {TitleRole, "title"},
        {CustomerRole, "customer"},
        {ProjectNumberRole, "projectNumber"},
        {ScheduledDateRole, "scheduledDate"},
        {CreatorRole, "creator"},
        {OfflineRole, "offline"},
        {HasSessionRole, "hasSession"},
        {CheckInTextRole, "checkInText"},
        {OverdueRole, "overdue"},
        {CanLeaveRole, "canLeave"},
    };
}

} // namespace vek
