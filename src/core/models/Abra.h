#pragma once

// The ABRA library: activity-based risk assessments as the server keeps them. Every text of the
// three records goes through the text repair, because part of the library was imported with a
// broken character encoding. The readers are strict about integers; texts accept any JSON value in
// its text form.

#include "json/Json.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace vek {

namespace abra {

// Repairs text stored with a broken encoding: the replacement table applied in its order, three
// passes in all (text broken twice is repaired too), then trimmed.
QString decodeText(const QString &value);

// "Lav", "Middels" or "Høy" for the known words in any case (Norwegian or English); any other text
// stays as repaired, in its own case.
QString normalizeRiskLevel(const QString &value);

} // namespace abra

struct AbraSummary
{
    std::int64_t id = 0;
    QString title;
    QString activity;
    QString version;
    QString sourceFile;
    std::int64_t rowCount = 0;
    QString lbu; // may hold several codes separated by ";", "," or line breaks
    QString lpg; // as lbu
    QString phase;

    static AbraSummary fromJson(const Json &json);
    Json toJson() const;

    friend bool operator==(const AbraSummary &, const AbraSummary &) = default;
};

struct AbraItem
{
    std::int64_t id = 0;
    std::int64_t parentId = 0;
    std::int64_t rowIndex = 0;
    QString step;
    QString task;
    QString hazard;
    QString initialRisk;
    QString mitigation;
    QString residualRisk;

    static AbraItem fromJson(const Json &json);
    Json toJson() const;

    friend bool operator==(const AbraItem &, const AbraItem &) = default;
};

struct AbraDetail : AbraSummary
{
    QList<AbraItem> items;

    static AbraDetail fromJson(const Json &json);
    Json toJson() const;

    friend bool operator==(const AbraDetail &, const AbraDetail &) = default;
};

struct AbraImportResult
{
    std::int64_t imported = 0;
    std::int64_t updated = 0;
    std::int64_t skipped = 0;
    std::int64_t metadataApplied = 0;
    std::int64_t metadataUnmatched = 0;
    QStringList errors;

    static AbraImportResult fromJson(const Json &json);
};

} // namespace vek

Q_DECLARE_METATYPE(vek::AbraSummary)
Q_DECLARE_METATYPE(vek::AbraItem)
Q_DECLARE_METATYPE(vek::AbraDetail)
