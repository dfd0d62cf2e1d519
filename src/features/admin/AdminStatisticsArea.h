/*
 * Declares the statistics area, which the admin page creates with a pointer to the ABRA area. QML
 * reads its results only through properties that all notify on statisticsChanged, and it acts
 * through the invokable methods. The three results are optional and stay empty until one load has
 * fetched all of them. m_year holds either a year in text form or the all-years choice.
 */
#pragma once

#include "AdminArea.h"
#include "models/AdminStatistics.h"

#include <QCoroTask>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace vek {

class AdminAbraArea;

// Usage statistics of one year or of all years: generated VEK documents, work-permit checklists and
// ABRA use, fetched one after another. The view reads them as prepared view values.
class AdminStatisticsArea : public AdminArea
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of the admin page's state")
    Q_PROPERTY(bool loading READ loading NOTIFY statisticsChanged)
    Q_PROPERTY(QString error READ error NOTIFY statisticsChanged)
    Q_PROPERTY(bool hasAbraStatistics READ hasAbraStatistics NOTIFY statisticsChanged)
    Q_PROPERTY(QString year READ year NOTIFY statisticsChanged)
    Q_PROPERTY(QStringList yearChoices READ yearChoices NOTIFY statisticsChanged)
    Q_PROPERTY(QVariantMap documents READ documentsView NOTIFY statisticsChanged)
    Q_PROPERTY(QVariantMap permits READ permitsView NOTIFY statisticsChanged)
    Q_PROPERTY(QVariantMap abraUse READ abraView NOTIFY statisticsChanged)
    Q_PROPERTY(QStringList abraChoices READ abraChoices NOTIFY statisticsChanged)
    Q_PROPERTY(QString selectedAbra READ selectedAbraText NOTIFY statisticsChanged)
    Q_PROPERTY(QVariantList usedAbraCards READ usedAbraCards NOTIFY statisticsChanged)
    Q_PROPERTY(bool showDocumentDetails READ showDocumentDetails NOTIFY statisticsChanged)

public:
    // This is also the first entry of abraChoices, and chooseAbra treats it as no filter.
    static QString allAbras() { return QStringLiteral("Alle ABRA-er"); }

    AdminStatisticsArea(AdminScreenState *screen, AdminAbraArea *abra);

    // Entering fetches only when no ABRA results exist yet. Refreshing always fetches, unless a
    // load is already running.
    void enter() override { load(false); }
    void refresh() override { load(true); }

    bool loading() const { return m_loading; }
    // An empty text means no error.
    QString error() const { return m_error.value_or(QString()); }
    bool hasAbraStatistics() const { return m_abraStatistics.has_value(); }
    const std::optional<AbraStatisticsOverview> &abraStatistics() const { return m_abraStatistics; }
    const std::optional<WorkPermitStatisticsOverview> &workPermitStatistics() const { return m_workPermitStatistics; }
    const std::optional<VekDocumentStatisticsOverview> &documentStatistics() const { return m_documentStatistics; }
    QString year() const { return m_year; }
    QStringList yearChoices() const;
    const std::optional<QString> &selectedAbra() const { return m_selectedAbra; }
    // Empty while all ABRAs are shown.
    QString selectedAbraText() const { return m_selectedAbra.value_or(QString()); }
    bool showDocumentDetails() const { return m_showDocumentDetails; }

    QVariantMap documentsView() const;
    QVariantMap permitsView() const;
    QVariantMap abraView() const;
    QStringList abraChoices() const;
    QVariantList usedAbraCards() const;

    Q_INVOKABLE void load(bool force = false);
    Q_INVOKABLE void chooseYear(const QString &year);
    // "Alle ABRA-er" (or an empty text) shows all.
    Q_INVOKABLE void chooseAbra(const QString &title);
    Q_INVOKABLE void toggleExpanded(const QString &title);
    Q_INVOKABLE void toggleDocumentDetails();
    Q_INVOKABLE void deleteUsedAbra(const QString &title);

    // The work itself, for tests. None of them fails.
    QCoro::Task<> loadStatistics(bool force = false);
    // The title is taken by value because the coroutine may outlive the caller's argument.
    QCoro::Task<> deleteAbraFromStatistics(QString title);

signals:
    void statisticsChanged();

private:
    // Not owned. It supplies the busy signal, the ABRA list and the deletion.
    AdminAbraArea *m_abra;
    std::optional<AbraStatisticsOverview> m_abraStatistics;
    std::optional<WorkPermitStatisticsOverview> m_workPermitStatistics;
    std::optional<VekDocumentStatisticsOverview> m_documentStatistics;
    bool m_loading = false;
    std::optional<QString> m_error;
    QString m_year;
    // Empty means all ABRAs.
    std::optional<QString> m_selectedAbra;
    // Titles of the expanded cards.
    QSet<QString> m_expanded;
    // Document details start out shown.
    bool m_showDocumentDetails = true;
};

} // namespace vek
