#pragma once

// The rules of the generator's output: file names of what the server sends back, the message of a
// delivery to a job, and the job list of the delivery dialog (search and tile lines).

#include "json/Json.h"
#include "models/Job.h"

#include <QString>

namespace vek {
struct VekGeneratorDocument;
}

namespace vek::generator {

// A file name this computer accepts: every run of < > : " / \ | ? * and control characters becomes
// one "_", then trimmed and every run of white space one blank; an empty result gives
// "VEK risikovurdering.docx".
QString safeGeneratedFilename(const QString &name);
// One document: its title, "_" and the trimmed Project ID/NR when there is one, ".docx".
QString documentOutputFilename(const VekGeneratorDocument &document, const QString &projectId);
// Several documents: "VEK dokumenter_", the trimmed Project ID/NR or, when blank, the trimmed
// Project Name, ".zip".
QString archiveOutputFilename(const QString &projectId, const QString &projectName);

// The number of documents a job received: the answer's "count" when it is an integer, else the
// number chosen.
qint64 deliveredCount(const Json &answer, qint64 chosen);
// "3 VEK-dokumenter er lagret i VEK Plandokumenter på <title>." ("VEK-dokument" for one).
QString savedToJobText(qint64 count, const QString &jobTitle);

// The dialog's search: the trimmed query, case ignored, in the job's title, customer, project
// number, location, creator, LBU and product group; an empty query matches every job.
bool deliveryJobMatches(const Job &job, const QString &query);
// The tile's title ("Uten prosjektnavn" for an empty one) and its subtitle: the job's subtitle
// parts, and LBU, product group and year joined by " | ", empty lines left out.
QString deliveryJobTitle(const Job &job);
QString deliveryJobSubtitle(const Job &job);

} // namespace vek::generator
