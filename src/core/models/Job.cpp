/*
 * Converts jobs between server JSON and the Job struct, and reads a whole job list straight from
 * UTF-8 bytes. One template, readJob, serves both a parsed Json object and a json::Row from the
 * row reader, so both paths read the same keys under the same rules. toJson writes those keys
 * back, and subtitleParts builds a one-line summary from three of the text fields.
 */
#include "models/Job.h"

#include "json/JsonRows.h"
#include "models/ListReaders.h"

#include <QStringList>

namespace vek {

namespace {

// One reader for a parsed object and for a row read straight from text.
template<typename Object>
Job readJob(const Object &json)
{
    // id is checked first, so a job without one throws before any other field is read.
    const auto id = json::readOptionalInt(json, "id");
    if (!id)
        throw JsonTypeError("type error: \"id\" is required");
    Job job;
    job.id = *id;
    job.title = json::readString(json, "title");
    job.customer = json::readString(json, "customer");
    job.projectNumber = json::readString(json, "project_number");
    job.location = json::readString(json, "location");
    job.scheduledDate = json::readString(json, "scheduled_date");
    job.createdByName = json::readString(json, "created_by_name");
    job.lbu = json::readString(json, "lbu");
    job.productGroup = json::readString(json, "product_group");
    job.year = json::readString(json, "year");
    job.lastModifiedAt = json::readString(json, "last_modified_at");
    job.isShared = json::readBool(json, "is_shared");
    job.isInvited = json::readBool(json, "is_invited");
    job.isArchived = json::readBool(json, "is_archived");
    job.canEdit = json::readBool(json, "can_edit");
    job.canDelete = json::readBool(json, "can_delete");
    job.canShare = json::readBool(json, "can_share");
    job.canArchive = json::readBool(json, "can_archive");
    return job;
}

} // namespace

Job Job::fromJson(const Json &json)
{
    json::requireObject(json, "job");
    return readJob(json);
}

std::optional<JobRows> readJobList(const QByteArray &utf8)
{
    // The same 18 keys readJob asks for; built once and reused on every call.
    static const json::RowKeys keys{{"id"}, {"title"}, {"customer"}, {"project_number"}, {"location"},
                                    {"scheduled_date"}, {"created_by_name"}, {"lbu"}, {"product_group"},
                                    {"year"}, {"last_modified_at"}, {"is_shared"}, {"is_invited"},
                                    {"is_archived"}, {"can_edit"}, {"can_delete"}, {"can_share"},
                                    {"can_archive"}};
    JobRows out;
    const bool isList = json::readRowList(utf8, keys, [&out](const json::Row &row) {
        // rowCount counts every element, including non-objects and rows that throw. For example, 5
        // rows holding one string and one row with a bad id give rowCount 5 and 3 jobs.
        ++out.rowCount;
        if (!row.isObject())
            return;
        try {
            out.jobs.append(readJob(row));
        } catch (const JsonTypeError &) {
            // An unreadable row is left out; the others still count.
        }
    });
    // When readRowList reports the bytes are not a list, the caller gets nullopt, not an empty
    // JobRows.
    if (!isList)
        return std::nullopt;
    return out;
}

Json Job::toJson() const
{
    Json out = Json::object();
    out["id"] = id;
    out["title"] = json::toStd(title);
    out["customer"] = json::toStd(customer);
    out["project_number"] = json::toStd(projectNumber);
    out["location"] = json::toStd(location);
    out["scheduled_date"] = json::toStd(scheduledDate);
    out["created_by_name"] = json::toStd(createdByName);
    out["lbu"] = json::toStd(lbu);
    out["product_group"] = json::toStd(productGroup);
    out["year"] = json::toStd(year);
    out["last_modified_at"] = json::toStd(lastModifiedAt);
    out["is_shared"] = isShared;
    out["is_invited"] = isInvited;
    out["is_archived"] = isArchived;
    out["can_edit"] = canEdit;
    out["can_delete"] = canDelete;
    out["can_share"] = canShare;
    out["can_archive"] = canArchive;
    return out;
}

QString Job::subtitleParts() const
{
    QStringList parts;
    // The order is fixed and empty parts are skipped so no stray separators appear; for example
    // "P-12", "" and "Customer A" give "P-12 | Customer A".
    for (const QString *part : {&projectNumber, &location, &customer}) {
        if (!part->isEmpty())
            parts << *part;
    }
    return parts.join(QStringLiteral(" | "));
}

} // namespace vek
