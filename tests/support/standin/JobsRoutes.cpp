// Jobs ("/jobs"), the history pages ("/history/projects"), internal sharing and guest invitations
// with their central switch ("/guest-invite-settings").
//
// A stored job holds the keys the server lists plus "_owner_id", "_shared_user_ids" and
// "_invited_user_ids"; the flags is_shared, is_invited and can_* are worked out for the asking user.

#include "StandinServer.h"

#include "time/DateTime.h"
#include "time/HistoryTimestamp.h"

#include <QDate>

#include <algorithm>
#include <limits>
#include <optional>

namespace vek::test {

namespace {

// Returns the stored job array by reference, so every route below reads and changes the server's
// data through it rather than through a copy.
Json &jobs(StandinServer &server)
{
    return server.data()["jobs"];
}

// Linear scan that returns the first job with the id. The pointer points into the array, so it
// stays usable only while no job is added to or erased from it.
Json *findJob(StandinServer &server, std::int64_t id)
{
    for (Json &job : jobs(server)) {
        if (job["id"].get<std::int64_t>() == id)
            return &job;
    }
    return nullptr;
}

// The ids are user ids stored as integers. An empty list always gives false.
bool contains(const Json &ids, std::int64_t id)
{
    for (const Json &value : ids) {
        if (value.get<std::int64_t>() == id)
            return true;
    }
    return false;
}

// A missing "admin" key, or a non-integer value such as the null stored for new guest accounts,
// gives 0. No check below grants anything for level 0.
std::int64_t adminLevel(const Json &user)
{
    const auto it = user.find("admin");
    return it != user.end() && it->is_number_integer() ? it->get<std::int64_t>() : 0;
}

// A user without "is_guest" counts as internal.
bool isGuest(const Json &user)
{
    return user.value("is_guest", false);
}

std::int64_t userId(const Json &user)
{
    return user["id"].get<std::int64_t>();
}

// Relies on "_owner_id", which makeJob always sets.
bool isOwner(const Json &job, const Json &user)
{
    return job["_owner_id"].get<std::int64_t>() == userId(user);
}

// Administrators (levels 1 and 2) act on every job like its owner.
bool mayManage(const Json &job, const Json &user)
{
    // Guests are refused before ownership is checked, so a guest never manages a job, even one it
    // owns.
    if (isGuest(user))
        return false;
    const std::int64_t level = adminLevel(user);
    return isOwner(job, user) || level == 1 || level == 2;
}

// A direct link (owner, shared or invited) lets anyone read, guests included. Without one, admin
// levels 1 and 2 read every job, level 3 only when includeAll is set, and guests nothing. For
// example, a level 3 user sees another user's job with include_all=true but not without it.
bool mayRead(const Json &job, const Json &user, bool includeAll)
{
    if (isOwner(job, user) || contains(job["_shared_user_ids"], userId(user))
        || contains(job["_invited_user_ids"], userId(user)))
        return true;
    const std::int64_t level = adminLevel(user);
    return !isGuest(user) && (level == 1 || level == 2 || (includeAll && level == 3));
}

// The job as the asking user sees it.
Json view(const Json &job, const Json &user)
{
    // Keys starting with '_' are left out, so the owner, shared and invited ids stay on the
    // server.
    Json out = Json::object();
    for (auto it = job.begin(); it != job.end(); ++it) {
        if (!it.key().starts_with('_'))
            out[it.key()] = it.value();
    }
    // All four can_* flags carry the same answer. For example, user 3 viewing the second seeded
    // job gets is_shared true, is_invited false and every can_* false, unless that user is an
    // admin at level 1 or 2.
    const bool manage = mayManage(job, user);
    out["is_shared"] = contains(job["_shared_user_ids"], userId(user));
    out["is_invited"] = contains(job["_invited_user_ids"], userId(user));
    out["can_edit"] = manage;
    out["can_delete"] = manage;
    out["can_share"] = manage;
    out["can_archive"] = manage;
    return out;
}

// Uses the same underscore filter as view, so fields such as "_password" on guest accounts are not
// returned.
Json publicUser(const Json &user)
{
    Json out = Json::object();
    for (auto it = user.begin(); it != user.end(); ++it) {
        if (!it.key().starts_with('_'))
            out[it.key()] = it.value();
    }
    return out;
}

// Local time, unlike the UTC times written into guest invitations.
std::string nowText()
{
    return json::toStd(DateTime::nowLocal().toIso());
}

Json makeJob(std::int64_t id, std::int64_t owner, const char *title, const char *customer, const char *number,
             const char *location, const char *scheduled, const char *createdBy, const char *lbu,
             const char *group, const char *modified, bool archived)
{
    // "year" is the first four characters of scheduled, so an ISO date like "Y-03-15" gives "Y". A
    // shorter scheduled text is used whole. Every job starts with empty share and invite lists.
    return Json{{"id", id}, {"title", title}, {"customer", customer}, {"project_number", number},
                {"location", location}, {"scheduled_date", scheduled}, {"created_by_name", createdBy},
                {"lbu", lbu}, {"product_group", group}, {"year", std::string(scheduled).substr(0, 4)},
                {"last_modified_at", modified}, {"is_archived", archived}, {"_owner_id", owner},
                {"_shared_user_ids", Json::array()}, {"_invited_user_ids", Json::array()}};
}

// Finished jobs for the history: more than one page of them for an administrator, over three years,
// two business units (one written in lower case, as older rows are) and three product groups, with
// times in both forms the server writes, some shared with or invited to the demo worker (user 3).
void seedArchivedJobs(StandinServer &server, Json &all, int year)
{
    struct Row
    {
        std::int64_t owner;
        const char *title, *customer, *number, *location, *createdBy, *lbu, *group;
        int yearsBack;
        const char *scheduled, *modified; // month and day; month, day and time
        bool sharedWithWorker, workerInvited;
    };
    // The table holds 24 rows: nine in the given year, nine one year back and six two years back.
    const Row rows[] = {
        {1, "Nettstasjon Minde", "BKK Nett", "P-0901", "Minde", "Ola Nordmann", "LBU1", "Elektro", 0, "-01-08", "-01-30T15:10:00", false, false},
        {2, "Belysning parkeringshus", "Bergen Parkering", "P-0902", "Bryggen", "Kari Prosjekt", "LBU1", "Elektro", 0, "-01-15", "-02-02T09:05:00", false, false},
        {3, "Varmtvannsbereder barnehage", "Bergen kommune", "P-0903", "Landås", "Per Arbeider", "LBU2", "VVS", 0, "-01-20", "-01-29T13:40:00", false, false},
        {2, "Adgangskontroll rådhus", "Bergen kommune", "P-0904", "Sentrum", "Kari Prosjekt", "LBU1", "Automasjon", 0, "-02-03", "-02-20T11:00:00", false, false},
        {1, "Sprinklerpumpe lagerhall", "Vestlandslager AS", "P-0905", "Sandsli", "Ola Nordmann", "LBU2", "VVS", 0, "-02-14", "dotted", true, false},
        {2, "Kabelstrekk fjernvarme", "BIR Varme", "P-0906", "Rådal", "Kari Prosjekt", "lbu1", "Elektro", 0, "-03-01", "-03-09T08:20:00Z", false, false},
        {1, "Styringsskap pumpestasjon", "Bergen Vann", "P-0907", "Espeland", "Ola Nordmann", "LBU1", "Automasjon", 0, "-03-11", "-03-25T10:30:00", false, true},
        {3, "Rørbytte bad omsorgsbolig", "Bergen kommune", "P-0908", "Loddefjord", "Per Arbeider", "LBU2", "VVS", 0, "-04-07", "-04-12T14:45:00", false, false},
        {2, "Elbillading borettslag", "Fyllingen Borettslag", "P-0909", "Fyllingsdalen", "Kari Prosjekt", "LBU1", "Elektro", 0, "-04-22", "", false, false},
        {1, "Reservekraft legevakt", "Helse Bergen", "P-0801", "Solheimsviken", "Ola Nordmann", "LBU1", "Elektro", 1, "-02-10", "-03-01T12:00:00", false, false},
        {2, "Brannalarm kontorbygg", "Kontorbygg Sentrum AS", "P-0802", "Sentrum", "Kari Prosjekt", "LBU1", "Automasjon", 1, "-03-18", "-04-05T09:30:00", false, false},
        {3, "Gulvvarme idrettshall", "Idrettsetaten", "P-0803", "Åsane", "Per Arbeider", "LBU2", "VVS", 1, "-04-02", "-04-28T07:50:00", false, false},
        {1, "Tavleanlegg skole", "Bergen kommune", "P-0804", "Kalfaret", "Ola Nordmann", "LBU1", "Elektro", 1, "-05-06", "-05-30T16:20:00", false, false},
        {2, "Ventilasjonsstyring sykehjem", "Bergen kommune", "P-0805", "Ytrebygda", "Kari Prosjekt", "LBU1", "Automasjon", 1, "-06-09", "-06-21T10:00:00", false, false},
        {1, "Varmesentral næringsbygg", "Sartor Eiendom", "P-0806", "Straume", "Ola Nordmann", "LBU2", "VVS", 1, "-08-14", "-09-02T13:15:00", true, true},
        {2, "Utelys idrettspark", "Idrettsetaten", "P-0807", "Slettebakken", "Kari Prosjekt", "LBU1", "Elektro", 1, "-09-01", "-09-19T15:00:00", false, false},
        {3, "Trykkøkning høydebasseng", "Bergen Vann", "P-0808", "Ulriken", "Per Arbeider", "LBU2", "VVS", 1, "-10-12", "-10-30T08:40:00", false, false},
        {1, "Kabelkanaler datasenter", "Vestnett AS", "P-0809", "Kokstad", "Ola Nordmann", "LBU1", "Elektro", 1, "-11-03", "-11-24T12:30:00", false, false},
        {2, "Nødlys kulturhus", "Bergen kommune", "P-0701", "Sentrum", "Kari Prosjekt", "LBU1", "Elektro", 2, "-01-16", "-02-06T09:00:00", false, false},
        {1, "SD-anlegg kontorpark", "Kokstad Eiendom", "P-0702", "Kokstad", "Ola Nordmann", "LBU1", "Automasjon", 2, "-03-20", "-04-10T14:00:00", false, false},
        {3, "Vannbåren varme rekkehus", "Bo Bygg AS", "P-0703", "Os", "Per Arbeider", "LBU2", "VVS", 2, "-05-05", "-05-27T11:20:00", false, false},
        {2, "Trafo bytte industri", "Nordkraft AS", "P-0704", "Mongstad", "Kari Prosjekt", "lbu1", "Elektro", 2, "-08-08", "-08-29T10:45:00", false, false},
        {1, "Solskjerming skolebygg", "Bergen kommune", "P-0705", "Nattland", "Ola Nordmann", "LBU1", "Automasjon", 2, "-09-22", "-10-11T13:30:00", false, false},
        {3, "Avløpspumpe kai", "Havnevesenet", "P-0706", "Ågotnes", "Per Arbeider", "LBU2", "VVS", 2, "-11-14", "-12-01T08:15:00", false, false},
    };
    for (const Row &row : rows) {
        // For example, with year Y, yearsBack 1 and "-02-10", scheduled becomes the year before Y
        // followed by "-02-10".
        const int y = year - row.yearsBack;
        const std::string scheduled = std::to_string(y) + row.scheduled;
        // One row carries its time in the day-first form; one has none and sorts by its date.
        std::string modified;
        // "dotted" is a marker rather than a suffix. When row.modified is empty its first
        // character is the terminating zero, so modified stays "".
        if (std::string(row.modified) == "dotted")
            modified = "18.02." + std::to_string(y) + " 14:30";
        else if (*row.modified)
            modified = std::to_string(y) + row.modified;
        // These ids come from the same "job" counter after the ten jobs in seedJobs, so every
        // archived row has a higher id. Every row is created archived.
        Json job = makeJob(server.nextId("job"), row.owner, row.title, row.customer, row.number, row.location,
                           scheduled.c_str(), row.createdBy, row.lbu, row.group, modified.c_str(), true);
        // Both flags refer to user 3.
        if (row.sharedWithWorker)
            job["_shared_user_ids"].push_back(3);
        if (row.workerInvited)
            job["_invited_user_ids"].push_back(3);
        all.push_back(std::move(job));
    }
}

// Demo jobs over several years, dated from the current year so that the job list (which shows the
// jobs of this year) always has something to show: some shared with the demo worker (user 3), one
// he was invited to, one archived and some from earlier years.
void seedJobs(StandinServer &server)
{
    // Seeding happens only when there is no "jobs" key, so existing data is left alone, together
    // with the guest settings and invites set below.
    if (server.data().contains("jobs"))
        return;
    // Dates are built from the current year so that the job list, which shows this year's jobs, is
    // not empty.
    const int year = QDate::currentDate().year();
    const auto date = [](int y, const char *rest) { return QString::number(y).toStdString() + rest; };
    const std::string d1 = date(year, "-03-15"), m1 = date(year, "-05-02T09:30:00.000");
    const std::string d2 = date(year, "-04-02"), m2 = date(year, "-04-20T14:00:00.000");
    const std::string d3 = date(year - 1, "-09-01"), m3 = date(year - 1, "-11-30T08:00:00.000");
    const std::string d4 = date(year, "-02-10"), m4 = date(year, "-02-12T11:15:00.000");
    const std::string d5 = date(year, "-06-12"), m5 = date(year, "-06-14T07:45:00.000");
    const std::string d6 = date(year - 1, "-10-05"), m6 = date(year - 1, "-10-20T12:00:00.000");
    const std::string d7 = date(year, "-08-19"), m7 = date(year, "-08-21T10:10:00.000");
    // Unlike the other scheduled values, d8 carries a time and 'Z'; its "year" still comes from
    // the first four characters.
    const std::string d8 = date(year, "-09-03T07:00:00Z"), m8 = date(year, "-09-05T15:20:00.000");
    const std::string d9 = date(year - 2, "-05-22"), m9 = date(year - 2, "-06-01T09:00:00.000");
    const std::string d10 = date(year, "-11-10"), m10 = date(year, "-11-12T08:30:00.000");
    // The nextId calls sit in a braced list, so they run left to right and ids rise in list order.
    Json all = Json::array({
        makeJob(server.nextId("job"), 1, "Nytt trafo-anlegg", "Nordkraft AS", "P-1001", "Bergen",
                d1.c_str(), "Ola Nordmann", "LBU1", "Elektro", m1.c_str(), false),
        makeJob(server.nextId("job"), 1, "Ventilasjon skole", "Bergen kommune", "P-1002", "Fana",
                d2.c_str(), "Ola Nordmann", "LBU1", "Elektro", m2.c_str(), false),
        makeJob(server.nextId("job"), 2, "Rehabilitering kai", "Havnevesenet", "P-2001", "Ågotnes",
                d3.c_str(), "Kari Prosjekt", "LBU1", "Elektro", m3.c_str(), true),
        makeJob(server.nextId("job"), 3, "Varmepumpe boligfelt", "Bo Bygg AS", "P-3001", "Os",
                d4.c_str(), "Per Arbeider", "LBU2", "VVS", m4.c_str(), false),
        makeJob(server.nextId("job"), 2, "Ladepunkter kjøpesenter", "Sartor Eiendom", "P-2002", "Straume",
                d5.c_str(), "Kari Prosjekt", "LBU1", "Elektro", m5.c_str(), false),
        makeJob(server.nextId("job"), 1, "Solcelleanlegg lager", "Vestlandslager AS", "P-1003", "Sandsli",
                d6.c_str(), "Ola Nordmann", "LBU1", "Elektro", m6.c_str(), false),
        makeJob(server.nextId("job"), 2, "Kabelgrøft industriområde", "Nettselskapet Vest", "P-2003", "Kokstad",
                d7.c_str(), "Kari Prosjekt", "LBU1", "Elektro", m7.c_str(), false),
        makeJob(server.nextId("job"), 1, "Nødlys sykehusfløy", "Helse Bergen", "P-1004", "Haukeland",
                d8.c_str(), "", "LBU1", "Elektro", m8.c_str(), false),
        makeJob(server.nextId("job"), 3, "Sprinkleranlegg idrettshall", "Idrettsetaten", "P-3002", "Åsane",
                d9.c_str(), "Per Arbeider", "LBU2", "VVS", m9.c_str(), false),
        makeJob(server.nextId("job"), 1, "Tavlebytte kontorbygg", "Kontorbygg Sentrum AS", "", "Sentrum",
                d10.c_str(), "Ola Nordmann", "LBU1", "Elektro", m10.c_str(), false),
    });
    // The indices are positions in the list above: the second job is shared with user 3 and
    // invites user 4, the fifth is shared with user 3, and the seventh invites user 3.
    all[1]["_shared_user_ids"].push_back(3);
    all[1]["_invited_user_ids"].push_back(4);
    all[4]["_shared_user_ids"].push_back(3);
    all[6]["_invited_user_ids"].push_back(3);
    // The archived rows are appended to the same array before it is stored, so "jobs" is written
    // only once.
    seedArchivedJobs(server, all, year);
    server.data()["jobs"] = std::move(all);
    server.data()["guest_invite_settings"] = Json{{"enabled", true}};
    server.data()["guest_invites"] = Json::array();
}

// Also answers for jobs the caller may not read, see withJob.
StandinResponse notFound()
{
    return StandinResponse::detail(QStringLiteral("Fant ikke jobben."), 404);
}

StandinResponse forbidden()
{
    return StandinResponse::detail(QStringLiteral("Du har ikke tilgang til denne jobben."), 403);
}

std::int64_t idOf(const QRegularExpressionMatch &match)
{
    return match.captured(1).toLongLong();
}

// Shared by /jobs (archived false) and the history (archived true). Only the history is sorted and
// paged; the job list comes whole and in stored order.
StandinResponse listJobs(StandinServer &s, const RecordedRequest &request, bool archived)
{
    const Json *user = s.userFor(request);
    if (!user)
        return StandinServer::unauthorized();
    // Only the exact text "true" turns include_all on.
    const bool includeAll = request.queryValue(QStringLiteral("include_all")) == QLatin1String("true");
    Json rows = Json::array();
    for (const Json &job : jobs(s)) {
        if (job.value("is_archived", false) == archived && mayRead(job, *user, includeAll))
            rows.push_back(view(job, *user));
    }
    if (archived) {
        // The history comes newest first, so that its pages run back in time.
        const auto timeOf = [](const Json &job) {
            // A missing or unparseable last_modified_at maps to the lowest value, so such jobs
            // sink to the end of the history.
            const std::optional<DateTime> at = tryParseHistoryTimestamp(json::toQString(job.value("last_modified_at", "")));
            return at ? at->microsecondsSinceEpoch() : std::numeric_limits<std::int64_t>::min();
        };
        // When times are equal, the higher id comes first, which keeps the page order fixed
        // between requests.
        std::stable_sort(rows.begin(), rows.end(), [&](const Json &a, const Json &b) {
            const std::int64_t ta = timeOf(a), tb = timeOf(b);
            return ta != tb ? ta > tb : a["id"].get<std::int64_t>() > b["id"].get<std::int64_t>();
        });
        // A negative offset becomes 0. A missing limit means all rows, while a non-numeric limit
        // parses as 0 and gives an empty page. For example, with 24 rows, offset 20 and limit 10,
        // i runs from 20 to 23, giving four rows.
        const qsizetype offset = std::max<qsizetype>(0, request.queryValue(QStringLiteral("offset")).toLongLong());
        const QString limitText = request.queryValue(QStringLiteral("limit"));
        const qsizetype limit = limitText.isEmpty() ? qsizetype(rows.size()) : limitText.toLongLong();
        Json page = Json::array();
        for (qsizetype i = offset; i < qsizetype(rows.size()) && i < offset + limit; ++i)
            page.push_back(rows[size_t(i)]);
        rows = std::move(page);
    }
    return StandinResponse::json(rows);
}

// Runs body with the signed-in user and the job of the path, or answers 401 / 404.
template<typename Body>
StandinResponse withJob(StandinServer &s, const RecordedRequest &request, const QRegularExpressionMatch &match,
                        Body body)
{
    const Json *user = s.userFor(request);
    if (!user)
        return StandinServer::unauthorized();
    Json *job = findJob(s, idOf(match));
    // An unreadable job gets the same 404 as a missing one, so its existence is not revealed.
    // includeAll is true here, so a level 3 admin can reach any job by its id.
    if (!job || !mayRead(*job, *user, true))
        return notFound();
    // The body gets a reference to the stored job, so its edits change the data directly.
    return body(*job, *user);
}

// A key that is present but not a string counts as absent.
std::optional<std::string> textField(const Json &body, const char *key)
{
    const auto it = body.find(key);
    if (it == body.end() || !it->is_string())
        return std::nullopt;
    return it->get<std::string>();
}

void install(StandinServer &server)
{
    // Seeding runs before any route is registered, so handlers can count on "jobs",
    // "guest_invite_settings" and "guest_invites" being present.
    seedJobs(server);

    server.route("GET", "/jobs", [](StandinServer &s, const RecordedRequest &request, const auto &) {
        return listJobs(s, request, false);
    });
    server.route("GET", "/history/projects", [](StandinServer &s, const RecordedRequest &request, const auto &) {
        return listJobs(s, request, true);
    });

    server.route("POST", "/jobs", [](StandinServer &s, const RecordedRequest &request, const auto &) {
        const Json *user = s.userFor(request);
        if (!user)
            return StandinServer::unauthorized();
        // Guests are turned away before the body is read.
        if (isGuest(*user))
            return StandinResponse::detail(QStringLiteral("Gjester kan ikke opprette jobber."), 403);
        const Json body = request.json();
        if (!body.is_object())
            return StandinResponse::detail(QStringLiteral("Ugyldig forespørsel."), 422);
        // A missing, non-string or empty title all end in 422.
        const std::string title = textField(body, "title").value_or("");
        if (title.empty())
            return StandinResponse::detail(QStringLiteral("Tittel mangler."), 422);
        const QDate today = QDate::currentDate();
        // The caller becomes owner and the scheduled date is today. lbu and product_group are
        // copied from the user's division and product_group, and missing optional text fields
        // become empty strings.
        Json job = makeJob(s.nextId("job"), userId(*user), title.c_str(),
                           textField(body, "customer").value_or("").c_str(),
                           textField(body, "project_number").value_or("").c_str(),
                           textField(body, "location").value_or("").c_str(),
                           today.toString(Qt::ISODate).toStdString().c_str(),
                           user->value("full_name", "").c_str(), user->value("division", "").c_str(),
                           user->value("product_group", "").c_str(), nowText().c_str(), false);
        // A copy is stored. The response is built from the local job, which holds the same values.
        jobs(s).push_back(job);
        return StandinResponse::json(view(job, *user), 201);
    });

    server.route("PUT", "/jobs/(\\d+)", [](StandinServer &s, const RecordedRequest &request, const auto &match) {
        return withJob(s, request, match, [&](Json &job, const Json &user) {
            if (!mayManage(job, user))
                return forbidden();
            const Json body = request.json();
            if (!body.is_object())
                return StandinResponse::detail(QStringLiteral("Ugyldig forespørsel."), 422);
            // Only these four keys can change. Other keys and non-string values are ignored, so
            // owner, sharing and archive state cannot be set here.
            for (const char *key : {"title", "customer", "project_number", "location"}) {
                if (const auto value = textField(body, key))
                    job[key] = *value;
            }
            // The time is updated even when the body changed no field.
            job["last_modified_at"] = nowText();
            return StandinResponse::json(view(job, user));
        });
    });

    // Builds one handler per flag, so archive and restore share their checks and differ only in
    // the captured value.
    auto setArchived = [](bool archived) {
        return [archived](StandinServer &s, const RecordedRequest &request, const QRegularExpressionMatch &match) {
            return withJob(s, request, match, [&](Json &job, const Json &user) {
                if (!mayManage(job, user))
                    return forbidden();
                // The current state is not checked, so archiving an already archived job only
                // refreshes last_modified_at, which moves it to the top of the history.
                job["is_archived"] = archived;
                job["last_modified_at"] = nowText();
                return StandinResponse::json(view(job, user));
            });
        };
    };
    server.route("POST", "/jobs/(\\d+)/archive", setArchived(true));
    server.route("POST", "/jobs/(\\d+)/restore", setArchived(false));

    server.route("DELETE", "/jobs/(\\d+)", [](StandinServer &s, const RecordedRequest &request, const auto &match) {
        return withJob(s, request, match, [&](Json &job, const Json &user) {
            if (!mayManage(job, user))
                return forbidden();
            // The id is read before the erase, because job refers into the array the erase
            // changes; nothing uses job afterwards.
            const std::int64_t id = job["id"].get<std::int64_t>();
            Json &all = jobs(s);
            for (auto it = all.begin(); it != all.end(); ++it) {
                if ((*it)["id"].get<std::int64_t>() == id) {
                    all.erase(it);
                    break;
                }
            }
            // Checked with contains so that a missing "job_states" key is not created. The state
            // is keyed by the id as decimal text, for example "12".
            if (s.data().contains("job_states"))
                s.data()["job_states"].erase(std::to_string(id));
            return StandinResponse::empty();
        });
    });

    server.route("POST", "/jobs/(\\d+)/share", [](StandinServer &s, const RecordedRequest &request, const auto &match) {
        return withJob(s, request, match, [&](Json &job, const Json &user) {
            if (!mayManage(job, user))
                return forbidden();
            const Json body = request.json();
            // user_id must be an integer, so a string such as "3" gets 422.
            if (!body.is_object() || !body.contains("user_id") || !body["user_id"].is_number_integer())
                return StandinResponse::detail(QStringLiteral("user_id mangler."), 422);
            const std::int64_t target = body["user_id"].get<std::int64_t>();
            bool known = false;
            // The target must be a stored non-guest user; guests are reached through invitations
            // instead.
            for (const Json &candidate : s.data()["users"])
                known = known || (userId(candidate) == target && !isGuest(candidate));
            if (!known)
                return StandinResponse::detail(QStringLiteral("Fant ikke brukeren."), 404);
            // Sharing twice keeps one entry and still answers ok.
            if (!contains(job["_shared_user_ids"], target))
                job["_shared_user_ids"].push_back(target);
            return StandinResponse::json(Json{{"ok", true}});
        });
    });

    server.route("DELETE", "/jobs/(\\d+)/share/me", [](StandinServer &s, const RecordedRequest &request, const auto &match) {
        // Any user who can read the job may call this. An owner or admin with no entry in either
        // list gets 404.
        return withJob(s, request, match, [&](Json &job, const Json &user) {
            // Shared with the user or invited: either way the job leaves the user's list.
            for (const char *key : {"_shared_user_ids", "_invited_user_ids"}) {
                Json &ids = job[key];
                for (auto it = ids.begin(); it != ids.end(); ++it) {
                    // The shared list is searched before the invited one. The first match is
                    // removed and the handler returns at once, so the erased iterator is never
                    // advanced.
                    if (it->get<std::int64_t>() == userId(user)) {
                        ids.erase(it);
                        return StandinResponse::empty();
                    }
                }
            }
            return StandinResponse::detail(QStringLiteral("Jobben er ikke delt med deg."), 404);
        });
    });

    server.route("GET", "/jobs/(\\d+)/shareable-users", [](StandinServer &s, const RecordedRequest &request, const auto &match) {
        // Any reader of the job may ask, not only those who may share it.
        return withJob(s, request, match, [&](Json &job, const Json &) {
            Json rows = Json::array();
            for (const Json &candidate : s.data()["users"]) {
                const std::int64_t id = userId(candidate);
                // Leaves out guests, accounts with is_active false or missing, the owner, and
                // users already shared with. Invited users are not filtered here.
                if (!isGuest(candidate) && candidate.value("is_active", false)
                    && id != job["_owner_id"].get<std::int64_t>() && !contains(job["_shared_user_ids"], id))
                    rows.push_back(publicUser(candidate));
            }
            return StandinResponse::json(rows);
        });
    });

    server.route("GET", "/guest-invite-settings", [](StandinServer &s, const RecordedRequest &request, const auto &) {
        // Any signed-in user may read the settings, guests included.
        if (!s.userFor(request))
            return StandinServer::unauthorized();
        return StandinResponse::json(s.data()["guest_invite_settings"]);
    });

    server.route("POST", "/jobs/(\\d+)/invite-guest", [](StandinServer &s, const RecordedRequest &request, const auto &match) {
        return withJob(s, request, match, [&](Json &job, const Json &user) {
            if (!mayManage(job, user))
                return forbidden();
            // A settings object without "enabled" counts as switched on.
            if (!s.data()["guest_invite_settings"].value("enabled", true))
                return StandinResponse::detail(QStringLiteral("Gjesteinvitasjoner er slått av."), 403);
            const Json body = request.json();
            // When the body is not an object, days is set to body.end(), so the check below
            // rejects it together with the empty email. A duration_days of 0, or of "7" as text,
            // also gets 422.
            const std::string email = body.is_object() ? textField(body, "email").value_or("") : "";
            const auto days = body.is_object() ? body.find("duration_days") : body.end();
            if (email.empty() || days == body.end() || !days->is_number_integer() || days->get<std::int64_t>() < 1)
                return StandinResponse::detail(QStringLiteral("Ugyldig invitasjon."), 422);
            // The body is an object here, because a non-empty email was only possible from an
            // object.
            const std::string name = textField(body, "name").value_or("");
            const std::string company = textField(body, "company").value_or("");

            // Copied first: adding a guest account below moves the users, the asking one included.
            const std::string invitedBy = user.value("full_name", "");

            // The guest's account: the one with that e-mail address, or a new guest account.
            Json &users = s.data()["users"];
            const Json *guest = nullptr;
            // The new id is one past the largest stored id, and 1 when there are no users. For
            // example, ids 1 to 4 give 5.
            std::int64_t nextUserId = 1;
            for (const Json &candidate : users) {
                nextUserId = std::max(nextUserId, userId(candidate) + 1);
                // E-mail addresses are compared without regard to case. If several accounts match,
                // the last one wins.
                if (QString::fromStdString(candidate.value("email", "")).compare(QString::fromStdString(email), Qt::CaseInsensitive) == 0)
                    guest = &candidate;
            }
            // An address that belongs to an internal account cannot be turned into a guest
            // invitation.
            if (guest && !isGuest(*guest))
                return StandinResponse::detail(QStringLiteral("E-postadressen tilhører en intern bruker."), 409);
            if (!guest) {
                users.push_back(Json{{"id", nextUserId}, {"full_name", name}, {"email", email}, {"division", ""},
                                     {"product_group", ""}, {"admin", nullptr}, {"is_active", true},
                                     {"is_guest", true}, {"_password", "gjest123"}});
                // The pointer is taken only after push_back, because the push may move the stored
                // users.
                guest = &users.back();
            }
            const std::int64_t guestId = userId(*guest);
            // A guest who is already invited is not listed twice.
            if (!contains(job["_invited_user_ids"], guestId))
                job["_invited_user_ids"].push_back(guestId);

            const DateTime now = DateTime::nowUtc();
            // Each call adds a new invite record, even for a guest who is already invited. The
            // expiry is days × 86,400,000,000 microseconds after now in UTC; for example, 7 days
            // adds 604,800,000,000.
            const Json invite{{"id", s.nextId("guest_invite")}, {"job_id", job["id"]}, {"job_title", job["title"]},
                              {"customer", job["customer"]}, {"project_number", job["project_number"]},
                              {"invited_by_name", invitedBy}, {"guest_user_id", guestId},
                              {"guest_name", name}, {"company", company}, {"guest_email", email},
                              {"expires_at", json::toStd(now.addMicroseconds(days->get<std::int64_t>() * 86'400'000'000LL).toIso())},
                              {"is_active", true}, {"created_at", json::toStd(now.toIso())}};
            s.data()["guest_invites"].push_back(invite);
            return StandinResponse::json(invite, 201);
        });
    });
}

// A file-scope object that hands install to StandinRoutes under the name "jobs".
const StandinRoutes::Registrar registrar("jobs", &install);

} // namespace
} // namespace vek::test
