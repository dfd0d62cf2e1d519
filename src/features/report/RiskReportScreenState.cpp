/*
 * Holds the risk report page's job and the report sections built from that job's state. setJob
 * takes the route's argument, and only a new job id starts load. load fetches the state and drops
 * the answer if the page or the job changed while it waited; otherwise it passes the state to
 * applyJobState. applyJobState rebuilds four lists of QVariantMaps (confirmed ABRAs, other risks,
 * completed checklists and signatures) through the riskreport rules, which QML reads as plain
 * maps. statusChanged is emitted when loading starts, after the lists are rebuilt, and when
 * loading ends.
 */
#include "RiskReportScreenState.h"

#include "RiskReportRules.h"
#include "services/jobs/JobStateApi.h"

#include <QPointer>
#include <QVariantMap>

namespace vek {

namespace {

QString toneName(riskreport::ResidualTone tone)
{
    // These are the tone names QML reads; Neutral falls through to the last return.
    switch (tone) {
    case riskreport::ResidualTone::Low:
        return QStringLiteral("low");
    case riskreport::ResidualTone::Medium:
        return QStringLiteral("medium");
    case riskreport::ResidualTone::High:
        return QStringLiteral("high");
    case riskreport::ResidualTone::Neutral:
        break;
    }
    return QStringLiteral("neutral");
}

QVariantMap abraView(const Json &abra)
{
    QVariantList reflections;
    for (const riskreport::Reflection &reflection : riskreport::confirmedAbraReflections(abra))
        reflections.append(QVariantMap{{QStringLiteral("text"), reflection.text},
                                       {QStringLiteral("time"), reflection.time.value_or(QString())}});
    const auto confirmed = riskreport::formatAbraOkAt(riskreport::shownText(abra, "confirmed_at"));
    // A missing title shows as "ABRA", and a missing or blank confirmation time as an empty text.
    return QVariantMap{{QStringLiteral("title"), riskreport::shownText(abra, "title").value_or(QStringLiteral("ABRA"))},
                       {QStringLiteral("confirmedText"), confirmed.value_or(QString())},
                       {QStringLiteral("reflections"), reflections}};
}

QVariantMap otherRiskView(const Json &risk, int index)
{
    // Missing fields, and fields that are objects or lists, show as "-".
    const auto field = [&risk](const char *key) { return riskreport::shownText(risk, key).value_or(QStringLiteral("-")); };
    const QString residual = riskreport::resolveResidualRiskLabel(risk);
    return QVariantMap{
        {QStringLiteral("heading"), QStringLiteral("Andre risiko %1").arg(index + 1)},
        {QStringLiteral("task"), field("task")},
        {QStringLiteral("risk"), field("risk")},
        {QStringLiteral("action"), field("action")},
        {QStringLiteral("levels"), QStringLiteral("Konsekvens: %1 | Sannsynlighet: %2")
                                       .arg(riskreport::readOtherRiskLevel(risk, QStringLiteral("consequence")),
                                            riskreport::readOtherRiskLevel(risk, QStringLiteral("likelihood")))},
        {QStringLiteral("residual"), residual},
        {QStringLiteral("tone"), toneName(riskreport::residualTone(residual))},
    };
}

} // namespace

RiskReportScreenState::RiskReportScreenState(QObject *parent) : QObject(parent) {}

RiskReportScreenState::~RiskReportScreenState() = default;

QVariant RiskReportScreenState::jobVariant() const
{
    return m_job ? QVariant::fromValue(*m_job) : QVariant();
}

void RiskReportScreenState::setJob(const QVariant &argument)
{
    // Anything other than a Job clears the job. jobChanged is emitted even when nothing changed.
    std::optional<Job> job;
    if (argument.metaType() == QMetaType::fromType<Job>())
        job = argument.value<Job>();
    m_job = std::move(job);
    emit jobChanged();
    // The same job id never reloads. m_loadedJobId is kept while the job is cleared, so coming
    // back to the same job after a non-Job argument does not reload either.
    if (!m_job || m_loadedJobId == m_job->id)
        return;
    m_loadedJobId = m_job->id;
    load(m_job->id);
}

QString RiskReportScreenState::jobLine() const
{
    if (!m_job)
        return QString();
    return m_job->title + QStringLiteral(" | ") + m_job->customer + QStringLiteral(" | ") + m_job->projectNumber;
}

QCoro::Task<> RiskReportScreenState::load(std::int64_t jobId)
{
    QPointer<RiskReportScreenState> self(this);
    m_loading = true;
    m_loadFailed = false;
    m_loaded = false;
    emit statusChanged();
    std::optional<JobStateModel> state;
    // Any exception, of any type, is taken as no state and shows as loadFailed.
    try {
        JobStateApi api;
        state = co_await api.fetchJobState(jobId);
    } catch (...) {
        state.reset();
    }
    // A load whose page has gone, or whose job was cleared or replaced while it waited, changes
    // nothing; the load for the new job reports instead.
    if (!self || !m_job || m_job->id != jobId)
        co_return;
    m_loading = false;
    if (state) {
        applyJobState(*state);
        m_loaded = true;
    } else {
        m_loadFailed = true;
    }
    emit statusChanged();
}

void RiskReportScreenState::applyJobState(const JobStateModel &state)
{
    // The scheduled date is the fallback date for checklist rows that have none of their own.
    const QString scheduledDate = m_job ? m_job->scheduledDate : QString();
    // The lists are cleared first, so a reload replaces the sections instead of adding to them.
    m_abras.clear();
    m_otherRisks.clear();
    m_checklists.clear();
    m_signatures.clear();
    for (const Json &abra : state.confirmedAbras()) {
        if (abra.is_object())
            m_abras.append(abraView(abra));
    }
    int index = 0;
    for (const Json &risk : state.otherRisks()) {
        if (risk.is_object())
            m_otherRisks.append(otherRiskView(risk, index++));
    }
    for (const Json &entry : state.selectedChecklists()) {
        if (!entry.is_object())
            continue;
        const auto completed = entry.find("completed");
        // Only entries whose "completed" is the boolean true are listed; a string "true" or the
        // number 1 is skipped.
        if (completed == entry.end() || !completed->is_boolean() || !completed->get<bool>())
            continue;
        m_checklists.append(QVariantMap{
            {QStringLiteral("name"), riskreport::shownText(entry, "display_name").value_or(QStringLiteral("Sjekkliste"))},
            {QStringLiteral("date"), riskreport::checklistRowDate(entry, scheduledDate).value_or(QString())}});
    }
    for (const Json &signature : state.signatures()) {
        if (!signature.is_object())
            continue;
        // A signature without "signature_data" gets an empty text, which decodePoints turns into
        // no entries.
        m_signatures.append(QVariantMap{
            {QStringLiteral("name"), riskreport::shownText(signature, "name").value_or(QString())},
            {QStringLiteral("data"), riskreport::shownText(signature, "signature_data").value_or(QString())}});
    }
    emit statusChanged();
}

} // namespace vek
