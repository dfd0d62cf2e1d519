/*
 * Holds a job's working state and converts it to and from JSON: the chosen ABRA, item statuses,
 * reflections, SJA work type and description, confirmed ABRAs, chosen checklists, other risks,
 * signatures and site report. Most parts are kept as raw Json, so fromJson checks only their
 * top-level kind and toJson writes them back unchanged. copyWith returns a changed copy.
 * toServerJson passes the stored form through sanitizeForServer, which renames session ids and
 * re-encodes drawn signatures and images as prefixed base64url texts.
 */
#include "models/JobStateModel.h"

#include "text/Text.h"

namespace vek {

namespace {

const QString kDrawPrefix = QStringLiteral("draw:");
const QString kDrawB64Prefix = QStringLiteral("draw_b64:");
const QString kImageB64Prefix = QStringLiteral("img_b64:");

QString base64UrlOfText(const QString &text)
{
    return text::base64UrlEncode(text.toUtf8());
}

} // namespace

const JobStateModel &JobStateModel::empty()
{
    // One shared default instance, built on first use and returned by reference.
    static const JobStateModel model;
    return model;
}

JobStateModel JobStateModel::fromJson(const Json &json)
{
    json::requireObject(json, "job state");
    JobStateModel model;
    model.m_selectedAbraId = json::readOptionalInt(json, "selected_abra_id");
    model.m_abraItemStatuses = json::readObject(json, "abra_item_statuses");
    model.m_abraReflections = json::readObject(json, "abra_reflections");
    // Falls back to defaultWorkType() when the key gives no text.
    model.m_selectedSjaWorkType = json::readString(json, "selected_sja_work_type", defaultWorkType());
    model.m_sjaDescription = json::readString(json, "sja_description");
    model.m_confirmedAbras = json::readArray(json, "confirmed_abras");
    model.m_selectedChecklists = json::readArray(json, "selected_checklists");
    model.m_otherRisks = json::readArray(json, "other_risks");
    model.m_signatures = json::readArray(json, "signatures");
    model.m_siteReport = json::readObject(json, "site_report");
    return model;
}

Json JobStateModel::toJson() const
{
    Json out = Json::object();
    out["selected_abra_id"] = m_selectedAbraId ? Json(*m_selectedAbraId) : Json(nullptr);
    out["abra_item_statuses"] = m_abraItemStatuses;
    out["abra_reflections"] = m_abraReflections;
    out["selected_sja_work_type"] = json::toStd(m_selectedSjaWorkType);
    out["sja_description"] = json::toStd(m_sjaDescription);
    out["confirmed_abras"] = m_confirmedAbras;
    out["selected_checklists"] = m_selectedChecklists;
    out["other_risks"] = m_otherRisks;
    out["signatures"] = m_signatures;
    out["site_report"] = m_siteReport;
    return out;
}

Json JobStateModel::toServerJson() const
{
    // true: image_base64 lists are encoded at every level.
    return sanitizeForServer(toJson(), true);
}

JobStateModel JobStateModel::copyWith(Changes changes) const
{
    JobStateModel model = *this;
    // Each part is replaced only when its change is set. The site report has no branch here, so a
    // copy always keeps this model's report.
    if (changes.selectedAbraId)
        model.m_selectedAbraId = changes.selectedAbraId;
    if (changes.abraItemStatuses)
        model.m_abraItemStatuses = std::move(*changes.abraItemStatuses);
    if (changes.abraReflections)
        model.m_abraReflections = std::move(*changes.abraReflections);
    if (changes.selectedSjaWorkType)
        model.m_selectedSjaWorkType = std::move(*changes.selectedSjaWorkType);
    if (changes.sjaDescription)
        model.m_sjaDescription = std::move(*changes.sjaDescription);
    if (changes.confirmedAbras)
        model.m_confirmedAbras = std::move(*changes.confirmedAbras);
    if (changes.selectedChecklists)
        model.m_selectedChecklists = std::move(*changes.selectedChecklists);
    if (changes.otherRisks)
        model.m_otherRisks = std::move(*changes.otherRisks);
    if (changes.signatures)
        model.m_signatures = std::move(*changes.signatures);
    return model;
}

QString JobStateModel::encodeBase64TransportValue(const QString &text)
{
    const QString trimmed = text::trim(text);
    // Blank text, and text already starting with img_b64:, is returned untouched and untrimmed, so
    // encoding twice changes nothing. Otherwise the trimmed text is encoded: "  abc " becomes
    // "img_b64:YWJj".
    if (trimmed.isEmpty() || trimmed.startsWith(kImageB64Prefix))
        return text;
    return kImageB64Prefix + base64UrlOfText(trimmed);
}

Json JobStateModel::sanitizeForServer(const Json &value, bool encodeImageFields)
{
    // Arrays are rebuilt element by element with the same flag, so objects nested at any depth are
    // reached.
    if (value.is_array()) {
        Json list = Json::array();
        for (const Json &element : value)
            list.push_back(sanitizeForServer(element, encodeImageFields));
        return list;
    }
    if (!value.is_object())
        return value;

    Json map = Json::object();
    for (auto it = value.begin(); it != value.end(); ++it) {
        const std::string &key = it.key();
        // A site_report object, wherever it appears, takes its own path and ignores the caller's
        // flag.
        if (key == "site_report" && it->is_object()) {
            map[key] = sanitizeSiteReportForServer(*it);
            continue;
        }
        Json entry = sanitizeForServer(*it, encodeImageFields);
        // session_id is written as solo_work_session_id; its value is sanitized like any other.
        const std::string &outKey = key == "session_id" ? std::string("solo_work_session_id") : key;
        if (key == "signature_data" && entry.is_string()) {
            const QString data = json::toQString(entry.get_ref<const std::string &>());
            // Only texts starting with draw: are re-encoded, and the whole text, prefix included,
            // is base64url'd under draw_b64:. Other texts, including ones already starting with
            // draw_b64:, pass through unchanged.
            if (data.startsWith(kDrawPrefix))
                entry = json::toStd(kDrawB64Prefix + base64UrlOfText(data));
        } else if (key == "sign_image_base64" && entry.is_string()) {
            entry = json::toStd(encodeBase64TransportValue(json::toQString(entry.get_ref<const std::string &>())));
        } else if (key == "image_base64" && entry.is_array() && encodeImageFields) {
            for (Json &element : entry) {
                if (element.is_string())
                    element = json::toStd(encodeBase64TransportValue(json::toQString(element.get_ref<const std::string &>())));
            }
        }
        map[outKey] = std::move(entry);
    }
    return map;
}

Json JobStateModel::sanitizeSiteReportForServer(const Json &report)
{
    json::requireObject(report, "site report");
    // The whole report is first sanitized with encoding on; its activities are then handled
    // separately below.
    Json result = sanitizeForServer(report, true);
    const auto activities = report.find("activities");
    // A report without an activities array gets only the general sanitizing and keeps any
    // activities_b64 it already had.
    if (activities != report.end() && activities->is_array()) {
        // Activities are sanitized with image encoding off, since the whole list is encoded at
        // once next.
        const Json plain = sanitizeForServer(*activities, false);
        // Both keys are erased so the plain list is not sent alongside, and any activities_b64
        // that was already present is replaced by one built from the current activities.
        result.erase("activities");
        result.erase("activities_b64");
        result["activities_b64"] = json::toStd(text::base64UrlEncode(json::compact(plain)));
    }
    return result;
}

} // namespace vek
