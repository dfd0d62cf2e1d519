// Job states ("/jobs/<id>/state" and the finished job's "/history/jobs/<id>/state").
//
// Like the real server, the stand-in takes the client's transport forms and keeps and answers the
// plain ones: "draw_b64:" signatures, "img_b64:" images and "activities_b64" are decoded, and
// "solo_work_session_id" is read back as "session_id".

#include "StandinServer.h"

#include "text/Text.h"

#include <QStringDecoder>

#include <cmath>
#include <stdexcept>

namespace vek::test {

Json decodeJobStateTransport(const Json &value);

namespace {

struct BadTransport : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

QByteArray decodeBase64Url(const QString &text)
{
    const auto bytes = text::base64UrlDecode(text);
    if (!bytes)
        throw BadTransport("not base64url");
    return *bytes;
}

// "<prefix><base64url of UTF-8 text>" to the text (decoded "draw_b64:" keeps its "draw:").
Json decodePrefixed(const Json &value, const QString &prefix)
{
    if (!value.is_string())
        return value;
    const QString text = json::toQString(value.get_ref<const std::string &>());
    if (!text.startsWith(prefix))
        return value;
    const QByteArray bytes = decodeBase64Url(text.mid(prefix.size()));
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString decoded = utf8.decode(bytes);
    if (utf8.hasError())
        throw BadTransport("not UTF-8");
    return json::toStd(decoded);
}

Json emptyState()
{
    return Json{{"selected_abra_id", nullptr}, {"abra_item_statuses", Json::object()},
                {"abra_reflections", Json::object()}, {"selected_sja_work_type", "Arbeid i Høyden"},
                {"sja_description", ""}, {"confirmed_abras", Json::array()},
                {"selected_checklists", Json::array()}, {"other_risks", Json::array()},
                {"signatures", Json::array()}, {"site_report", Json::object()}};
}

bool jobExists(StandinServer &server, std::int64_t id)
{
    const auto jobs = server.data().find("jobs");
    if (jobs == server.data().end())
        return true; // no jobs resource installed: every id counts
    for (const Json &job : *jobs) {
        if (job["id"].get<std::int64_t>() == id)
            return true;
    }
    return false;
}

Json &states(StandinServer &server)
{
    Json &all = server.data()["job_states"];
    if (!all.is_object())
        all = Json::object();
    return all;
}

StandinResponse getState(StandinServer &s, const RecordedRequest &request, const QRegularExpressionMatch &match)
{
    if (!s.userFor(request))
        return StandinServer::unauthorized();
    const std::int64_t id = match.captured(1).toLongLong();
    if (!jobExists(s, id))
        return StandinResponse::detail(QStringLiteral("Fant ikke jobben."), 404);
    const Json &all = states(s);
    const auto it = all.find(std::to_string(id));
    return StandinResponse::json(it != all.end() ? *it : emptyState());
}

// A handwritten-looking name in the "draw:" form: a looping stroke and an underline, shifted and
// stretched per participant so the two do not look alike.
std::string demoSignature(double stretch, double lift)
{
    Json points = Json::array();
    for (int i = 0; i <= 60; ++i) {
        const double t = i / 60.0;
        const double x = 12 + t * 230 * stretch;
        const double y = 46 - lift * t + 20 * std::sin(t * 19) * (1 - 0.5 * t) - 10 * std::cos(t * 7);
        points.push_back(Json{{"x", std::round(x * 10) / 10.0}, {"y", std::round(y * 10) / 10.0}});
    }
    points.push_back(nullptr);
    for (int i = 0; i <= 8; ++i)
        points.push_back(Json{{"x", 30.0 + i * 25 * stretch}, {"y", 82.0 - i * 0.8}});
    points.push_back(nullptr);
    return "draw:" + points.dump();
}

// The demo job "Nytt trafo-anlegg" (id 1) has a risk analysis under way: checklists in all three
// states, marked rows, a confirmed ABRA, two other risks and two participants with drawn
// signatures, one of them stamped.
void seedJobStates(StandinServer &server)
{
    if (server.data().contains("job_states"))
        return;
    Json checklists = Json::array();
    checklists.push_back(Json{{"base_name", "Stop Take 5"}, {"display_name", "Stop Take 5 - 1"},
                              {"created_at", "2024-04-18T09:40:00.000"}, {"saved", false}, {"completed", true},
                              {"checks", Json::array({true, true, true, true, true, true, true, true, true, true})},
                              {"extra_fields", Json::object()}, {"check_1", true}, {"check_2", true},
                              {"check_3", true}, {"completed_at", "2024-04-18T09:48:12.000"}});
    checklists.push_back(Json{{"base_name", "Arbeid i Høyden"}, {"display_name", "Arbeid i Høyden - 1"},
                              {"created_at", "2024-04-18T09:50:00.000"}, {"saved", true}, {"completed", false},
                              {"checks", Json::array({true, false, false})},
                              {"extra_fields", Json{{"rescue_method", "Lift fra bakkenivå"}, {"rescue_equipment", ""},
                                                    {"issued_by", "Ola Nordmann"}, {"valid_from", ""}, {"valid_to", ""}}},
                              {"check_1", true}, {"check_2", false}, {"check_3", false}});
    checklists.push_back(Json{{"base_name", "Varmearbeider"}, {"display_name", "Varmearbeider - 1"},
                              {"created_at", "2024-04-18T09:55:00.000"}, {"saved", false}, {"completed", false},
                              {"checks", Json::array()}, {"extra_fields", Json::object()}, {"check_1", false},
                              {"check_2", false}, {"check_3", false}});
    Json state{
        {"selected_abra_id", 2},
        {"abra_item_statuses", Json{{"101", Json{{"status", "ok"}, {"updated_at", "2024-04-18T10:05:00.000"}}},
                                    {"201", Json{{"status", "ok"}, {"updated_at", "2024-04-18T10:30:00.000"}}},
                                    {"202", Json{{"status", "na"}, {"updated_at", "2024-04-18T10:31:00.000"}}}}},
        {"abra_reflections", Json{{"1", "Sele og forankring kontrollert før start."},
                                  {"2", "Kuttskader ved kapping av kanaler: hansker og vernebriller hele tiden."}}},
        {"selected_sja_work_type", "Varmearbeider"},
        {"sja_description", "Bytte av ventilasjonsaggregat på taket, med kapping og sveising av kanaler."},
        {"confirmed_abras",
         Json::array({Json{{"id", 1}, {"title", "Arbeid i høyden"}, {"reflection_text", "Sele og forankring kontrollert før start."},
                           {"reflection_entries",
                            Json::array({Json{{"text", "Sele og forankring kontrollert før start."},
                                              {"created_at", "2024-04-18T10:12:00.000"}}})},
                           {"items", Json::array({Json{{"id", 101}, {"row_index", 1}, {"task", "Sjekke utstyr"},
                                                       {"step", "Forberedelse"}, {"risk", "Fall fra høyde"},
                                                       {"action_text", "Bruk sele og forankring"}, {"initial_risk", "Høy"},
                                                       {"residual_risk", "Lav"}, {"initial_risk_level", "Høy"},
                                                       {"residual_risk_level", "Lav"}, {"initial_risk_color", "Høy"},
                                                       {"residual_risk_color", "Lav"}, {"ui_status", "ok"},
                                                       {"ok_at", "2024-04-18T10:05:00.000"}}})},
                           {"confirmed_at", "2024-04-18T10:12:00.000"}}})},
        {"selected_checklists", std::move(checklists)},
        {"other_risks",
         Json::array({Json{{"task", "Løfte aggregat opp på taket"}, {"risk", "Klemfare under løft"},
                           {"action", "Kran med signalmann, avsperret område"}, {"consequence", "Høy"},
                           {"likelihood", "Lav"}, {"risk_label", "Middels"}, {"index", 1},
                           {"created_at", "2024-04-18T10:15:00.000"}, {"collapsed", false},
                           {"levels", Json{{"consequence", "Høy"}, {"likelihood", "Lav"}}}},
                      Json{{"task", "Sveising av kanaler"}, {"risk", "Brann i isolasjon"},
                           {"action", "Brannvakt i en time etter arbeidet"}, {"consequence", "Høy"},
                           {"likelihood", "Middels"}, {"risk_label", "Høy"}, {"index", 2},
                           {"created_at", "2024-04-18T10:17:00.000"}, {"collapsed", true},
                           {"levels", Json{{"consequence", "Høy"}, {"likelihood", "Middels"}}}}})},
        {"signatures",
         Json::array({Json{{"name", "Ola Nordmann"}, {"verified", true}, {"signed_at", "2024-04-18T10:20:00.000"},
                           {"signature_data", demoSignature(1.0, 12)}, {"verified_at", "2024-04-18T10:21:00.000"},
                           {"verification_history", Json::array({"2024-04-18T10:21:00.000", ""})},
                           {"risk_analysis_confirmed_at", "2024-04-18T10:25:00.000"}},
                      Json{{"name", "Per Arbeider"}, {"verified", false}, {"signed_at", "2024-04-18T10:22:00.000"},
                           {"signature_data", demoSignature(0.8, -6)}, {"verified_at", nullptr},
                           {"verification_history", Json::array()}}})},
        {"site_report", Json::object()}};
    server.data()["job_states"] = Json{{"1", std::move(state)}};
}

// More demo content, so that the job detail page shows lit and unlit cards: job 4 has one other
// risk and a saved solo-work checklist (job 1 its risk analysis above, unless a test seeded its
// own); the other jobs have no state.
void seedDemoStates(StandinServer &server)
{
    Json &all = states(server);
    if (!all.contains("1")) {
        Json state = emptyState();
        state["selected_checklists"] = Json::array({Json{{"base_name", "Arbeid i høyden"},
                                                         {"display_name", "Arbeid i høyden"},
                                                         {"completed", true}}});
        state["signatures"] = Json::array({Json{{"name", "Per Arbeider"}, {"verified", true},
                                                {"signed_at", "2024-03-14T07:40:00.000"},
                                                {"signature_data", "draw:[{\"x\":4,\"y\":6},{\"x\":30,\"y\":12}]"},
                                                {"verified_at", "2024-03-14T07:41:00.000"},
                                                {"verification_history", Json::array({"2024-03-14T07:41:00.000"})},
                                                {"risk_analysis_confirmed_at", "2024-03-14T07:45:00.000"}}});
        all["1"] = std::move(state);
    }
    if (!all.contains("4")) {
        Json state = emptyState();
        state["other_risks"] = Json::array({Json{{"task", "Graving for rør"}, {"risk", "Kabler i grunnen"},
                                                 {"action", "Kabelpåvisning før start"}, {"consequence", "Høy"},
                                                 {"likelihood", "Lav"}, {"risk_label", "Middels"}, {"index", 1},
                                                 {"created_at", "2024-02-11T09:00:00.000"}, {"collapsed", false},
                                                 {"levels", Json{{"consequence", "Høy"}, {"likelihood", "Lav"}}}}});
        // Per's solo-work permit, filled in and saved, with Kari chosen to follow up: ready for
        // the follow-up to be switched on.
        state["selected_checklists"] = Json::array(
            {Json{{"base_name", "Alenearbeid"}, {"display_name", "Alenearbeid - 1"},
                  {"created_at", "2024-02-11T08:30:00.000"}, {"saved", true}, {"completed", false},
                  {"checks", Json::array()}, {"extra_fields", Json::object()},
                  {"points", Json::array()}, {"check_1", true}, {"check_2", true}, {"check_3", true},
                  {"check_4", false}, {"note_1", "Arbeidet må gjøres i helgen mens boligene står tomme."},
                  {"note_2", "Fall i trapp og kutt ved montering; ingen andre på stedet."},
                  {"note_3", "Ringer Kari ved oppstart og hver andre time; ferdig innen kl. 16."},
                  {"note_4", ""}, {"contact_user_id", 2}, {"contact_user_name", "Kari Prosjekt"},
                  {"session_id", nullptr}, {"monitoring_active", false}, {"check_in_interval_minutes", 120},
                  {"last_check_in_at", ""}}});
        all["4"] = std::move(state);
    }
}

void install(StandinServer &server)
{
    seedJobStates(server);
    seedDemoStates(server);
    server.route("GET", "/jobs/(\\d+)/state", &getState);
    server.route("GET", "/history/jobs/(\\d+)/state", &getState);

    server.route("PUT", "/jobs/(\\d+)/state", [](StandinServer &s, const RecordedRequest &request, const auto &match) {
        if (!s.userFor(request))
            return StandinServer::unauthorized();
        const std::int64_t id = match.captured(1).toLongLong();
        if (!jobExists(s, id))
            return StandinResponse::detail(QStringLiteral("Fant ikke jobben."), 404);
        const Json body = request.json();
        if (!body.is_object())
            return StandinResponse::detail(QStringLiteral("Ugyldig jobbtilstand."), 422);
        Json plain;
        try {
            plain = decodeJobStateTransport(body);
        } catch (const BadTransport &) {
            return StandinResponse::detail(QStringLiteral("Ugyldig base64-innhold i jobbtilstanden."), 422);
        }
        states(s)[std::to_string(id)] = plain;
        return StandinResponse::json(plain);
    });
}

} // namespace

// The plain form of a body in the client's transport forms (also used by the site report resource).
// Throws std::runtime_error for a transport text that does not decode.
Json decodeJobStateTransport(const Json &value)
{
    if (value.is_array()) {
        Json list = Json::array();
        for (const Json &element : value)
            list.push_back(decodeJobStateTransport(element));
        return list;
    }
    if (!value.is_object())
        return value;
    Json map = Json::object();
    for (auto it = value.begin(); it != value.end(); ++it) {
        const std::string &key = it.key();
        Json entry = decodeJobStateTransport(*it);
        if (key == "solo_work_session_id") {
            map["session_id"] = std::move(entry);
        } else if (key == "signature_data") {
            map[key] = decodePrefixed(entry, QStringLiteral("draw_b64:"));
        } else if (key == "sign_image_base64") {
            map[key] = decodePrefixed(entry, QStringLiteral("img_b64:"));
        } else if (key == "image_base64" && entry.is_array()) {
            for (Json &element : entry)
                element = decodePrefixed(element, QStringLiteral("img_b64:"));
            map[key] = std::move(entry);
        } else if (key == "activities_b64" && entry.is_string()) {
            const QByteArray bytes = decodeBase64Url(json::toQString(entry.get_ref<const std::string &>()));
            const auto activities = json::tryParse(bytes);
            if (!activities || !activities->is_array())
                throw BadTransport("activities_b64 is not a JSON list");
            map["activities"] = decodeJobStateTransport(*activities);
        } else {
            map[key] = std::move(entry);
        }
    }
    return map;
}

namespace {

const StandinRoutes::Registrar registrar("job_state", &install);

} // namespace
} // namespace vek::test
