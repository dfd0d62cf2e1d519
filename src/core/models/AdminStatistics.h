#pragma once

// Usage statistics that administrators read: confirmed ABRA assessments, work-permit checklists
// and generated VEK documents.
//
// The ABRA statistics read their lists strictly (absent or null: empty; an array of objects only;
// anything else fails the read). The work-permit and document statistics read their lists
// leniently (a value that is not an array: empty; entries that are not objects are skipped).
// Field kinds are strict in both: a value of another kind fails with JsonTypeError.

#include "json/Json.h"
#include "time/DateTime.h"

#include <QList>
#include <QMetaType>
#include <QString>

#include <cstdint>
#include <optional>

namespace vek {

struct AbraStatisticsPoint
{
    QString label;
    std::int64_t okCount = 0;
    std::int64_t naCount = 0;

    static AbraStatisticsPoint fromJson(const Json &json);
};

struct AbraStatisticsEntry
{
    QString abraTitle;
    std::int64_t approvalCount = 0;
    std::int64_t okCount = 0;
    std::int64_t naCount = 0;
    QList<AbraStatisticsPoint> points;

    static AbraStatisticsEntry fromJson(const Json &json);
};

struct AbraStatisticsOverview
{
    std::int64_t totalConfirmedAbras = 0;
    std::int64_t totalOk = 0;
    std::int64_t totalNa = 0;
    QList<AbraStatisticsEntry> abras;

    static AbraStatisticsOverview fromJson(const Json &json);
};

struct WorkPermitStatisticsChecklist
{
    QString checklistTitle;
    std::int64_t usageCount = 0;
    std::int64_t completedCount = 0;

    static WorkPermitStatisticsChecklist fromJson(const Json &json);
};

struct WorkPermitStatisticsOverview
{
    QList<WorkPermitStatisticsChecklist> checklists;
    std::int64_t totalUsedChecklists = 0;
    std::int64_t totalCompletedChecklists = 0;

    static WorkPermitStatisticsOverview fromJson(const Json &json);
};

struct VekGeneratedDocumentStatistics
{
    QString jobTitle;
    QString filename;
    // None when absent, not a text, blank or not a readable ISO time.
    std::optional<DateTime> createdAt;

    static VekGeneratedDocumentStatistics fromJson(const Json &json);
};

struct VekDocumentGeneratorStatistics
{
    QString userName;
    std::int64_t documentCount = 0;
    QList<VekGeneratedDocumentStatistics> documents;

    static VekDocumentGeneratorStatistics fromJson(const Json &json);
};

struct VekDocumentStatisticsOverview
{
    std::int64_t totalDocuments = 0;
    QList<VekDocumentGeneratorStatistics> generators;
    QList<VekGeneratedDocumentStatistics> documents;

    static VekDocumentStatisticsOverview fromJson(const Json &json);
    // Total 0 and both lists empty: what the admin page shows when the statistics cannot be loaded.
    static const VekDocumentStatisticsOverview &empty();
};

} // namespace vek

Q_DECLARE_METATYPE(vek::AbraStatisticsOverview)
Q_DECLARE_METATYPE(vek::WorkPermitStatisticsOverview)
Q_DECLARE_METATYPE(vek::VekDocumentStatisticsOverview)
