/*
 * Parses the administrator statistics JSON into three trees: ABRA assessments with per-point
 * counts, work-permit checklists with usage and completion counts, and generated documents grouped
 * by the user who made them. Each fromJson first requires an object, then reads its scalar fields
 * and hands nested arrays to strictList or lenientList, which call the element type's own fromJson
 * for each entry. A kind error deep in a nested entry therefore surfaces from the outer read.
 * Work-permit and document counts go through readIntCut and their texts are trimmed, while the
 * ABRA structs use readInt and keep texts as sent.
 */
#include "models/AdminStatistics.h"

#include "text/Text.h"

namespace vek {

namespace {

// Absent or null: empty. Otherwise an array whose entries are all objects.
template<typename T>
QList<T> strictList(const Json &json, std::string_view key)
{
    // readArray checks the kind of the list itself; requireObject below then rejects a non-object
    // entry instead of skipping it, so one bad entry fails the whole read.
    const Json array = json::readArray(json, key);
    QList<T> out;
    for (const Json &entry : array)
        out.append(T::fromJson(json::requireObject(entry, key)));
    return out;
}

// A value that is not an array: empty. Entries that are not objects are skipped.
template<typename T>
QList<T> lenientList(const Json &json, std::string_view key)
{
    QList<T> out;
    const auto it = json.find(key);
    // A missing key and a key of any other kind (string, number, object) give the same empty list,
    // unlike strictList, which fails on the wrong kind.
    if (it == json.end() || !it->is_array())
        return out;
    for (const Json &entry : *it) {
        // Only object entries reach T::fromJson, so nulls or numbers inside the list are dropped
        // silently and the result may be shorter than the server's array.
        if (entry.is_object())
            out.append(T::fromJson(entry));
    }
    return out;
}

QString trimmedText(const Json &json, std::string_view key)
{
    // Whitespace is cut after reading, so a value of only spaces becomes "".
    return text::trim(json::readString(json, key));
}

// Read for its kind only: absent, null or a number.
void checkNumber(const Json &json, std::string_view key)
{
    // The result is thrown away; the call is kept only for the kind check it makes on the key.
    json::readOptionalDouble(json, key);
}

} // namespace

AbraStatisticsPoint AbraStatisticsPoint::fromJson(const Json &json)
{
    // The kind check comes before any field is read, so a non-object fails with this label.
    json::requireObject(json, "ABRA statistics point");
    AbraStatisticsPoint point;
    point.label = json::readString(json, "label");
    point.okCount = json::readInt(json, "ok_count");
    point.naCount = json::readInt(json, "na_count");
    return point;
}

AbraStatisticsEntry AbraStatisticsEntry::fromJson(const Json &json)
{
    json::requireObject(json, "ABRA statistics entry");
    AbraStatisticsEntry entry;
    entry.abraTitle = json::readString(json, "abra_title");
    entry.approvalCount = json::readInt(json, "approval_count");
    entry.okCount = json::readInt(json, "ok_count");
    entry.naCount = json::readInt(json, "na_count");
    // Each point goes through AbraStatisticsPoint::fromJson, so a point with a non-integer count
    // fails the whole entry and, through it, the overview.
    entry.points = strictList<AbraStatisticsPoint>(json, "points");
    return entry;
}

AbraStatisticsOverview AbraStatisticsOverview::fromJson(const Json &json)
{
    json::requireObject(json, "ABRA statistics");
    AbraStatisticsOverview overview;
    overview.totalConfirmedAbras = json::readInt(json, "total_confirmed_abras");
    overview.totalOk = json::readInt(json, "total_ok");
    overview.totalNa = json::readInt(json, "total_na");
    overview.abras = strictList<AbraStatisticsEntry>(json, "abras");
    return overview;
}

WorkPermitStatisticsChecklist WorkPermitStatisticsChecklist::fromJson(const Json &json)
{
    json::requireObject(json, "work-permit statistics checklist");
    WorkPermitStatisticsChecklist checklist;
    checklist.checklistTitle = trimmedText(json, "checklist_title");
    // Checklist counts use readIntCut, unlike the readInt of the ABRA structs.
    checklist.usageCount = json::readIntCut(json, "usage_count");
    checklist.completedCount = json::readIntCut(json, "completed_count");
    return checklist;
}

WorkPermitStatisticsOverview WorkPermitStatisticsOverview::fromJson(const Json &json)
{
    json::requireObject(json, "work-permit statistics");
    WorkPermitStatisticsOverview overview;
    overview.checklists = lenientList<WorkPermitStatisticsChecklist>(json, "checklists");
    overview.totalUsedChecklists = json::readIntCut(json, "total_used_checklists");
    overview.totalCompletedChecklists = json::readIntCut(json, "total_completed_checklists");
    return overview;
}

VekGeneratedDocumentStatistics VekGeneratedDocumentStatistics::fromJson(const Json &json)
{
    json::requireObject(json, "generated document statistics");
    // id, job_id, user_id and user_name are only checked for kind and are not stored; the struct
    // keeps just the job title, file name and creation time.
    checkNumber(json, "id");
    checkNumber(json, "job_id");
    checkNumber(json, "user_id");
    json::readOptionalString(json, "user_name");
    VekGeneratedDocumentStatistics document;
    document.jobTitle = trimmedText(json, "job_title");
    document.filename = trimmedText(json, "filename");
    const auto created = json.find("created_at");
    // A created_at that is not a text is ignored instead of failing the read. A blank text, and a
    // text parseIso cannot read, both leave createdAt empty.
    if (created != json.end() && created->is_string()) {
        const QString text = json::toQString(created->get<std::string>());
        if (!text::isBlank(text))
            document.createdAt = DateTime::parseIso(text);
    }
    return document;
}

VekDocumentGeneratorStatistics VekDocumentGeneratorStatistics::fromJson(const Json &json)
{
    json::requireObject(json, "document generator statistics");
    checkNumber(json, "user_id");
    VekDocumentGeneratorStatistics generator;
    generator.userName = trimmedText(json, "user_name");
    generator.documentCount = json::readIntCut(json, "document_count");
    // documentCount comes from the server as sent and is not compared with the length of this
    // list.
    generator.documents = lenientList<VekGeneratedDocumentStatistics>(json, "documents");
    return generator;
}

VekDocumentStatisticsOverview VekDocumentStatisticsOverview::fromJson(const Json &json)
{
    json::requireObject(json, "document statistics");
    VekDocumentStatisticsOverview overview;
    overview.totalDocuments = json::readIntCut(json, "total_documents");
    overview.generators = lenientList<VekDocumentGeneratorStatistics>(json, "generators");
    // This flat documents list is read separately from the lists nested under each generator.
    overview.documents = lenientList<VekGeneratedDocumentStatistics>(json, "documents");
    return overview;
}

const VekDocumentStatisticsOverview &VekDocumentStatisticsOverview::empty()
{
    // A function-local static, built once on first use and handed out by reference; callers share
    // this one object.
    static const VekDocumentStatisticsOverview value;
    return value;
}

} // namespace vek
