#pragma once

// The job list and the ABRA library read straight from the server's JSON text (json/JsonRows.h),
// with the very results and errors of the readers over a parsed document. Each throws nlohmann's
// parse_error for text that is not JSON.

#include "models/Abra.h"
#include "models/Job.h"

#include <QByteArray>
#include <QList>

#include <optional>

namespace vek {

struct JobRows
{
    QList<Job> jobs;        // as JobsApi::readJobRows gives them
    qsizetype rowCount = 0; // every element of the list, the unreadable ones too
};

// nullopt when the text holds no list.
std::optional<JobRows> readJobList(const QByteArray &utf8);
// nullopt when the text holds no list; a row AbraSummary::fromJson rejects raises its error.
std::optional<QList<AbraSummary>> readAbraList(const QByteArray &utf8);
// nullopt when the text holds no object; otherwise as AbraDetail::fromJson.
std::optional<AbraDetail> readAbraDetail(const QByteArray &utf8);

} // namespace vek
