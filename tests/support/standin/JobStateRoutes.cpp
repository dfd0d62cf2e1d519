// Job states ("/jobs/<id>/state" and the finished job's "/history/jobs/<id>/state").
//
// Like the real server, the stand-in takes the client's transport forms and keeps and answers the
// plain ones: "draw_b64:" signatures, "img_b64:" images and "activities_b64" are decoded, and
// "solo_work_session_id" is read back as "session_id".

#include "StandinServer.h"

#include "text/Text.h"

#include <QStringDecoder>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace vek::test {

// Declared ahead of the anonymous namespace so that the PUT route inside it can call the
// definition further down. That definition sits outside the anonymous namespace and so has
// external linkage.
Json decodeJobStateTransport(const Json &value);

namespace {

// A distinct error type, so the PUT route catches only failed transport decoding and answers 422
// for it; any other exception escapes the handler. Since it derives from std::runtime_error, a
// caller that catches std::runtime_error catches it as well.
struct BadTransport : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// Shared by the prefixed forms and by "activities_b64". Invalid input throws BadTransport instead
// of yielding empty bytes, so a broken payload is never stored.
QByteArray decodeBase64Url(const QString &text)
{
    const auto bytes = text::base64UrlDecode(text);
    // An empty result from text::base64UrlDecode means the text did not decode. An empty but valid
    // payload still yields a value and passes.
    if (!bytes)
        throw BadTransport("not base64url");
    return *bytes;
}

// "<prefix><base64url of UTF-8 text>" to the text (decoded "draw_b64:" keeps its "draw:").
Json decodePrefixed(const Json &value, const QString &prefix)
{
    // Non-strings pass through unchanged, so a null signature_data or a number stays as it was.
    if (!value.is_string())
        return value;
    const QString text = json::toQString(value.get_ref<const std::string &>());
    // A string without the prefix is kept verbatim, so a plain "draw:" signature sent without
    // transport encoding is stored as sent.
    if (!text.startsWith(prefix))
        return value;
    // The prefix is cut off by its length before decoding: "img_b64:" is 8 characters, so decoding
    // starts at index 8.
    const QByteArray bytes = decodeBase64Url(text.mid(prefix.size()));
    // A fresh decoder for each call, because hasError reports on everything this decoder has seen.
    // Malformed UTF-8 is rejected rather than stored with replacement characters.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString decoded = utf8.decode(bytes);
    if (utf8.hasError())
        throw BadTransport("not UTF-8");
    return json::toStd(decoded);
}

// The state returned for a job that has none stored, and the base of most seeded states. It holds
// every top-level key with an empty or default value, so a client reading any field finds it
// present. Each call builds a new object, and callers change their copy freely.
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
    // server.data() is the server's shared JSON store. Other resources' data, such as "jobs",
    // lives beside "job_states" there.
    const auto jobs = server.data().find("jobs");
    if (jobs == server.data().end())
        return true; // no jobs resource installed: every id counts
    // A linear scan that compares each job's numeric "id" with the requested one.
    for (const Json &job : *jobs) {
        if (job["id"].get<std::int64_t>() == id)
            return true;
    }
    return false;
}

// Gives every route and seed the same "job_states" object. Any non-object value there is replaced
// by an empty object, and so is a missing one, because operator[] creates null. After that, find,
// contains and keyed writes behave.
Json &states(StandinServer &server)
{
    Json &all = server.data()["job_states"];
    if (!all.is_object())
        all = Json::object();
    return all;
}

// Serves both GET paths; capture group 1 holds the digits of the job id.
StandinResponse getState(StandinServer &s, const RecordedRequest &request, const QRegularExpressionMatch &match)
{
    // The user is checked before the job, so an unauthenticated request gets the unauthorized
    // answer even for a job that does not exist.
    if (!s.userFor(request))
        return StandinServer::unauthorized();
    const std::int64_t id = match.captured(1).toLongLong();
    if (!jobExists(s, id))
        return StandinResponse::detail(QStringLiteral("Fant ikke jobben."), 404);
    const Json &all = states(s);
    // States are keyed by the id's decimal text: job 10 is stored under "10".
    const auto it = all.find(std::to_string(id));
    // A known job without stored state gets the default state with a success answer, not 404.
    return StandinResponse::json(it != all.end() ? *it : emptyState());
}

// A handwritten-looking name in the "draw:" form: a looping stroke and an underline, shifted and
// stretched per participant so the two do not look alike.
std::string demoSignature(double stretch, double lift)
{
    // The first stroke has 61 samples, for t from 0 to 1 in steps of 1/60. x runs from 12 to
    // 12+230·stretch, so it ends at 242 for stretch 1.0 and at 196 for 0.8. y drifts by -lift·t
    // around 46, and the sine wobble's amplitude falls from 20 to 10.
    Json points = Json::array();
    for (int i = 0; i <= 60; ++i) {
        const double t = i / 60.0;
        const double x = 12 + t * 230 * stretch;
        const double y = 46 - lift * t + 20 * std::sin(t * 19) * (1 - 0.5 * t) - 10 * std::cos(t * 7);
        // Coordinates are rounded to one decimal, e.g. 123.456 becomes 123.5, which keeps the
        // dumped text short.
        points.push_back(Json{{"x", std::round(x * 10) / 10.0}, {"y", std::round(y * 10) / 10.0}});
    }
    // A null ends a stroke, so the loop and the underline are not joined.
    points.push_back(nullptr);
    // The underline has 9 points, 25·stretch apart and rising 0.8 per point. For stretch 1.0 that
    // runs from (30, 82) to (230, 75.6).
    for (int i = 0; i <= 8; ++i)
        points.push_back(Json{{"x", 30.0 + i * 25 * stretch}, {"y", 82.0 - i * 0.8}});
    points.push_back(nullptr);
    // dump() writes compact JSON, so the stored text is "draw:" followed by the point array.
    return "draw:" + points.dump();
}

// The demo job "Nytt trafo-anlegg" (id 1) has a risk analysis under way: checklists in all three
// states, marked rows, a confirmed ABRA, two other risks and two participants with drawn
// signatures, one of them stamped.
void seedJobStates(StandinServer &server)
{
    // The whole seed is skipped once "job_states" exists in any form, which leaves states set up
    // by a test untouched. For this reason install must call it before seedDemoStates, which
    // creates that key.
    if (server.data().contains("job_states"))
        return;
    // The three checklists cover the three states in order: completed, saved but not completed,
    // and neither.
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
    // Values under "signature_data" stay as drawn text in hostile mode, because isDataKey names
    // that key exactly.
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
    // This assignment creates "job_states" with job 1 as its only entry. seedDemoStates then sees
    // "1" and keeps this richer state.
    server.data()["job_states"] = Json{{"1", std::move(state)}};
}

// The demo job "Tavlebytte kontorbygg" (id 10) has filled-in electrical and confined-space
// checklists: an electrical one saved half-way (live parts nearby, one tick left), a confined space
// entry under way with two gas readings, and an approved electrical one on a disconnected
// installation.
void seedSwitchboardChecklists(Json &all)
{
    // An existing state for job 10 is never overwritten.
    if (all.contains("10"))
        return;
    // Starting from the default state keeps all the other top-level keys present.
    Json state = emptyState();
    // A reference into state, so the push_backs below fill the state directly.
    Json &checklists = state["selected_checklists"];
    // The question list is shared by both electrical checklists as "points". "completed_items"
    // holds the ticked questions: in the first checklist only questions[1], matching checks
    // {false, true, false} and check_2.
    const Json questions = Json::array({"Direkte berøring av spenningsførende deler",
                                        "At verktøy/materiell kan komme i kontakt med spenningsførende deler",
                                        "At det kan oppstå en kortslutning/jordslutning på nærliggende "
                                        "spenningsførende deler"});
    // Saved but not completed, with one pre-start method list ticked in full and the post-work
    // check still open.
    checklists.push_back(Json{
        {"base_name", "Elektrisk Arbeid"}, {"display_name", "Elektrisk Arbeid - 1"},
        {"created_at", "2024-05-06T07:30:00.000"}, {"saved", true}, {"completed", false},
        {"checks", Json::array({false, true, false})},
        {"extra_fields",
         Json{{"identified_risks", "Gammel tavle står spenningssatt ved siden av den nye. Trangt rom bak tavlene."},
              {"selected_work_method", "Arbeid nær spenningssatt anlegg"},
              {"issued_by", "Ola Nordmann"}, {"responsible_person", "Kari Prosjekt"}, {"lfs", "Per Arbeider"},
              {"lfk", "Nils Kobling"}, {"valid_from", "07:30"}, {"valid_to", "15:00"},
              {"pre_start_method_checks", Json::array({true, true, true, true, true, true})},
              {"post_work_method_checks", Json::array({false})}}},
        {"check_1", false}, {"check_2", true}, {"check_3", false}, {"points", questions},
        {"completed_items", Json::array({questions[1]})}, {"answer_1", "nei"}, {"answer_2", "ja"}, {"answer_3", "nei"}});
    // No "points" or "checks" entries; its progress lives only in "completed_items" and the extra
    // fields. The second gas reading has an empty value to cover a missing measurement.
    checklists.push_back(Json{
        {"base_name", "Confined Space"}, {"display_name", "Confined Space - 1"},
        {"created_at", "2024-05-06T07:40:00.000"}, {"saved", true}, {"completed", false},
        {"checks", Json::array()}, {"check_1", false}, {"check_2", false}, {"check_3", false},
        {"completed_items", Json::array({"Alle energikilder er isolert (LOTO utført)",
                                         "Ventilasjon er etablert og fungerer",
                                         "Multigassmåler er testet, kalibrert og i kontinuerlig bruk under hele arbeidet"})},
        {"extra_fields",
         Json{{"work_description", "Inspeksjon og kabeltrekk i kabelkjeller under hovedtavlen, adkomst gjennom luke."},
              {"issued_by", "Ola Nordmann"}, {"valid_from", "08:00"}, {"valid_to", "12:30"},
              {"entrants", Json::array({"Per Arbeider", "Nils Kobling"})},
              {"standby_people", Json::array({"Kari Prosjekt"})},
              {"rescue_people", Json::array({""})},
              {"rescue_checks", Json::array({true, true, false, false})},
              {"rescue_plan_description", "Trekkes ut med sele og tripod. Ring 113."},
              {"gas_readings", Json::array({Json{{"time", "00:15"}, {"o2", "20.9"}, {"lel", "0"}, {"co", "2"}, {"h2s", "0"}},
                                            Json{{"time", "00:30"}, {"o2", "20.8"}, {"lel", "0"}, {"co", "3"}, {"h2s", ""}}})}}}});
    // The completed counterpart: it has completed_at, its post-work check is ticked, and no
    // question is marked.
    checklists.push_back(Json{
        {"base_name", "Elektrisk Arbeid"}, {"display_name", "Elektrisk Arbeid - 2"},
        {"created_at", "2024-05-06T07:35:00.000"}, {"saved", false}, {"completed", true},
        {"checks", Json::array({false, false, false})},
        {"extra_fields",
         Json{{"identified_risks", "Utskifting av kurs i frakoblet underfordeling."},
              {"selected_work_method", "Arbeid på frakoblet anlegg"},
              {"issued_by", "Ola Nordmann"}, {"responsible_person", "Kari Prosjekt"}, {"lfs", "Per Arbeider"},
              {"lfk", "Nils Kobling"}, {"valid_from", "07:00"}, {"valid_to", "11:00"},
              {"pre_start_method_checks", Json::array({true, true, true, true, true, true})},
              {"post_work_method_checks", Json::array({true})}}},
        {"check_1", false}, {"check_2", false}, {"check_3", false}, {"points", questions},
        {"completed_items", Json::array()}, {"answer_1", "nei"}, {"answer_2", "nei"}, {"answer_3", "nei"},
        {"completed_at", "2024-05-06T07:52:00.000"}});
    // Moved into the shared object that the caller passed in, so the store holds the state without
    // a copy.
    all["10"] = std::move(state);
}

// A lift sketch in the stored "draw2:" form: the ground, a crane with its boom, the hoist rope
// and the load, each stroke sampled every few pixels as the editor records it.
std::string demoLiftSketch()
{
    // Samples of all strokes go into one flat array, with a null after each stroke.
    Json samples = Json::array();
    const auto stroke = [&samples](std::initializer_list<std::pair<double, double>> corners, std::uint32_t color,
                                   double width) {
        const std::vector<std::pair<double, double>> points(corners);
        // Each pair of neighbouring corners forms one segment. A single corner would produce no
        // samples, only the terminating null.
        for (std::size_t i = 0; i + 1 < points.size(); ++i) {
            const auto [ax, ay] = points[i];
            const auto [bx, by] = points[i + 1];
            // A segment is split into steps of at most 6 pixels, and always at least one. The
            // ground, 620 long, needs ceil(103.3) = 104 steps and so 105 samples.
            const int steps = std::max(1, int(std::ceil(std::hypot(bx - ax, by - ay) / 6)));
            // Only the first segment samples its starting point. Later segments start at k = 1, so
            // a shared corner is not recorded twice.
            for (int k = i == 0 ? 0 : 1; k <= steps; ++k) {
                const double t = double(k) / steps;
                // Every sample carries its stroke's colour and width and an erase flag of false,
                // which makes it self-contained.
                samples.push_back(Json{{"x", std::round((ax + (bx - ax) * t) * 10) / 10.0},
                                       {"y", std::round((ay + (by - ay) * t) * 10) / 10.0},
                                       {"color", color}, {"width", width}, {"erase", false}});
            }
        }
        samples.push_back(nullptr);
    };
    stroke({{40, 400}, {660, 400}}, 0xFF8FB8FFu, 4.0);                            // ground
    stroke({{150, 400}, {150, 90}}, 0xFFFFD166u, 6.0);                            // mast
    stroke({{110, 110}, {520, 110}}, 0xFFFFD166u, 6.0);                           // boom
    stroke({{150, 90}, {330, 110}}, 0xFFD6FFF7u, 2.5);                            // stay
    stroke({{460, 110}, {460, 250}}, 0xFFD6FFF7u, 2.5);                           // hoist rope
    // The load's corners return to the start to close the rectangle. Its sides of 120, 80, 120 and
    // 80 give 20, 14, 20 and 14 steps, or 69 samples.
    stroke({{400, 250}, {520, 250}, {520, 330}, {400, 330}, {400, 250}}, 0xFF7CEBDEu, 4.0); // load
    stroke({{560, 330}, {600, 300}, {640, 330}}, 0xFFFF7A90u, 4.0);               // landing spot
    // The payload is the flat sample array after the "draw2:" prefix. Hostile mode leaves it
    // unchanged because "lift_sketch_data" is a named data key.
    return "draw2:" + samples.dump();
}

// More demo content, so that the job detail page shows lit and unlit cards: job 4 has one other
// risk and a saved solo-work checklist (job 1 its risk analysis above, unless a test seeded its
// own); job 3, archived, a finished analysis for the history view; the other jobs have no state.
void seedDemoStates(StandinServer &server)
{
    // Goes through states(), which creates "job_states" if seedJobStates skipped because a test
    // installed a non-object there.
    Json &all = states(server);
    // Reached only when the stored states lack job 1, for example when a test seeded its own
    // states. On a fresh store seedJobStates has already written job 1.
    if (!all.contains("1")) {
        Json state = emptyState();
        state["selected_checklists"] = Json::array({Json{{"base_name", "Arbeid i høyden"},
                                                         {"display_name", "Arbeid i høyden"},
                                                         {"completed", true}}});
        // This short inline stroke text is already in the plain "draw:" form that the store keeps.
        state["signatures"] = Json::array({Json{{"name", "Per Arbeider"}, {"verified", true},
                                                {"signed_at", "2024-03-14T07:40:00.000"},
                                                {"signature_data", "draw:[{\"x\":4,\"y\":6},{\"x\":30,\"y\":12}]"},
                                                {"verified_at", "2024-03-14T07:41:00.000"},
                                                {"verification_history", Json::array({"2024-03-14T07:41:00.000"})},
                                                {"risk_analysis_confirmed_at", "2024-03-14T07:45:00.000"}}});
        all["1"] = std::move(state);
    }
    // Job 6 lifts panels onto a roof: a saved lift operations checklist with a drawn sketch.
    if (!all.contains("6")) {
        Json state = emptyState();
        // One saved checklist with two of four checks ticked. The drawn sketch is set and the
        // image data is null, so only the stroke form is present.
        state["selected_checklists"] = Json::array({Json{
            {"base_name", "Løfteoperasjoner"}, {"display_name", "Løfteoperasjoner - 1"},
            {"created_at", "2024-05-06T08:10:00.000"}, {"saved", true}, {"completed", false},
            {"checks", Json::array({true, true, false, false})},
            {"extra_fields",
             Json{{"lift_description", "Løfte solcellepaneler i paller fra bil opp på taket med mobilkran."},
                  {"weight", "ca. 850 kg per pall"}, {"lifting_points", "Fire løftestropper i pallens hjørner"},
                  {"lift_sketch_data", demoLiftSketch()}, {"lift_sketch_image_data", nullptr},
                  {"issued_by", "Ola Nordmann"}, {"lfs", ""}, {"crane_operator", "Nils Kran"},
                  {"valid_from", "07:00"}, {"valid_to", "15:30"}}},
            {"check_1", true}, {"check_2", true}, {"check_3", false}, {"check_4", false}, {"notes", ""}}});
        all["6"] = std::move(state);
    }
    // Each demo job is seeded only when absent, so states written by a test or by an earlier PUT
    // survive.
    if (!all.contains("4")) {
        Json state = emptyState();
        // Together with the solo-work checklist below, this single other risk lights two cards on
        // the job page.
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
        // The checklist holds the plain "session_id", null here, which is the name the PUT route
        // stores for "solo_work_session_id".
        all["4"] = std::move(state);
    }
    // Job 3, the archived quay job, as the history's read-only view shows it.
    if (!all.contains("3")) {
        // A sparse, finished state for the history view. Its checklists lack created_at and
        // checks, one other risk has an empty task, and one signature uses "signer_name" instead
        // of "name". The client meets these shapes in this data.
        Json state = emptyState();
        state["confirmed_abras"] = Json::array({Json{{"id", 1}, {"title", "Arbeid i høyden"}},
                                                Json{{"id", 3}, {"title", "Arbeid nær vann"}}});
        state["selected_checklists"] = Json::array(
            {Json{{"base_name", "Stop Take 5"}, {"display_name", "Stop Take 5 - 1"}, {"completed", true}},
             Json{{"base_name", "Varmearbeider"}, {"display_name", "Varmearbeider - sveising av rekkverk"},
                  {"completed", true}}});
        state["other_risks"] = Json::array(
            {Json{{"task", "Sveising på kaikant"}, {"risk", "Fall i sjøen"}, {"action", "Redningsvest og line"}},
             Json{{"task", ""}, {"risk", "Glatt underlag ved frost"}}});
        state["signatures"] = Json::array({Json{{"name", "Kari Prosjekt"}, {"verified", true}},
                                           Json{{"signer_name", "Per Arbeider"}, {"verified", true}}});
        all["3"] = std::move(state);
    }
    // Runs last, on the same object, and adds job 10 only if no state for it exists.
    seedSwitchboardChecklists(all);
}

// Seeding comes first so that the first GET already finds the demo states.
void install(StandinServer &server)
{
    seedJobStates(server);
    seedDemoStates(server);
    server.route("GET", "/jobs/(\\d+)/state", &getState);
    // The history path reads the same store through the same handler, so a finished job shows the
    // state last written.
    server.route("GET", "/history/jobs/(\\d+)/state", &getState);

    // Writes a job's whole state. It checks the user, then the job, then the body shape, then the
    // transport decoding, and each failure returns before anything is stored.
    server.route("PUT", "/jobs/(\\d+)/state", [](StandinServer &s, const RecordedRequest &request, const auto &match) {
        if (!s.userFor(request))
            return StandinServer::unauthorized();
        const std::int64_t id = match.captured(1).toLongLong();
        if (!jobExists(s, id))
            return StandinResponse::detail(QStringLiteral("Fant ikke jobben."), 404);
        const Json body = request.json();
        // A body that is not a JSON object, such as an array, is rejected with 422.
        if (!body.is_object())
            return StandinResponse::detail(QStringLiteral("Ugyldig jobbtilstand."), 422);
        Json plain;
        // The decoding happens before storing, so a body with one bad payload leaves the previous
        // state intact.
        try {
            plain = decodeJobStateTransport(body);
        } catch (const BadTransport &) {
            return StandinResponse::detail(QStringLiteral("Ugyldig base64-innhold i jobbtilstanden."), 422);
        }
        // Replaces the job's state as a whole; fields missing from the body are not merged from
        // the old state.
        states(s)[std::to_string(id)] = plain;
        // The answer echoes the decoded form, so the client sees what a later GET will return.
        return StandinResponse::json(plain);
    });
}

} // namespace

// The plain form of a body in the client's transport forms (also used by the site report resource).
// Throws std::runtime_error for a transport text that does not decode.
Json decodeJobStateTransport(const Json &value)
{
    // Arrays are decoded element by element, so transport forms are found at any depth.
    if (value.is_array()) {
        Json list = Json::array();
        for (const Json &element : value)
            list.push_back(decodeJobStateTransport(element));
        return list;
    }
    // Scalars, including strings that carry prefixes, come back unchanged here. Prefixed strings
    // are decoded only under the keys checked below.
    if (!value.is_object())
        return value;
    Json map = Json::object();
    for (auto it = value.begin(); it != value.end(); ++it) {
        const std::string &key = it.key();
        // Each value is decoded before its key is looked at, so nested objects are already plain
        // when they are stored or renamed.
        Json entry = decodeJobStateTransport(*it);
        if (key == "solo_work_session_id") {
            // Renamed on the way in. If an object carries both "session_id" and
            // "solo_work_session_id", whichever comes later in iteration order wins.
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
            // The failure also throws when tryParse returns nothing, so bytes that are not JSON
            // get the same 422 as a non-list.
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

// A namespace-scope object, built during static initialization, that pairs the name "job_state"
// with install as this resource's setup function.
const StandinRoutes::Registrar registrar("job_state", &install);

} // namespace
} // namespace vek::test
