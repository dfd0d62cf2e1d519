/*
 * Helpers for the admin page areas that work only on their arguments and the shared static tables.
 * They build dropdown and chip choices from the org code tables, pick the ABRA an import went to
 * and test search matches, shape the statistics bars and texts, hold the document defaults table
 * and read its JSON values, and check notice links. The static lists are built once on first use
 * and returned by reference, so callers may keep the reference.
 */
#include "AdminAreaRules.h"

#include "AdminRules.h"
#include "org/CodeTables.h"
#include "platform/Links.h"
#include "text/Text.h"

#include <QUrl>

#include <algorithm>

namespace vek::admin {

// ---- LBU and LPG scopes -------------------------------------------------------------------------

QStringList scopeLbuChoices()
{
    // The first entry's text must equal the literal that scopeLpgChoices tests for, or choosing it
    // would be treated as a real LBU.
    return QStringList{QStringLiteral("Alle LBU")} + org::keysOf(org::lbuLpgTable());
}

QStringList scopeLpgChoices(const QString &lbu)
{
    // With every LBU chosen there is no single table list to offer, so only the all-LPG entry is
    // returned.
    if (lbu == QLatin1String("Alle LBU"))
        return {QStringLiteral("Alle LPG")};
    return QStringList{QStringLiteral("Alle LPG")} + org::listOf(org::lbuLpgTable(), lbu);
}

// ---- ABRA --------------------------------------------------------------------------------------

const QStringList &abraPhases()
{
    // A function-local static, built once on the first call; the returned reference stays valid
    // for the program's life.
    static const QStringList phases = {
        QStringLiteral("De-/Montering (Dem)"),  QStringLiteral("Etablering (Etab)"),
        QStringLiteral("Installasjon (Inst)"),  QStringLiteral("Mobilisering (Mob)"),
        QStringLiteral("Produksjon (Prod)"),    QStringLiteral("Prosjektering (Plan)"),
        QStringLiteral("Prøving og testing(Prøv)"),
    };
    return phases;
}

QString editorPhaseOf(const QString &phase)
{
    // The comparison is exact and case-sensitive, so a stored phase that differs only in case or
    // spacing opens on the first phase.
    return abraPhases().contains(phase) ? phase : abraPhases().first();
}

bool abraMatchesSearch(const AbraSummary &abra, const QString &search)
{
    const QString query = text::trim(search).toLower();
    if (query.isEmpty())
        return true;
    // Fields are joined by one blank before searching, so a query may span two neighbouring
    // fields: title "Kabel" and activity "Trekk" match "kabel trekk".
    const QString joined = QStringList{abra.title, abra.activity, abra.lbu, abra.lpg, abra.phase, abra.version}
                               .join(u' ')
                               .toLower();
    return joined.contains(query);
}

std::optional<AbraSummary> abraImportTarget(const QList<AbraSummary> &after, const QSet<std::int64_t> &idsBefore,
                                            const QString &fileName)
{
    QList<AbraSummary> candidates;
    for (const AbraSummary &abra : after) {
        if (abra.sourceFile == fileName)
            candidates.append(abra);
    }
    if (candidates.isEmpty())
        return std::nullopt;
    // Highest id first; stable_sort keeps the list order of candidates with equal ids.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const AbraSummary &a, const AbraSummary &b) { return a.id > b.id; });
    // An id absent from idsBefore is taken as created by this import, and the highest such id
    // wins; when every candidate existed before, the highest id is used.
    for (const AbraSummary &candidate : candidates) {
        if (!idsBefore.contains(candidate.id))
            return candidate;
    }
    return candidates.first();
}

QStringList importLpgChoices(const QString &buCode)
{
    const QStringList list = org::listOf(org::lbuLpgTable(), buCode);
    // When the table has no list for the code, the fallback list still gives the dialog chips to
    // show.
    return list.isEmpty() ? org::lbuLpgFallback() : list;
}

QStringList keptLpgSelection(const QStringList &selected, const QStringList &choices)
{
    // Keeps the order of selected and drops duplicates and codes not offered: selected [B, X, B]
    // with choices [A, B] gives [B], and selected [X] gives [A]. With empty choices the result
    // stays empty.
    QStringList kept;
    for (const QString &code : selected) {
        if (choices.contains(code) && !kept.contains(code))
            kept.append(code);
    }
    if (kept.isEmpty() && !choices.isEmpty())
        kept.append(choices.first());
    return kept;
}

QString lpgText(const QStringList &choices, const QStringList &selected)
{
    QStringList chosen;
    // Walks choices, not selected, so the text follows chip order: choices [A, B, C] with selected
    // [C, A] gives "A, C"; selected codes not offered are left out.
    for (const QString &code : choices) {
        if (selected.contains(code) && !chosen.contains(code))
            chosen.append(code);
    }
    return chosen.join(QStringLiteral(", "));
}

QString importResultText(const std::optional<AbraImportResult> &result)
{
    if (!result)
        return QStringLiteral("ABRA er importert.");
    return QStringLiteral("ABRA er importert. Nye: %1, oppdatert: %2, hoppet over: %3.")
        .arg(result->imported)
        .arg(result->updated)
        .arg(result->skipped);
}

// ---- statistics ---------------------------------------------------------------------------------

QStringList statisticsYearChoices(const QString &chosen, int currentYear)
{
    // Example: chosen "2021" in 2024 gives [Alle år, 2021, 2024]; chosen "Alle år" or "2024"
    // leaves the two entries unchanged.
    QStringList choices{allYears(), QString::number(currentYear)};
    if (!choices.contains(chosen))
        choices.insert(1, chosen);
    return choices;
}

QList<BarEntry> rankedBars(QList<BarEntry> entries)
{
    std::stable_sort(entries.begin(), entries.end(),
                     [](const BarEntry &a, const BarEntry &b) { return a.value > b.value; });
    // After sorting, the first value is the largest and serves as the reference; the 1 used for an
    // empty list never reaches the loop.
    const std::int64_t reference = entries.isEmpty() ? 1 : entries.first().value;
    for (BarEntry &entry : entries) {
        // Example: values 8, 4 and -2 give fractions 1.0, 0.5 and 0, the negative ratio being
        // clamped; a reference of 0 or less makes every fraction 0, so there is never a division
        // by it.
        entry.fraction = reference <= 0 ? 0.0
                                        : std::clamp(double(entry.value) / double(reference), 0.0, 1.0);
    }
    return entries;
}

QPair<double, double> segmentWeights(std::int64_t left, std::int64_t right)
{
    const double l = double(std::max<std::int64_t>(left, 0));
    const double r = double(std::max<std::int64_t>(right, 0));
    // Both at zero or below (for example -3 and 0) yield equal weights, so the bar is split in
    // half instead of having no total weight.
    if (l == 0 && r == 0)
        return {1.0, 1.0};
    return {l, r};
}

QString missingFilenamesText(std::int64_t documentCount, qsizetype listed)
{
    // Example: count 3 with 1 listed gives 2 and the plural "genereringer"; exactly 1 drops the
    // "er"; a listed count at or above the document count gives the empty text.
    const std::int64_t missing = documentCount - std::int64_t(listed);
    if (missing <= 0)
        return {};
    return QString::number(missing) + QStringLiteral(" generering") + (missing == 1 ? QString() : QStringLiteral("er"))
           + QStringLiteral(" mangler filnavn fra eldre logg.");
}

QString generatedDocumentLine(const VekGeneratedDocumentStatistics &document)
{
    QString line = document.jobTitle.isEmpty() ? QStringLiteral("Ukjent prosjekt") : document.jobTitle;
    // The moment is converted to local time before formatting, unlike noticeTimeText.
    if (document.createdAt)
        line += QStringLiteral(" - ") + formatDateTime(document.createdAt->toLocal());
    return line;
}

// ---- document defaults --------------------------------------------------------------------------

const QList<DocumentDefaultDocument> &documentDefaultDocuments()
{
    // Built once on first call. The document and field keys double as the JSON object keys when
    // values are read by defaultFieldText and when the area builds its payload. Only the VEK Plan
    // fields are multi-line.
    static const QList<DocumentDefaultDocument> documents = {
        {QStringLiteral("organization_plan"), QStringLiteral("VEK Organisasjonsplan"),
         {
             {QStringLiteral("prosjektleder"), QStringLiteral("Prosjektleder")},
             {QStringLiteral("anleggsleder"), QStringLiteral("Anleggsleder")},
             {QStringLiteral("arbeidsgivers_representant"), QStringLiteral("Arbeidsgivers representant")},
             {QStringLiteral("ansvarlig_for_sikkerhet"), QStringLiteral("Ansvarlig for sikkerhet")},
             {QStringLiteral("vek_radgiver"), QStringLiteral("VEK Rådgiver")},
             {QStringLiteral("beredskapsleder"), QStringLiteral("Beredskapsleder")},
             {QStringLiteral("faglig_ansvarlig"), QStringLiteral("Faglig ansvarlig")},
             {QStringLiteral("vek_leder"), QStringLiteral("VEK-leder")},
             {QStringLiteral("kvalitetsleder"), QStringLiteral("Kvalitetsleder")},
             {QStringLiteral("virksomhetsleder"), QStringLiteral("Virksomhetsleder")},
         }},
        {QStringLiteral("vek_plan"), QStringLiteral("VEK Plan"),
         {
             {QStringLiteral("project_text"), QStringLiteral("Skriv hva prosjektet omhandler"), true},
             {QStringLiteral("project_goals"), QStringLiteral("Prosjektets VEK mål er"), true},
             {QStringLiteral("kpi"), QStringLiteral("Måltall for oss som leverandør i dette prosjektet"), true},
             {QStringLiteral("customer_specification"), QStringLiteral("Kundekrav til opplæring og kompetanse"), true},
             {QStringLiteral("customer_ppe"), QStringLiteral("Kundekrav til personlig verneutstyr"), true},
         }},
        {QStringLiteral("notification_plan"), QStringLiteral("VEK Varslingsplan"),
         {
             {QStringLiteral("project_name"), QStringLiteral("Prosjektnavn")},
             {QStringLiteral("site_address"), QStringLiteral("Stasjon adresse")},
             {QStringLiteral("customer_control_room_phone"), QStringLiteral("Driftssentral kunde")},
             {QStringLiteral("site_manager_phone"), QStringLiteral("Anleggsleder")},
             {QStringLiteral("lfs_phone"), QStringLiteral("LFS")},
             {QStringLiteral("electrical_responsible_phone"), QStringLiteral("Faglig ansvarlig Tarnvik")},
             {QStringLiteral("nearest_hospital"), QStringLiteral("Nærmeste sykehus")},
             {QStringLiteral("travel_time_to_hospital"), QStringLiteral("Reisetid til sykehus")},
         }},
    };
    return documents;
}

QString defaultFieldText(const Json &documentFields, const QString &documentKey, const QString &fieldKey)
{
    // Anything but an object at either level, a missing key or a null value yields the empty text.
    if (!documentFields.is_object())
        return {};
    const auto document = documentFields.find(json::toStd(documentKey));
    if (document == documentFields.end() || !document->is_object())
        return {};
    const auto value = document->find(json::toStd(fieldKey));
    if (value == document->end() || value->is_null())
        return {};
    // Strings are taken without quotes; any other value, such as 42 or true, is serialized with
    // dump(), giving "42" or "true".
    if (value->is_string())
        return json::toQString(value->get<std::string>());
    return json::toQString(value->dump());
}

// ---- notices ------------------------------------------------------------------------------------

QStringList noticeProductGroupChoices(const QString &lbu)
{
    // For all LBUs every code comes from sortedLpgOptions; otherwise only the chosen LBU's table
    // list follows the all-groups entry.
    if (lbu == allNoticeLbu())
        return QStringList{allNoticeProductGroups()} + org::sortedLpgOptions();
    return QStringList{allNoticeProductGroups()} + org::listOf(org::lbuLpgTable(), lbu);
}

std::optional<QList<UserMessageLink>> collectNoticeLinks(const QList<NoticeLinkRow> &rows)
{
    QList<UserMessageLink> links;
    for (const NoticeLinkRow &row : rows) {
        // Both fields are trimmed first, so a row of only spaces counts as blank and is skipped.
        const QString title = text::trim(row.title);
        const QString url = text::trim(row.url);
        if (title.isEmpty() && url.isEmpty())
            continue;
        // A half-filled row rejects the whole list instead of dropping just that row, so the
        // caller can refuse to send the notice.
        if (title.isEmpty() || url.isEmpty())
            return std::nullopt;
        links.append(UserMessageLink{title, url});
    }
    return links;
}

bool isSendableNoticeLink(const QString &url)
{
    // StrictMode rejects text that tolerant parsing would accept; the parsed URL must then also
    // pass mayOpenLink.
    const QUrl parsed(text::trim(url), QUrl::StrictMode);
    return parsed.isValid() && mayOpenLink(parsed);
}

QString noticeTimeText(const DateTime &createdAt)
{
    return formatDateTime(createdAt);
}

} // namespace vek::admin
