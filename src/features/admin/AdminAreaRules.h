#pragma once

// Rules of the admin page's ABRA, statistics, document defaults and notices areas, free of any
// page: the ABRA search and import target, the LPG choice of the import dialog, the statistics
// charts and texts, the document defaults table and its values, and the notice form's choices and
// links.

#include "json/Json.h"
#include "models/Abra.h"
#include "models/AdminStatistics.h"
#include "models/UserMessage.h"
#include "time/DateTime.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace vek::admin {

// ---- LBU and LPG scopes (AI feature, document defaults, notices) ---------------------------------

// "Alle LBU" and the LBU table's keys.
QStringList scopeLbuChoices();
// "Alle LPG", then, for one LBU, its table list.
QStringList scopeLpgChoices(const QString &lbu);

// ---- ABRA --------------------------------------------------------------------------------------

// The phases of an ABRA, the first being the default.
const QStringList &abraPhases();
// The phase the editor starts on: the ABRA's own when it is exactly one of the phases, else the first.
QString editorPhaseOf(const QString &phase);
// Whether an ABRA matches a search text: the text trimmed and lower-cased is found in title,
// activity, lbu, lpg, phase and version joined by one blank (lower-cased). An empty text matches.
bool abraMatchesSearch(const AbraSummary &abra, const QString &search);
// The ABRA an import's metadata goes to: of those whose source file is exactly the file name,
// highest id first, the first whose id was not held before the import, else the first; none when
// no ABRA has that source file.
std::optional<AbraSummary> abraImportTarget(const QList<AbraSummary> &after, const QSet<std::int64_t> &idsBefore,
                                            const QString &fileName);
// The LPG chips of a BU code in the import dialog: its LBU table list, or the fallback list.
QStringList importLpgChoices(const QString &buCode);
// The chosen codes kept to the chips of the list; the list's first code when none is left.
QStringList keptLpgSelection(const QStringList &selected, const QStringList &choices);
// The LPG text sent: the chosen codes in list order joined by ", ".
QString lpgText(const QStringList &choices, const QStringList &selected);
// "ABRA er importert. Nye: 1, oppdatert: 0, hoppet over: 0."; "ABRA er importert." when the
// server's answer gave no counts.
QString importResultText(const std::optional<AbraImportResult> &result);

// ---- statistics ---------------------------------------------------------------------------------

inline const QString &allYears()
{
    static const QString text = QStringLiteral("Alle år");
    return text;
}
// "Alle år" and the current year; a chosen year that is neither comes second.
QStringList statisticsYearChoices(const QString &chosen, int currentYear);

struct BarEntry
{
    QString label;
    std::int64_t value = 0;
    QString colour;
    // The bar's share of the track, 0 to 1.
    double fraction = 0;
};
// The entries sorted by value, largest first (equal values keep their order), each with its share
// of the largest value; every share is 0 when the largest value is 0 or below.
QList<BarEntry> rankedBars(QList<BarEntry> entries);
// The weights of the two segments of a comparison bar: the counts (below zero as zero), or one
// each when both are zero.
QPair<double, double> segmentWeights(std::int64_t left, std::int64_t right);
// "2 genereringer mangler filnavn fra eldre logg." for a user whose listed documents fall short
// of the count; empty when none is missing.
QString missingFilenamesText(std::int64_t documentCount, qsizetype listed);
// The line under a generated document: the job title (or "Ukjent prosjekt") and, when known, " - "
// and the created-at moment in local time.
QString generatedDocumentLine(const VekGeneratedDocumentStatistics &document);

// ---- document defaults --------------------------------------------------------------------------

struct DocumentDefaultField
{
    QString key;
    QString label;
    bool multiLine = false;
};

struct DocumentDefaultDocument
{
    QString key;
    QString title;
    QList<DocumentDefaultField> fields;
};

// The three documents whose field defaults administrators keep, in order.
const QList<DocumentDefaultDocument> &documentDefaultDocuments();
// The two fields that share one value.
inline constexpr const char *kLfsOrganizationDocument = "organization_plan";
inline constexpr const char *kLfsOrganizationField = "ansvarlig_for_sikkerhet";
inline constexpr const char *kLfsNotificationDocument = "notification_plan";
inline constexpr const char *kLfsNotificationField = "lfs_phone";

// The text a loaded value is shown as: a text as it is, a number as its digits, missing and null
// as the empty text.
QString defaultFieldText(const Json &documentFields, const QString &documentKey, const QString &fieldKey);

// ---- notices ------------------------------------------------------------------------------------

inline const QString &allNoticeLbu()
{
    static const QString text = QStringLiteral("Alle LBU");
    return text;
}
inline const QString &allNoticeProductGroups()
{
    static const QString text = QStringLiteral("Alle Production Group");
    return text;
}
// "Alle Production Group", then every code sorted (for "Alle LBU") or the BU's own list.
QStringList noticeProductGroupChoices(const QString &lbu);

struct NoticeLinkRow
{
    QString title;
    QString url;
};
// The links of the rows in order (rows blank in both fields left out); none when a row has only one
// of the two.
std::optional<QList<UserMessageLink>> collectNoticeLinks(const QList<NoticeLinkRow> &rows);
// Links go out only with the schemes the messages page opens: http, https and mailto.
bool isSendableNoticeLink(const QString &url);
// The time of a sent notice as the server's text was read (no zone conversion).
QString noticeTimeText(const DateTime &createdAt);

} // namespace vek::admin
