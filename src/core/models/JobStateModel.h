#pragma once

#include "json/Json.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace vek {

// The job state document: the working data of a job's risk analysis, its work-permit checklist
// entries, the participants' signatures and a site report map. Only the ten top-level values are
// checked; everything inside them is kept as it was read.
//
// The server form (toServerJson) sends drawn signatures as "draw_b64:" texts, images as "img_b64:"
// texts and the site report's activities as one "activities_b64" text, all base64url with "=" fill,
// and renames every "session_id" to "solo_work_session_id".
class JobStateModel
{
public:
    // The work type of a state that names none.
    static QString defaultWorkType() { return QStringLiteral("Arbeid i Høyden"); }

    // The replacements of copyWith; a field left empty keeps the current value.
    struct Changes
    {
        std::optional<std::int64_t> selectedAbraId;
        std::optional<Json> abraItemStatuses;
        std::optional<Json> abraReflections;
        std::optional<QString> selectedSjaWorkType;
        std::optional<QString> sjaDescription;
        std::optional<Json> confirmedAbras;
        std::optional<Json> selectedChecklists;
        std::optional<Json> otherRisks;
        std::optional<Json> signatures;
    };

    // The empty job state.
    JobStateModel() = default;
    static const JobStateModel &empty();

    // Throws JsonTypeError for a top-level value of the wrong kind. Other keys are ignored.
    static JobStateModel fromJson(const Json &json);
    // The ten keys in their fixed order.
    Json toJson() const;
    Json toServerJson() const;
    // The site report is always kept; a selected ABRA id can only be replaced, not cleared.
    JobStateModel copyWith(Changes changes) const;

    // The server form of a site report map: images in transport form and "activities" (when a list)
    // replaced by "activities_b64", the base64url text of its compact JSON, as the last key.
    static Json sanitizeSiteReportForServer(const Json &report);
    static Json sanitizeForServer(const Json &value, bool encodeImageFields = true);
    // An image text as the server takes it: "img_b64:" and the base64url form of the trimmed text;
    // a blank text or one already in that form is returned as it came.
    static QString encodeBase64TransportValue(const QString &text);

    const std::optional<std::int64_t> &selectedAbraId() const { return m_selectedAbraId; }
    const Json &abraItemStatuses() const { return m_abraItemStatuses; }
    const Json &abraReflections() const { return m_abraReflections; }
    const QString &selectedSjaWorkType() const { return m_selectedSjaWorkType; }
    const QString &sjaDescription() const { return m_sjaDescription; }
    const Json &confirmedAbras() const { return m_confirmedAbras; }
    const Json &selectedChecklists() const { return m_selectedChecklists; }
    const Json &otherRisks() const { return m_otherRisks; }
    const Json &signatures() const { return m_signatures; }
    const Json &siteReport() const { return m_siteReport; }

private:
    std::optional<std::int64_t> m_selectedAbraId;
    Json m_abraItemStatuses = Json::object();
    Json m_abraReflections = Json::object();
    QString m_selectedSjaWorkType = defaultWorkType();
    QString m_sjaDescription;
    Json m_confirmedAbras = Json::array();
    Json m_selectedChecklists = Json::array();
    Json m_otherRisks = Json::array();
    Json m_signatures = Json::array();
    Json m_siteReport = Json::object();
};

} // namespace vek
