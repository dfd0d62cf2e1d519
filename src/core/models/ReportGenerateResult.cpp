/*
 * Reads the server's answer to a report generation into a ReportGenerateResult. It throws when the
 * top level is not an object, or when a non-null "document" is not an object.
 */
#include "models/ReportGenerateResult.h"

namespace vek {

ReportGenerateResult ReportGenerateResult::fromJson(const Json &json)
{
    json::requireObject(json, "report result");
    ReportGenerateResult result;
    const auto document = json.find("document");
    // A missing or null "document" leaves documentId at 0, filename at the PDF default and
    // filenameGiven false.
    if (document != json.end() && !document->is_null()) {
        json::requireObject(*document, "document");
        result.documentId = json::readInt(*document, "id", 0);
        const auto name = document->find("filename");
        result.filenameGiven = name != document->end() && name->is_string();
        result.filename = json::readString(*document, "filename", result.filename);
    }
    const auto sent = json.find("email_sent");
    // Anything other than a boolean true, including a missing key, counts as not sent.
    result.emailSent = sent != json.end() && sent->is_boolean() && sent->get<bool>();
    for (const Json &entry : json::readArray(json, "email_to"))
        result.emailTo.append(json::anyAsText(entry, QStringLiteral("null")));
    result.emailError = json::readString(json, "email_error");
    return result;
}

} // namespace vek
