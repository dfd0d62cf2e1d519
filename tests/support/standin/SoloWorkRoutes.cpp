// Solo-work monitoring sessions: the signed-in user's sessions ("/solo-work-sessions"), upsert by
// job and checklist display name, check-in and deactivation.
//
// State: data()["solo_work"] = {"sessions": [session, ...]}. A session belongs to the worker who
// activated it; the worker and the contact person both see it, and only they may end it (the
// bearer token decides). Times are written as the server does, in UTC without a zone.

#include "StandinServer.h"

#include <QDateTime>

namespace vek::test {

namespace {

// operator[] creates the "solo_work" object and its "sessions" entry when they are missing.
Json &sessions(StandinServer &server)
{
    return server.data()["solo_work"]["sessions"];
}

// Formats the current UTC time with milliseconds and a literal T, and no zone suffix, matching the
// server's format.
std::string nowText()
{
    return json::toStd(QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
}

// Answers a copy of the signed-in user, or nullopt when the request carries no known user.
std::optional<Json> signedIn(const StandinServer &server, const RecordedRequest &request)
{
    const Json *user = server.userFor(request);
    return user ? std::optional<Json>(*user) : std::nullopt;
}

std::int64_t idOf(const Json &object)
{
    // An object without "id" counts as id 0.
    return object.value("id", std::int64_t(0));
}

// Searches users linearly; an unknown id gives an empty name.
std::string userName(StandinServer &server, std::int64_t userId)
{
    for (const Json &user : server.data()["users"]) {
        if (idOf(user) == userId)
            return user.value("full_name", "");
    }
    return {};
}

// The job's title, customer and project number when the jobs resource knows the job.
void fillJob(StandinServer &server, Json &session, std::int64_t jobId)
{
    // Accepts "jobs" either as an array or as an object with an "items" array. Any other shape
    // leaves the session's job fields as they are.
    const Json &jobs = server.data().value("jobs", Json());
    const Json *list = &jobs;
    if (jobs.is_object() && jobs.contains("items"))
        list = &jobs["items"];
    if (!list->is_array())
        return;
    for (const Json &job : *list) {
        if (job.is_object() && idOf(job) == jobId) {
            const std::pair<const char *, const char *> keys[] = {
                {"title", "job_title"}, {"customer", "customer"}, {"project_number", "project_number"}};
            // Copies only string values. title goes to job_title, while customer and
            // project_number keep their names. If several jobs share the id, the last one's values
            // win.
            for (const auto &[from, to] : keys) {
                if (job.contains(from) && job[from].is_string())
                    session[to] = job[from];
            }
        }
    }
}

void seed(StandinServer &server)
{
    // Runs only when no solo-work state exists, so sessions already in the data are kept.
    if (server.data().contains("solo_work"))
        return;
    // The demo worker (user 3) works alone on "Ventilasjon skole" with Kari as contact; he checked
    // in 25 minutes ago. A fixed id, so that sessions made at run time count from 1.
    const QString lastCheckIn = QDateTime::currentDateTimeUtc().addSecs(-25 * 60).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    // The interval is 60 minutes and the last check-in was 25 minutes ago, so the seeded session
    // is active and not overdue.
    const Json active{
        {"id", 501},
        {"job_id", 2},
        {"job_title", "Ventilasjon skole"},
        {"customer", "Bergen kommune"},
        {"project_number", "P-1002"},
        {"checklist_display_name", "Alenearbeid - 1"},
        {"owner_user_id", 3},
        {"owner_name", "Per Arbeider"},
        {"contact_user_id", 2},
        {"contact_name", "Kari Prosjekt"},
        {"is_active", true},
        {"check_in_interval_minutes", 60},
        {"last_check_in_at", json::toStd(lastCheckIn)},
        {"is_overdue", false},
    };
    server.data()["solo_work"] = Json{{"sessions", Json::array({active})}};
}

// A session is visible to its owner and to its contact person, and to no one else.
bool visibleTo(const Json &session, std::int64_t userId)
{
    return session["owner_user_id"].get<std::int64_t>() == userId
           || session["contact_user_id"].get<std::int64_t>() == userId;
}

// A session the user may not see is treated like a missing one, so the caller answers 404 rather
// than 403.
Json *findById(StandinServer &server, std::int64_t id, std::int64_t userId)
{
    for (Json &session : sessions(server)) {
        if (idOf(session) == id && visibleTo(session, userId))
            return &session;
    }
    return nullptr;
}

// Matches job, display name and owner together. A session where the user is only the contact is
// not found here.
Json *findByChecklist(StandinServer &server, std::int64_t jobId, const std::string &displayName, std::int64_t ownerId)
{
    for (Json &session : sessions(server)) {
        if (session["job_id"].get<std::int64_t>() == jobId && session["checklist_display_name"] == displayName
            && session["owner_user_id"].get<std::int64_t>() == ownerId)
            return &session;
    }
    return nullptr;
}

StandinResponse invalid(const QString &what)
{
    return StandinResponse::detail(QStringLiteral("Ugyldig felt: %1").arg(what), 422);
}

StandinResponse notFound()
{
    return StandinResponse::detail(QStringLiteral("Økten ble ikke funnet."), 404);
}

// The session of a job's checklist that the signed-in user may end: the user's own session, or,
// for the follow-up person, the session of the worker named in the body (otherUserId).
Json *findForDeactivation(StandinServer &server, std::int64_t jobId, const std::string &displayName,
                          std::int64_t userId, std::int64_t otherUserId)
{
    // The caller's own session comes first. Otherwise the caller must be the contact of a session
    // owned by otherUserId; for example, contact 2 ending worker 3's session passes 3.
    if (Json *own = findByChecklist(server, jobId, displayName, userId))
        return own;
    for (Json &session : sessions(server)) {
        if (session["job_id"].get<std::int64_t>() == jobId && session["checklist_display_name"] == displayName
            && session["contact_user_id"].get<std::int64_t>() == userId
            && session["owner_user_id"].get<std::int64_t>() == otherUserId)
            return &session;
    }
    return nullptr;
}

// Checks the body of an upsert or deactivation; empty when it is sound.
QString bodyProblem(const Json &body, bool needsInterval)
{
    // Fields are checked in this order, and the first one that fails is named in the 422 message.
    if (!body.is_object())
        return QStringLiteral("body");
    if (!body.contains("checklist_display_name") || !body["checklist_display_name"].is_string())
        return QStringLiteral("checklist_display_name");
    if (!body.contains("contact_user_id") || !body["contact_user_id"].is_number_integer())
        return QStringLiteral("contact_user_id");
    if (!body.contains("is_active") || !body["is_active"].is_boolean())
        return QStringLiteral("is_active");
    // The interval must be a positive integer, so 0 or -5 is rejected. Deactivation passes
    // needsInterval false and skips this check.
    if (needsInterval && (!body.contains("check_in_interval_minutes")
                          || !body["check_in_interval_minutes"].is_number_integer()
                          || body["check_in_interval_minutes"].get<std::int64_t>() <= 0))
        return QStringLiteral("check_in_interval_minutes");
    return {};
}

void install(StandinServer &server)
{
    // Seeds the demo session before any route can read the sessions list.
    seed(server);

    server.route("GET", "/solo-work-sessions", [](StandinServer &s, const RecordedRequest &request, const auto &) {
        const std::optional<Json> user = signedIn(s, request);
        if (!user)
            return StandinServer::unauthorized();
        Json out = Json::array();
        for (const Json &session : sessions(s)) {
            if (visibleTo(session, idOf(*user)))
                out.push_back(session);
        }
        return StandinResponse::json(out);
    });

    server.route("POST", "/jobs/(\\d+)/solo-work-sessions", [](StandinServer &s, const RecordedRequest &request,
                                                               const QRegularExpressionMatch &match) {
        const std::optional<Json> user = signedIn(s, request);
        if (!user)
            return StandinServer::unauthorized();
        const Json body = request.json();
        if (const QString problem = bodyProblem(body, true); !problem.isEmpty())
            return invalid(problem);
        const std::int64_t jobId = match.captured(1).toLongLong();
        const std::string displayName = body["checklist_display_name"];
        const std::int64_t contactId = body["contact_user_id"];
        const bool active = body["is_active"];
        // Upsert: there is at most one session per job, display name and owner. A repeated POST
        // updates that session instead of adding another.
        Json *session = findByChecklist(s, jobId, displayName, idOf(*user));
        if (!session) {
            // A new session starts inactive with no check-in. An active body then goes through the
            // activation branch below and gets its first check-in time.
            Json created{
                {"id", s.nextId("solo_work_sessions")},
                {"job_id", jobId},
                {"job_title", ""},
                {"customer", ""},
                {"project_number", ""},
                {"checklist_display_name", displayName},
                {"owner_user_id", idOf(*user)},
                {"owner_name", user->value("full_name", "")},
                {"contact_user_id", contactId},
                {"contact_name", ""},
                {"is_active", false},
                {"check_in_interval_minutes", 60},
                {"last_check_in_at", nullptr},
                {"is_overdue", false},
            };
            // Job title, customer and project number stay empty unless the jobs resource knows the
            // job.
            fillJob(s, created, jobId);
            sessions(s).push_back(created);
            // The pointer is taken only after push_back, because push_back may move the array's
            // elements.
            session = &sessions(s).back();
        }
        // Read before is_active is overwritten, so the code can tell an activation from a repeated
        // active upsert.
        const bool wasActive = (*session)["is_active"].get<bool>();
        (*session)["contact_user_id"] = contactId;
        (*session)["contact_name"] = userName(s, contactId);
        (*session)["is_active"] = active;
        (*session)["check_in_interval_minutes"] = body["check_in_interval_minutes"];
        // Only the inactive-to-active step sets the check-in time. Re-sending an active body keeps
        // the earlier time.
        if (active && !wasActive) {
            // Activation counts as the first check-in.
            (*session)["last_check_in_at"] = nowText();
            (*session)["is_overdue"] = false;
        }
        // An inactive session is never overdue.
        if (!active)
            (*session)["is_overdue"] = false;
        return StandinResponse::json(*session);
    });

    server.route("POST", "/solo-work-sessions/(\\d+)/check-in", [](StandinServer &s, const RecordedRequest &request,
                                                                   const QRegularExpressionMatch &match) {
        const std::optional<Json> user = signedIn(s, request);
        if (!user)
            return StandinServer::unauthorized();
        // Only the owner or the contact may check in. Anyone else gets 404.
        Json *session = findById(s, match.captured(1).toLongLong(), idOf(*user));
        if (!session)
            return notFound();
        // Checking in on an inactive session answers 409 and leaves it unchanged.
        if (!(*session)["is_active"].get<bool>())
            return StandinResponse::detail(QStringLiteral("Økten er ikke aktiv."), 409);
        (*session)["last_check_in_at"] = nowText();
        (*session)["is_overdue"] = false;
        return StandinResponse::json(*session);
    });

    server.route("POST", "/solo-work-sessions/(\\d+)/deactivate", [](StandinServer &s, const RecordedRequest &request,
                                                                     const QRegularExpressionMatch &match) {
        const std::optional<Json> user = signedIn(s, request);
        if (!user)
            return StandinServer::unauthorized();
        // Either the owner or the contact may deactivate by id. An already inactive session is
        // answered again with 200.
        Json *session = findById(s, match.captured(1).toLongLong(), idOf(*user));
        if (!session)
            return notFound();
        (*session)["is_active"] = false;
        (*session)["is_overdue"] = false;
        return StandinResponse::json(*session);
    });

    server.route("POST", "/jobs/(\\d+)/solo-work-sessions/deactivate",
                 [](StandinServer &s, const RecordedRequest &request, const QRegularExpressionMatch &match) {
                     const std::optional<Json> user = signedIn(s, request);
                     if (!user)
                         return StandinServer::unauthorized();
                     const Json body = request.json();
                     // The interval is not required here, but the name, contact id and is_active
                     // must be present and well-typed.
                     if (const QString problem = bodyProblem(body, false); !problem.isEmpty())
                         return invalid(problem);
                     // Only the worker and the follow-up person may end a session.
                     Json *session = findForDeactivation(s, match.captured(1).toLongLong(),
                                                         body["checklist_display_name"], idOf(*user),
                                                         body["contact_user_id"].get<std::int64_t>());
                     if (!session)
                         return notFound();
                     (*session)["is_active"] = false;
                     (*session)["is_overdue"] = false;
                     return StandinResponse::json(*session);
                 });
}

// Hands install to StandinRoutes under the name "solo_work" when the object is constructed.
const StandinRoutes::Registrar registrar("solo_work", &install);

} // namespace
} // namespace vek::test
