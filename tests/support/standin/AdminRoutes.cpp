// The administrators' resources: users, guest invitations and their on/off switch, AI feature
// scopes, VEK document defaults and the usage statistics. Only admin levels 1 and 2 get in (level 3
// reads the users of its own LBU and LPG); only level 2 may give or change an admin level.

#include "StandinServer.h"

#include <QDate>

namespace vek::test {

namespace {

// All administration state lives under one "admin" key of the server's data. The first access
// creates it as null, and seed tests for that null.
Json &admin(StandinServer &server)
{
    return server.data()["admin"];
}

// One checklist point of an ABRA's statistics, with its counts of OK and N/A answers.
Json point(const char *label, int ok, int na)
{
    return Json{{"label", label}, {"ok_count", ok}, {"na_count", na}};
}

// This year's ABRA use: three assessments, one of them without marked points.
Json currentAbraUse()
{
    // The totals agree with the three entries: confirmed 7+5+2 = 14, OK 34+27+0 = 61, N/A 4+5+0 =
    // 9. The third ABRA has zero counts and no points.
    return Json{{"total_confirmed_abras", 14}, {"total_ok", 61}, {"total_na", 9},
                {"abras", Json::array({
                    Json{{"abra_title", "Arbeid i høyden"}, {"approval_count", 7}, {"ok_count", 34}, {"na_count", 4},
                         {"points", Json::array({point("Sikring mot fall", 7, 0), point("Kontroll av stillas", 6, 1),
                                                 point("Redningsplan", 4, 3)})}},
                    Json{{"abra_title", "Løfteoperasjoner med kran"}, {"approval_count", 5}, {"ok_count", 27},
                         {"na_count", 5},
                         {"points", Json::array({point("Lageplan", 5, 0), point("Sperring av området", 3, 2)})}},
                    Json{{"abra_title", "Varmt arbeid"}, {"approval_count", 2}, {"ok_count", 0}, {"na_count", 0},
                         {"points", Json::array()}},
                })}};
}

// The totals agree with the four checklists: used 18+9+6+3 = 36, completed 17+7+4+3 = 31.
Json currentPermitUse()
{
    auto checklist = [](const char *title, int used, int completed) {
        return Json{{"checklist_title", title}, {"usage_count", used}, {"completed_count", completed}};
    };
    return Json{{"checklists", Json::array({checklist("Stop Take 5", 18, 17), checklist("Arbeid i høyden", 9, 7),
                                            checklist("Varme arbeider", 6, 4), checklist("Løfteoperasjoner", 3, 3)})},
                {"total_used_checklists", 36}, {"total_completed_checklists", 31}};
}

// Three generating users: one with a document from before file names were logged, one without a name.
Json currentDocuments(const std::string &year)
{
    // Each "created_at" is the given year followed by a month, day and time, so these documents
    // always fall in the year they are filed under. "total_documents" 7 is the sum of the document
    // counts 4+2+1.
    auto document = [&](int id, const char *job, const char *file, const char *at) {
        return Json{{"id", id}, {"job_title", job}, {"filename", file}, {"created_at", year + at}};
    };
    return Json{{"total_documents", 7},
                {"generators", Json::array({
                    Json{{"user_id", 1}, {"user_name", "Ola Nordmann"}, {"document_count", 4},
                         {"documents", Json::array({document(11, "Nytt trafo-anlegg", "VEK-plan Nytt trafo-anlegg.docx",
                                                             "-03-05T07:04:00Z"),
                                                    document(12, "Nytt trafo-anlegg", "Varslingsplan.docx",
                                                             "-03-05T07:05:00Z"),
                                                    document(13, "", "Organisasjonsplan.docx", "-04-11T12:30:00Z")})}},
                    Json{{"user_id", 2}, {"user_name", "Kari Prosjektleder"}, {"document_count", 2},
                         {"documents", Json::array({Json{{"id", 14}, {"job_title", "Ventilasjon skole"},
                                                         {"filename", "VEK-plan Ventilasjon skole.docx"},
                                                         {"created_at", nullptr}}})}},
                    Json{{"user_id", 9}, {"user_name", ""}, {"document_count", 1},
                         {"documents", Json::array({document(15, "Tavlebytte kontorbygg", "", "-05-20T09:15:00Z")})}},
                })},
                {"documents", Json::array()}};
}

// Runs only while "admin" is still null. A second install on the same server keeps whatever state
// is already there, including changes made by earlier requests.
void seed(StandinServer &server)
{
    Json &state = admin(server);
    if (!state.is_null())
        return;
    // From here on, "admin" is an object, so later installs return early at the check above.
    state = Json::object();
    state["guest_invites_enabled"] = true;
    // The three AI scopes show the three ways a scope can be filled in: both LBU and LPG, only the
    // LBU, and only the LPG.
    state["ai_enabled_scopes"] = Json::array({Json{{"lbu", "GRKE"}, {"lpg", "4105"}},
                                              Json{{"lbu", "GRLU"}, {"lpg", ""}},
                                              Json{{"lbu", ""}, {"lpg", "4102"}}});
    // Global defaults and the GRLU ones; the LFS pair is already one value in the global scope, and
    // GRLU holds only the organisation plan's person, which the page copies into "LFS".
    state["vek_document_defaults"] = Json::array({
        Json{{"lbu", ""}, {"lpg", ""},
             {"document_fields",
              Json{{"organization_plan", Json{{"prosjektleder", "Ola Nordmann"}, {"ansvarlig_for_sikkerhet", "Kari Hansen"},
                                              {"vek_leder", "Per Arbeider"}}},
                   {"vek_plan", Json{{"project_goals", "Ingen skader på mennesker, miljø eller materiell."},
                                     {"customer_ppe", "Hjelm, vernesko, vernebriller og synlighetstøy."}}},
                   {"notification_plan", Json{{"lfs_phone", "Kari Hansen"}, {"nearest_hospital", "Haukeland"},
                                              {"travel_time_to_hospital", 25}}}}}},
        Json{{"lbu", "GRLU"}, {"lpg", ""},
             {"document_fields",
              Json{{"organization_plan", Json{{"ansvarlig_for_sikkerhet", "Gunnar Lund"}}},
                   {"notification_plan", Json{{"lfs_phone", "LFS -"}, {"customer_control_room_phone", "55 12 34 56"}}}}}},
    });
    // Builds one invitation. Every seeded invitation carries the same inviter name.
    auto invite = [](int id, int jobId, const char *jobTitle, const char *customer, const char *projectNumber,
                     int guestUserId, const char *guestName, const char *company, const char *email,
                     const char *createdAt, const char *expiresAt, bool active) {
        return Json{{"id", id}, {"job_id", jobId}, {"job_title", jobTitle}, {"customer", customer},
                    {"project_number", projectNumber}, {"invited_by_name", "Ola Nordmann"},
                    {"guest_user_id", guestUserId}, {"guest_name", guestName}, {"company", company},
                    {"guest_email", email}, {"expires_at", expiresAt}, {"is_active", active},
                    {"created_at", createdAt}};
    };
    // Gunn Gjest (user 4) on two jobs; two guests who are no users of the list yet, one of them
    // past the expiry and one stopped.
    state["guest_invites"] = Json::array({
        invite(1, 1, "Nytt trafo-anlegg", "Nordkraft AS", "P-1001", 4, "Gunn Gjest", "Ekstern AS", "gjest@ekstern.no",
               "2024-01-01T08:00:00Z", "2030-01-31T12:00:00Z", true),
        invite(2, 2, "Ventilasjon skole", "Bergen kommune", "P-1002", 4, "Gunn Gjest", "Ekstern AS", "gjest@ekstern.no",
               "2024-02-12T09:30:00Z", "2030-06-30T15:00:00Z", true),
        invite(3, 1, "Nytt trafo-anlegg", "Nordkraft AS", "P-1001", 21, "Stian Konsulent", "Byggkontroll AS",
               "stian@byggkontroll.no", "2023-09-04T07:15:00Z", "2023-12-31T23:00:00Z", true),
        invite(4, 2, "Ventilasjon skole", "Bergen kommune", "P-1002", 22, "  ", "", "maria@leverandor.no",
               "2023-05-20T12:00:00Z", "2031-01-01T00:00:00Z", false),
    });
    // The guests' own accounts that the user list does not show until they get full access.
    state["guest_users"] = Json::array({
        Json{{"id", 21}, {"full_name", "Stian Konsulent"}, {"email", "stian@byggkontroll.no"}, {"division", ""},
             {"product_group", ""}, {"admin", nullptr}, {"is_active", true}, {"is_guest", true}},
        Json{{"id", 22}, {"full_name", "Maria Leverandør"}, {"email", "maria@leverandor.no"}, {"division", ""},
             {"product_group", ""}, {"admin", nullptr}, {"is_active", true}, {"is_guest", true}},
    });
    // The smaller ABRA statistics answered for "" (every year) and for "2024".
    Json abra = Json{{"total_confirmed_abras", 3}, {"total_ok", 10}, {"total_na", 2},
                     {"abras", Json::array({Json{{"abra_title", "Arbeid i høyden"}, {"approval_count", 3},
                                                 {"ok_count", 10}, {"na_count", 2},
                                                 {"points", Json::array({Json{{"label", "Sikring"},
                                                                             {"ok_count", 3},
                                                                             {"na_count", 0}}})}}})}};
    Json permits = Json{{"checklists", Json::array({Json{{"checklist_title", "Varmearbeider"},
                                                         {"usage_count", 4}, {"completed_count", 3}}})},
                        {"total_used_checklists", 4}, {"total_completed_checklists", 3}};
    Json documents = Json{{"total_documents", 1},
                          {"generators", Json::array({Json{{"user_id", 1}, {"user_name", "Ola Nordmann"},
                                                           {"document_count", 1}, {"documents", Json::array()}}})},
                          {"documents", Json::array({Json{{"id", 1}, {"job_id", 1}, {"user_id", 1},
                                                          {"user_name", "Ola Nordmann"}, {"job_title", "Trafo Nord"},
                                                          {"filename", "VEK-plan.docx"},
                                                          {"created_at", "2024-03-01T10:00:00Z"}}})}};
    // Statistics per year ("" is every year); a year without an entry has none. The current year
    // holds the fuller picture the admin page opens on.
    const std::string thisYear = std::to_string(QDate::currentDate().year());
    // Statistics are keyed first by kind, then by the year as text. The current year is read from
    // the clock when seeding, so the page's default year always finds the fuller data.
    state["statistics"] = Json{{"abra-statistics", Json{{"", abra}, {"2024", abra}, {thisYear, currentAbraUse()}}},
                               {"work-permit-statistics",
                                Json{{"", permits}, {"2024", permits}, {thisYear, currentPermitUse()}}},
                               {"vek-document-statistics",
                                Json{{"", documents}, {"2024", documents}, {thisYear, currentDocuments(thisYear)}}}};
}

// The answer for a year with no entry: the same shape as that kind, with zero totals and empty
// lists. The last branch serves "vek-document-statistics", because the route's pattern lets
// through only these three kinds.
Json emptyStatistics(const std::string &kind)
{
    if (kind == "abra-statistics")
        return Json{{"total_confirmed_abras", 0}, {"total_ok", 0}, {"total_na", 0}, {"abras", Json::array()}};
    if (kind == "work-permit-statistics")
        return Json{{"checklists", Json::array()}, {"total_used_checklists", 0}, {"total_completed_checklists", 0}};
    return Json{{"total_documents", 0}, {"generators", Json::array()}, {"documents", Json::array()}};
}

// Drops every key starting with '_' (such as the "_password" set by applyUserBody), so stored
// passwords never appear in an answer.
Json publicUser(const Json &user)
{
    Json out = Json::object();
    for (auto it = user.begin(); it != user.end(); ++it) {
        if (!it.key().starts_with('_'))
            out[it.key()] = it.value();
    }
    return out;
}

// The integer "admin" level, or 0 when it is missing or not an integer. Guests stored with a null
// "admin" therefore count as level 0.
std::int64_t levelOf(const Json &user)
{
    const auto it = user.find("admin");
    return it != user.end() && it->is_number_integer() ? it->get<std::int64_t>() : 0;
}

// The caller's admin level, or the answer that refuses the request.
std::optional<StandinResponse> refuseUnlessAdmin(StandinServer &server, const RecordedRequest &request,
                                                 std::int64_t *level = nullptr)
{
    // The empty optional means the caller may go on. Callers write "if (auto refusal = ...) return
    // *refusal;". No user gives 401, and any level other than 1 or 2 gives 403.
    const Json *user = server.userFor(request);
    if (!user)
        return StandinServer::unauthorized();
    const std::int64_t callerLevel = levelOf(*user);
    if (callerLevel != 1 && callerLevel != 2)
        return StandinResponse::detail(QStringLiteral("Krever administratortilgang."), 403);
    // The level is written out only when the caller is let in, so a refused caller leaves the
    // route's own default untouched.
    if (level)
        *level = callerLevel;
    return std::nullopt;
}

// The route patterns capture only digits, so the conversion fails only on overflow.
// QString::toLongLong then gives 0.
std::int64_t idOf(const QRegularExpressionMatch &match)
{
    return match.captured(1).toLongLong();
}

// Gives null when the list is not an array (for example, not yet created), so the routes answer
// 404 instead of iterating null. Entries without "id" read as -1, which no digit-only path id can
// equal.
Json *findById(Json &list, std::int64_t id)
{
    if (!list.is_array())
        return nullptr;
    for (Json &entry : list) {
        if (entry.value("id", std::int64_t(-1)) == id)
            return &entry;
    }
    return nullptr;
}

// Also checks that the body is an object, so a scope entry that is a number or a string fails this
// check instead of being indexed.
bool isText(const Json &body, const char *key)
{
    return body.is_object() && body.contains(key) && body[key].is_string();
}

// Compares addresses without regard to letter case, so two addresses that differ only in case
// count as the same. exceptId lets an update keep its own address; a create passes -1, which
// matches no user.
bool emailTaken(StandinServer &server, const std::string &email, std::int64_t exceptId)
{
    const QString wanted = json::toQString(email);
    for (const Json &user : server.data()["users"]) {
        if (user.value("id", std::int64_t(-1)) != exceptId
            && json::toQString(user.value("email", "")).compare(wanted, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Checks the body of a create or an update; nullopt when it may be applied.
std::optional<StandinResponse> refuseUserBody(StandinServer &server, const Json &body, std::int64_t callerLevel,
                                              std::int64_t currentLevel, std::int64_t exceptId)
{
    // The checks run in this order: wrong shape 422, empty e-mail 422, a level change by a
    // non-level-2 caller 403, an address already in use 400. "admin" must be present, as either
    // null or an integer.
    if (!isText(body, "full_name") || !isText(body, "email") || !isText(body, "division")
        || !isText(body, "product_group") || !body.contains("admin")
        || !(body["admin"].is_null() || body["admin"].is_number_integer())
        || (body.contains("password") && !body["password"].is_string()))
        return StandinResponse::detail(QStringLiteral("Ugyldige brukerdata."), 422);
    if (body["email"].get<std::string>().empty())
        return StandinResponse::detail(QStringLiteral("E-post mangler."), 422);
    // Null counts as level 0. For example, a level-1 caller editing a user whose stored "admin" is
    // null may send null or 0, but sending 1 gives 403. On create, the current level is 0, so
    // level 1 can create only non-admins.
    const std::int64_t wanted = body["admin"].is_null() ? 0 : body["admin"].get<std::int64_t>();
    if (callerLevel != 2 && wanted != currentLevel)
        return StandinResponse::detail(QStringLiteral("Kun Admin 2 kan endre adminnivå."), 403);
    if (emailTaken(server, body["email"].get<std::string>(), exceptId))
        return StandinResponse::detail(QStringLiteral("E-postadressen er allerede i bruk."), 400);
    return std::nullopt;
}

// Overwrites the five fields with the body's values. The password is stored only when it is
// non-empty, so an update that sends "" or no password keeps the old one.
void applyUserBody(Json &user, const Json &body)
{
    for (const char *key : {"full_name", "email", "division", "product_group", "admin"})
        user[key] = body[key];
    if (body.contains("password") && !body["password"].get<std::string>().empty())
        user["_password"] = body["password"];
}

void installUsers(StandinServer &server)
{
    // A level-3 caller skips the admin check and gets only the users whose division and
    // product_group equal its own. Any other caller must be level 1 or 2, and a caller with no
    // user falls through to refuseUnlessAdmin's 401.
    server.route("GET", "/admin/users", [](StandinServer &s, const RecordedRequest &request, const auto &) {
        // Project leaders (level 3) read the users of their own LBU and LPG.
        const Json *caller = s.userFor(request);
        const bool ownUnitOnly = caller && levelOf(*caller) == 3;
        // For level 3 the conditional gives an empty optional, which means no refusal.
        if (auto refusal = ownUnitOnly ? std::nullopt : refuseUnlessAdmin(s, request))
            return *refusal;
        Json out = Json::array();
        for (const Json &user : s.data()["users"]) {
            if (!ownUnitOnly
                || (user.value("division", "") == caller->value("division", "")
                    && user.value("product_group", "") == caller->value("product_group", "")))
                out.push_back(publicUser(user));
        }
        return StandinResponse::json(out);
    });

    // A create also needs a non-empty text password. That check comes after refuseUserBody, so a
    // duplicate address is reported before a missing password.
    server.route("POST", "/admin/users", [](StandinServer &s, const RecordedRequest &request, const auto &) {
        std::int64_t level = 0;
        if (auto refusal = refuseUnlessAdmin(s, request, &level))
            return *refusal;
        const Json body = request.json();
        if (auto refusal = refuseUserBody(s, body, level, 0, -1))
            return *refusal;
        if (!isText(body, "password") || body["password"].get<std::string>().empty())
            return StandinResponse::detail(QStringLiteral("Passord mangler."), 422);
        // Above every demo id, so a new user never takes an existing one's id.
        std::int64_t id = s.nextId("admin_user") + 1000;
        // These defaults are overwritten by applyUserBody. Only "is_active" true and "is_guest"
        // false come from here.
        Json user = Json{{"id", id}, {"full_name", ""}, {"email", ""}, {"division", ""}, {"product_group", ""},
                         {"admin", nullptr}, {"is_active", true}, {"is_guest", false}};
        applyUserBody(user, body);
        s.data()["users"].push_back(user);
        return StandinResponse::json(publicUser(user));
    });

    // An unknown id gives 404 before the body is checked. The current level comes from the stored
    // user, so a level-1 admin may edit a user's other fields only when the level stays the same.
    server.route("PUT", "/admin/users/(\\d+)", [](StandinServer &s, const RecordedRequest &request, const auto &match) {
        std::int64_t level = 0;
        if (auto refusal = refuseUnlessAdmin(s, request, &level))
            return *refusal;
        Json *user = findById(s.data()["users"], idOf(match));
        if (!user)
            return StandinResponse::detail(QStringLiteral("Brukeren finnes ikke."), 404);
        const Json body = request.json();
        if (auto refusal = refuseUserBody(s, body, level, levelOf(*user), idOf(match)))
            return *refusal;
        applyUserBody(*user, body);
        return StandinResponse::json(publicUser(*user));
    });

    // Removes the first user with that id and answers 204 with no body.
    server.route("DELETE", "/admin/users/(\\d+)", [](StandinServer &s, const RecordedRequest &request, const auto &match) {
        if (auto refusal = refuseUnlessAdmin(s, request))
            return *refusal;
        Json &users = s.data()["users"];
        for (auto it = users.begin(); it != users.end(); ++it) {
            if (it->value("id", std::int64_t(-1)) == idOf(match)) {
                users.erase(it);
                return StandinResponse::empty(204);
            }
        }
        return StandinResponse::detail(QStringLiteral("Brukeren finnes ikke."), 404);
    });
}

void installGuestInvites(StandinServer &server)
{
    // Answers the stored list, including inactive and expired invitations.
    server.route("GET", "/admin/guest-invites", [](StandinServer &s, const RecordedRequest &request, const auto &) {
        if (auto refusal = refuseUnlessAdmin(s, request))
            return *refusal;
        return StandinResponse::json(admin(s)["guest_invites"]);
    });

    // One route for three actions, chosen by the second captured group. The id is looked up before
    // the action, so an unknown invitation gives 404 for each of them.
    server.route("POST", "/admin/guest-invites/(\\d+)/(deactivate|delete|grant-full-access)",
                 [](StandinServer &s, const RecordedRequest &request, const auto &match) {
        if (auto refusal = refuseUnlessAdmin(s, request))
            return *refusal;
        Json &invites = admin(s)["guest_invites"];
        Json *invite = findById(invites, idOf(match));
        if (!invite)
            return StandinResponse::detail(QStringLiteral("Invitasjonen finnes ikke."), 404);
        const QString action = match.captured(2);
        // Deactivating keeps the invitation in the list and answers it with "is_active" false.
        if (action == QLatin1String("deactivate")) {
            (*invite)["is_active"] = false;
            return StandinResponse::json(*invite);
        }
        // The element is found again by its address, because erase needs an iterator rather than
        // the pointer findById gave.
        if (action == QLatin1String("delete")) {
            for (auto it = invites.begin(); it != invites.end(); ++it) {
                if (&*it == invite) {
                    invites.erase(it);
                    break;
                }
            }
            return StandinResponse::json(Json{{"ok", true}});
        }
        // Granting full access either finds the guest already among the users, or moves the
        // guest's account from "guest_users" into "users". For example, invitation 3 moves account
        // 21 into the user list before clearing "is_guest".
        const std::int64_t guestId = invite->value("guest_user_id", std::int64_t(-1));
        Json *guest = findById(s.data()["users"], guestId);
        if (!guest) {
            // A guest's own account joins the user list.
            Json &guestUsers = admin(s)["guest_users"];
            Json *account = findById(guestUsers, guestId);
            if (!account)
                return StandinResponse::detail(QStringLiteral("Gjestebrukeren finnes ikke."), 404);
            // The account is copied into "users" before it is erased from "guest_users", since the
            // erase destroys the element "account" points at. Its index is the pointer's offset
            // from the first element.
            s.data()["users"].push_back(*account);
            guestUsers.erase(guestUsers.begin() + (account - &guestUsers[0]));
            guest = &s.data()["users"].back();
        }
        (*guest)["is_guest"] = false;
        // A full user needs no invitations.
        Json remaining = Json::array();
        // Removes every invitation of that guest, not only the one acted on. Invitations 1 and 2
        // both name guest 4, so granting through either one removes both.
        for (const Json &held : invites) {
            if (held.value("guest_user_id", std::int64_t(-1)) != guestId)
                remaining.push_back(held);
        }
        invites = remaining;
        return StandinResponse::json(publicUser(*guest));
    });

    server.route("GET", "/admin/guest-invite-settings", [](StandinServer &s, const RecordedRequest &request, const auto &) {
        if (auto refusal = refuseUnlessAdmin(s, request))
            return *refusal;
        // Answers the flag as stored; the seed sets it to true.
        return StandinResponse::json(Json{{"enabled", admin(s)["guest_invites_enabled"]}});
    });

    server.route("PUT", "/admin/guest-invite-settings", [](StandinServer &s, const RecordedRequest &request, const auto &) {
        if (auto refusal = refuseUnlessAdmin(s, request))
            return *refusal;
        const Json body = request.json();
        // Only a JSON boolean is accepted. A string "true" or the number 1 gives 422.
        if (!body.is_object() || !body.contains("enabled") || !body["enabled"].is_boolean())
            return StandinResponse::detail(QStringLiteral("\"enabled\" må være sann eller usann."), 422);
        admin(s)["guest_invites_enabled"] = body["enabled"];
        return StandinResponse::json(Json{{"enabled", body["enabled"]}});
    });
}

void installSettings(StandinServer &server)
{
    server.route("GET", "/admin/ai-feature-settings", [](StandinServer &s, const RecordedRequest &request, const auto &) {
        if (auto refusal = refuseUnlessAdmin(s, request))
            return *refusal;
        // The scopes are wrapped as "enabled_scopes", the same key the PUT route reads and
        // answers.
        return StandinResponse::json(Json{{"enabled_scopes", admin(s)["ai_enabled_scopes"]}});
    });

    server.route("PUT", "/admin/ai-feature-settings", [](StandinServer &s, const RecordedRequest &request, const auto &) {
        if (auto refusal = refuseUnlessAdmin(s, request))
            return *refusal;
        const Json body = request.json();
        if (!body.is_object() || !body.contains("enabled_scopes") || !body["enabled_scopes"].is_array())
            return StandinResponse::detail(QStringLiteral("\"enabled_scopes\" må være en liste."), 422);
        // Builds a new list and stores it only at the end, so one bad scope rejects the whole
        // request and leaves the old scopes in place. Extra keys in a scope are dropped.
        Json scopes = Json::array();
        for (const Json &scope : body["enabled_scopes"]) {
            if (!isText(scope, "lbu") || !isText(scope, "lpg"))
                return StandinResponse::detail(QStringLiteral("Ugyldig omfang."), 422);
            scopes.push_back(Json{{"lbu", scope["lbu"]}, {"lpg", scope["lpg"]}});
        }
        admin(s)["ai_enabled_scopes"] = scopes;
        return StandinResponse::json(Json{{"enabled_scopes", scopes}});
    });

    server.route("GET", "/admin/vek-document-defaults", [](StandinServer &s, const RecordedRequest &request, const auto &) {
        if (auto refusal = refuseUnlessAdmin(s, request))
            return *refusal;
        // Looks up only the exact LBU and LPG pair, with no fallback to the global entry. An LBU
        // of "GRLU" with an empty LPG finds the GRLU entry, while "GRKE" with an empty LPG gets an
        // empty "document_fields".
        const std::string lbu = json::toStd(request.queryValue(QStringLiteral("lbu")));
        const std::string lpg = json::toStd(request.queryValue(QStringLiteral("lpg")));
        for (const Json &entry : admin(s)["vek_document_defaults"]) {
            if (entry["lbu"] == lbu && entry["lpg"] == lpg)
                return StandinResponse::json(entry);
        }
        return StandinResponse::json(Json{{"lbu", lbu}, {"lpg", lpg}, {"document_fields", Json::object()}});
    });

    // POST and PUT both store the defaults of one LBU and LPG.
    const StandinHandler store = [](StandinServer &s, const RecordedRequest &request, const auto &) {
        // Inserts or replaces one entry keyed by its LBU and LPG pair. The stored
        // "document_fields" is replaced whole, not merged with the old fields.
        if (auto refusal = refuseUnlessAdmin(s, request))
            return *refusal;
        const Json body = request.json();
        if (!isText(body, "lbu") || !isText(body, "lpg") || !body.contains("document_fields")
            || !body["document_fields"].is_object())
            return StandinResponse::detail(QStringLiteral("Ugyldige dokumentstandarder."), 422);
        const Json entry = Json{{"lbu", body["lbu"]}, {"lpg", body["lpg"]}, {"document_fields", body["document_fields"]}};
        Json &list = admin(s)["vek_document_defaults"];
        for (Json &existing : list) {
            if (existing["lbu"] == entry["lbu"] && existing["lpg"] == entry["lpg"]) {
                existing = entry;
                return StandinResponse::json(entry);
            }
        }
        list.push_back(entry);
        return StandinResponse::json(entry);
    };
    // POST and PUT share one handler, so both create a missing entry and both replace an existing
    // one.
    server.route("POST", "/admin/vek-document-defaults", store);
    server.route("PUT", "/admin/vek-document-defaults", store);
}

void installStatistics(StandinServer &server)
{
    // The "year" query must match a stored key exactly; "" means every year. An unknown year gets
    // zeroed statistics instead of 404.
    server.route("GET", "/admin/(abra-statistics|work-permit-statistics|vek-document-statistics)",
                 [](StandinServer &s, const RecordedRequest &request, const auto &match) {
        if (auto refusal = refuseUnlessAdmin(s, request))
            return *refusal;
        const std::string kind = json::toStd(match.captured(1));
        const std::string year = json::toStd(request.queryValue(QStringLiteral("year")));
        // Each kind is present after seeding, so the lookup finds a stored object.
        const Json &perYear = admin(s)["statistics"][kind];
        const auto it = perYear.find(year);
        return StandinResponse::json(it != perYear.end() ? *it : emptyStatistics(kind));
    });
}

// Seeds first, so every handler finds the "admin" state already in place.
void install(StandinServer &server)
{
    seed(server);
    installUsers(server);
    installGuestInvites(server);
    installSettings(server);
    installStatistics(server);
}

// Registers install under the name "admin" during static initialisation.
const StandinRoutes::Registrar registrar("admin", &install);

} // namespace
} // namespace vek::test
