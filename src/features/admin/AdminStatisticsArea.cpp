/*
 * Implements the statistics area. loadStatistics fetches the ABRA, work-permit and document
 * statistics for the chosen year, one after another, and the view getters turn the stored results
 * into QVariant maps and lists for QML. Every change of results, year, chosen ABRA, expansion or
 * detail flag is announced through the single statisticsChanged signal that all view properties
 * share. The area also works through the ABRA area: that area's busy changes are forwarded, and
 * deleting a used ABRA looks the title up in its list and hands the deletion to its askDelete.
 */
#include "AdminStatisticsArea.h"

#include "AdminAbraArea.h"
#include "AdminAreaRules.h"
#include "AdminScreenState.h"
#include "services/admin/AdminApi.h"
#include "services/net/DetachedTask.h"
#include "time/DateTime.h"

#include <QPointer>

namespace vek {

namespace {

const QString kTeal = QStringLiteral("#44D0C6");
const QString kMint = QStringLiteral("#7CEBDE");
const QString kLightBlue = QStringLiteral("#7AD7FF");

// The entries are moved into admin::rankedBars, and its result is turned into maps of label,
// value, colour and fraction, in the order it returns.
QVariantList barsOf(QList<admin::BarEntry> entries)
{
    QVariantList out;
    for (const admin::BarEntry &entry : admin::rankedBars(std::move(entries))) {
        out.append(QVariantMap{{QStringLiteral("label"), entry.label},
                               {QStringLiteral("value"), qint64(entry.value)},
                               {QStringLiteral("colour"), entry.colour},
                               {QStringLiteral("fraction"), entry.fraction}});
    }
    return out;
}

QVariantList segmentOf(std::int64_t left, std::int64_t right)
{
    // The two weights from admin::segmentWeights become a two-element list: first the weight for
    // left, then the weight for right.
    const QPair<double, double> weights = admin::segmentWeights(left, right);
    return {weights.first, weights.second};
}

QString userNameOf(const VekDocumentGeneratorStatistics &generator)
{
    return generator.userName.isEmpty() ? QStringLiteral("Ukjent bruker") : generator.userName;
}

} // namespace

AdminStatisticsArea::AdminStatisticsArea(AdminScreenState *screen, AdminAbraArea *abra)
    : AdminArea(screen), m_abra(abra), m_year(QString::number(DateTime::nowLocal().year()))
{
    // Busy changes of the ABRA area are announced again as statisticsChanged, so bindings on this
    // area re-evaluate.
    connect(abra, &AdminAbraArea::busyChanged, this, &AdminStatisticsArea::statisticsChanged);
}

QStringList AdminStatisticsArea::yearChoices() const
{
    // The choices are recomputed on each read from the chosen year and the current local year.
    return admin::statisticsYearChoices(m_year, DateTime::nowLocal().year());
}

QVariantMap AdminStatisticsArea::documentsView() const
{
    // Before the first complete load, each view is an empty map.
    if (!m_documentStatistics)
        return {};
    QList<admin::BarEntry> bars;
    QVariantList users;
    for (const VekDocumentGeneratorStatistics &generator : m_documentStatistics->generators) {
        bars.append({userNameOf(generator), generator.documentCount, kMint});
        QVariantList documents;
        for (const VekGeneratedDocumentStatistics &document : generator.documents) {
            documents.append(QVariantMap{
                {QStringLiteral("name"),
                 document.filename.isEmpty() ? QStringLiteral("Ukjent dokument") : document.filename},
                {QStringLiteral("line"), admin::generatedDocumentLine(document)}});
        }
        // missing is built from the reported document count and the number of documents actually
        // listed.
        users.append(QVariantMap{
            {QStringLiteral("name"), userNameOf(generator)},
            {QStringLiteral("count"), qint64(generator.documentCount)},
            {QStringLiteral("documents"), documents},
            {QStringLiteral("missing"), admin::missingFilenamesText(generator.documentCount, generator.documents.size())}});
    }
    return {{QStringLiteral("total"), qint64(m_documentStatistics->totalDocuments)},
            {QStringLiteral("chart"), barsOf(bars)},
            {QStringLiteral("users"), users}};
}

QVariantMap AdminStatisticsArea::permitsView() const
{
    if (!m_workPermitStatistics)
        return {};
    const WorkPermitStatisticsOverview &permits = *m_workPermitStatistics;
    QList<admin::BarEntry> bars;
    QVariantList rows;
    for (const WorkPermitStatisticsChecklist &checklist : permits.checklists) {
        bars.append({checklist.checklistTitle, checklist.usageCount, kLightBlue});
        rows.append(QVariantMap{{QStringLiteral("title"), checklist.checklistTitle},
                                {QStringLiteral("used"), qint64(checklist.usageCount)},
                                {QStringLiteral("completed"), qint64(checklist.completedCount)}});
    }
    // Not approved means used minus completed. With 12 used and 9 completed, the segment weighs 9
    // against 3.
    const std::int64_t notApproved = permits.totalUsedChecklists - permits.totalCompletedChecklists;
    return {{QStringLiteral("used"), qint64(permits.totalUsedChecklists)},
            {QStringLiteral("completed"), qint64(permits.totalCompletedChecklists)},
            {QStringLiteral("notApproved"), qint64(notApproved)},
            {QStringLiteral("segment"), segmentOf(permits.totalCompletedChecklists, notApproved)},
            {QStringLiteral("chart"), barsOf(bars)},
            {QStringLiteral("rows"), rows}};
}

QVariantMap AdminStatisticsArea::abraView() const
{
    if (!m_abraStatistics)
        return {};
    const AbraStatisticsOverview &use = *m_abraStatistics;
    QList<admin::BarEntry> bars;
    for (const AbraStatisticsEntry &entry : use.abras)
        bars.append({entry.abraTitle, entry.approvalCount, kTeal});
    return {{QStringLiteral("confirmed"), qint64(use.totalConfirmedAbras)},
            {QStringLiteral("ok"), qint64(use.totalOk)},
            {QStringLiteral("na"), qint64(use.totalNa)},
            {QStringLiteral("segment"), segmentOf(use.totalOk, use.totalNa)},
            {QStringLiteral("chart"), barsOf(bars)}};
}

QStringList AdminStatisticsArea::abraChoices() const
{
    // The all choice always comes first, followed by each ABRA title of the loaded statistics in
    // list order.
    QStringList choices{allAbras()};
    if (m_abraStatistics) {
        for (const AbraStatisticsEntry &entry : m_abraStatistics->abras)
            choices.append(entry.abraTitle);
    }
    return choices;
}

QVariantList AdminStatisticsArea::usedAbraCards() const
{
    QVariantList cards;
    if (!m_abraStatistics)
        return cards;
    for (const AbraStatisticsEntry &entry : m_abraStatistics->abras) {
        // With an ABRA chosen, only cards whose title equals it exactly are built.
        if (m_selectedAbra && entry.abraTitle != *m_selectedAbra)
            continue;
        QVariantList points;
        for (const AbraStatisticsPoint &point : entry.points) {
            points.append(QVariantMap{{QStringLiteral("label"), point.label},
                                      {QStringLiteral("ok"), qint64(point.okCount)},
                                      {QStringLiteral("na"), qint64(point.naCount)}});
        }
        cards.append(QVariantMap{{QStringLiteral("title"), entry.abraTitle},
                                 {QStringLiteral("approvals"), qint64(entry.approvalCount)},
                                 {QStringLiteral("ok"), qint64(entry.okCount)},
                                 {QStringLiteral("na"), qint64(entry.naCount)},
                                 {QStringLiteral("segment"), segmentOf(entry.okCount, entry.naCount)},
                                 {QStringLiteral("expanded"), m_expanded.contains(entry.abraTitle)},
                                 {QStringLiteral("points"), points}});
    }
    return cards;
}

void AdminStatisticsArea::load(bool force)
{
    // The task runs detached so the QML caller does not wait. loadStatistics itself refuses to
    // start a second load while one is running.
    detached(loadStatistics(force));
}

QCoro::Task<> AdminStatisticsArea::loadStatistics(bool force)
{
    // The QPointer shows whether the area was destroyed while a request was awaited, and each
    // resume checks it before touching members.
    QPointer self(this);
    // A load already running ends here. So do existing ABRA results without force, which means
    // enter does not fetch again after a first success.
    if (m_loading || (m_abraStatistics && !force))
        co_return;
    m_loading = true;
    m_error.reset();
    emit statisticsChanged();
    const std::shared_ptr<AdminApi> api = screen()->adminApi();
    // A year chosen while the answers were on their way is fetched anew, so that the area ends with
    // the statistics of the year the dropdown shows.
    for (;;) {
        // The year is copied before the requests, so a change made while they run can be detected
        // afterwards.
        const QString year = m_year;
        // The all-years choice sends no year at all.
        const std::optional<QString> sent = year == admin::allYears() ? std::nullopt : std::optional<QString>(year);
        std::optional<AbraStatisticsOverview> abra;
        std::optional<WorkPermitStatisticsOverview> permits;
        std::optional<VekDocumentStatisticsOverview> documents;
        try {
            // If the ABRA or the permit request fails, the requests after it are skipped and that
            // result stays empty, which leads to the error below.
            abra = co_await api->fetchAbraStatistics(sent);
            if (!self)
                co_return;
            permits = co_await api->fetchWorkPermitStatistics(sent);
            if (!self)
                co_return;
            try {
                // A failure of the document request alone is replaced by an empty overview, so the
                // other two results still show.
                documents = co_await api->fetchVekDocumentStatistics(sent);
            } catch (...) {
                documents = VekDocumentStatisticsOverview::empty();
            }
        } catch (...) {
        }
        if (!self)
            co_return;
        // chooseYear changed the year meanwhile. Its own load returned at once because m_loading
        // was still true, so this loop fetches the new year instead.
        if (m_year != year)
            continue;
        m_loading = false;
        // The results are replaced only when all three arrived. Otherwise the previous results
        // stay and the error text is set.
        if (abra && permits && documents) {
            m_abraStatistics = std::move(abra);
            m_workPermitStatistics = std::move(permits);
            m_documentStatistics = std::move(documents);
            // A chosen ABRA that is missing from the new results goes back to all, so a stale
            // choice cannot leave the card list empty.
            if (m_selectedAbra) {
                bool found = false;
                for (const AbraStatisticsEntry &entry : m_abraStatistics->abras)
                    found = found || entry.abraTitle == *m_selectedAbra;
                if (!found)
                    m_selectedAbra.reset();
            }
        } else {
            m_error = QStringLiteral("Kunne ikke hente statistikk akkurat nå.");
        }
        emit statisticsChanged();
        co_return;
    }
}

void AdminStatisticsArea::chooseYear(const QString &year)
{
    // An empty or unchanged year does nothing. A new year clears the results and the ABRA choice
    // at once, so the old year's figures do not show while the new ones load.
    if (year.isEmpty() || year == m_year)
        return;
    m_year = year;
    m_selectedAbra.reset();
    m_abraStatistics.reset();
    m_workPermitStatistics.reset();
    m_documentStatistics.reset();
    emit statisticsChanged();
    load(true);
}

void AdminStatisticsArea::chooseAbra(const QString &title)
{
    if (title.isEmpty() || title == allAbras())
        m_selectedAbra.reset();
    else
        m_selectedAbra = title;
    emit statisticsChanged();
}

void AdminStatisticsArea::toggleExpanded(const QString &title)
{
    // remove returns false when the title was absent, and then the title is added, so each call
    // flips the card's state.
    if (!m_expanded.remove(title))
        m_expanded.insert(title);
    emit statisticsChanged();
}

void AdminStatisticsArea::toggleDocumentDetails()
{
    m_showDocumentDetails = !m_showDocumentDetails;
    emit statisticsChanged();
}

void AdminStatisticsArea::deleteUsedAbra(const QString &title)
{
    detached(deleteAbraFromStatistics(title));
}

QCoro::Task<> AdminStatisticsArea::deleteAbraFromStatistics(QString title)
{
    QPointer self(this);
    // The ABRA list is loaded, without force, only when it is empty, because the title must be
    // matched to an ABRA record before the deletion.
    if (m_abra->abras().isEmpty()) {
        co_await m_abra->loadAbras(false);
        if (!self)
            co_return;
    }
    std::optional<AbraSummary> found;
    for (const AbraSummary &abra : m_abra->abras()) {
        // The first record with exactly the same title is used. The title is the only link between
        // a statistics entry and an ABRA record.
        if (abra.title == title) {
            found = abra;
            break;
        }
    }
    if (!found) {
        emit message(QStringLiteral("Fant ikke valgt ABRA i databasen."));
        co_return;
    }
    // Whatever the answer, a choice that named this ABRA goes back to all.
    m_abra->askDelete(*found, [self, title] {
        // The callback may run after this area is gone, which is why it checks self first.
        if (self && self->m_selectedAbra == title) {
            self->m_selectedAbra.reset();
            emit self->statisticsChanged();
        }
    });
}

} // namespace vek
