/*
 * Wraps the server's admin endpoints as coroutines over a shared ApiClient: each method builds a
 * path or JSON body, awaits one request and turns the answer into the program's types. Writes
 * whose answer may hold no record fall back on what was sent (userOr and the settings updates), so
 * the caller always gets a value. Query values go through queryEncode, and id paths are built by
 * idPath. Saving document defaults tries a POST first and, when the server answers not found, a
 * PUT filed under the same pending-save action.
 */
#include "services/admin/AdminApi.h"
#include "services/saves/PendingSaves.h"

#include "services/net/ApiException.h"
#include "text/Text.h"

#include <string_view>

namespace vek {

namespace {

// Joins prefix, the decimal id and suffix: ("/admin/guest-invites/", 7, "/deactivate") gives
// "/admin/guest-invites/7/deactivate".
QString idPath(const char *prefix, std::int64_t id, const char *suffix = "")
{
    return QLatin1String(prefix) + QString::number(id) + QLatin1String(suffix);
}

// Entries of "enabled_scopes" that are objects, in order; nullopt when it is not an array.
std::optional<QList<AiFeatureScope>> scopesOf(const Json &answer)
{
    const auto it = answer.find("enabled_scopes");
    // A missing key and a value of another type both give nullopt, so callers can tell them apart
    // from an empty array.
    if (it == answer.end() || !it->is_array())
        return std::nullopt;
    QList<AiFeatureScope> scopes;
    for (const Json &entry : *it) {
        // Entries that are not objects are skipped rather than read as empty scopes.
        if (entry.is_object())
            scopes.append(AiFeatureScope::fromJson(entry));
    }
    return scopes;
}

// Takes the client by shared_ptr value, so it stays alive through both requests even when the
// AdminApi that started them is gone.
QCoro::Task<> postThenPut(std::shared_ptr<ApiClient> api, QString path, Json body)
{
    // Both writes are steps of the caller's action.
    const PendingSaves::ActionId action = PendingSaves::currentAction();
    // Read before the first co_await, so the PUT started after the suspension is filed under the
    // caller's action.
    bool notFound = false;
    try {
        co_await api->postJsonAccepted(path, body);
    } catch (const ApiException &error) {
        // Only an ApiException whose message contains "not found", in any letter case, leads to
        // the PUT; any other failure, and any other exception type, goes on to the caller.
        if (!error.message().toLower().contains(QLatin1String("not found")))
            throw;
        notFound = true;
    }
    // The PUT is started outside the handler because a co_await may not appear inside a catch
    // block.
    if (notFound) {
        // The lambda takes path and body by reference; both live in this frame, which lasts until
        // the awaited PUT is done.
        QCoro::Task<std::optional<Json>> putting = PendingSaves::startFor(action, [&] { return api->putJsonAccepted(path, body); });
        co_await std::move(putting);
    }
}

// The user a write's answer carries, else the user as sent.
UserProfile userOr(const std::optional<Json> &answer, Json sent, std::int64_t id)
{
    // A user record in the answer is taken whole; the sent fields are used only when there is
    // none.
    if (auto user = ApiClient::recordOf<UserProfile>(answer))
        return std::move(*user);
    // The fallback never carries the password into the profile.
    sent.erase("password");
    sent["id"] = id;
    // Id 0 marks a create, so the new user is shown active; after an update, is_active is left to
    // what fromJson makes of its absence.
    if (id == 0)
        sent["is_active"] = true;
    return UserProfile::fromJson(sent);
}

} // namespace

AdminApi::AdminApi(std::shared_ptr<ApiClient> api)
    : m_api(std::move(api))
{
}

QString AdminApi::queryEncode(const QString &value)
{
    static const char hex[] = "0123456789ABCDEF";
    QString out;
    // Percent-encodes the UTF-8 bytes, keeping letters, digits and -_.!~*'() as they are and
    // turning a space into '+': "Ås 1" becomes "%C3%85s+1".
    for (const char raw : value.toUtf8()) {
        const auto c = static_cast<unsigned char>(raw);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || std::string_view("-_.!~*'()").find(char(c)) != std::string_view::npos) {
            out += QLatin1Char(char(c));
        } else if (c == ' ') {
            out += QLatin1Char('+');
        } else {
            out += QLatin1Char('%');
            // The high nibble comes first, then the low one, as two upper-case hex digits.
            out += QLatin1Char(hex[c >> 4]);
            out += QLatin1Char(hex[c & 0xF]);
        }
    }
    return out;
}

QString AdminApi::yearQuery(const std::optional<QString> &year)
{
    // An absent or blank year adds no query, so the path gets no '?'.
    if (!year || text::isBlank(*year))
        return {};
    return QStringLiteral("?year=") + queryEncode(*year);
}

QCoro::Task<QList<UserProfile>> AdminApi::fetchUsers() const
{
    const Json answer = co_await m_api->getList(QStringLiteral("/admin/users"));
    QList<UserProfile> users;
    for (const Json &entry : answer)
        users.append(UserProfile::fromJson(entry));
    co_return users;
}

QCoro::Task<UserProfile> AdminApi::createUser(QString fullName, QString email, QString password, QString division,
                                              QString productGroup, std::int64_t adminLevel) const
{
    Json body = Json::object();
    body["full_name"] = json::toStd(fullName);
    body["email"] = json::toStd(email);
    body["password"] = json::toStd(password);
    body["division"] = json::toStd(division);
    body["product_group"] = json::toStd(productGroup);
    body["admin"] = adminLevel;
    const std::optional<Json> answer = co_await m_api->postJsonAccepted(QStringLiteral("/admin/users"), body);
    // When the answer holds no user record, the profile is built from the body sent, with id 0.
    co_return userOr(answer, std::move(body), 0);
}

QCoro::Task<UserProfile> AdminApi::updateUser(std::int64_t userId, QString fullName, QString email,
                                              std::optional<QString> password, QString division,
                                              QString productGroup, std::int64_t adminLevel) const
{
    Json body = Json::object();
    body["full_name"] = json::toStd(fullName);
    body["email"] = json::toStd(email);
    // An absent or empty password is left out of the body, so the update sends no password field.
    if (password && !password->isEmpty())
        body["password"] = json::toStd(*password);
    body["division"] = json::toStd(division);
    body["product_group"] = json::toStd(productGroup);
    body["admin"] = adminLevel;
    const std::optional<Json> answer = co_await m_api->putJsonAccepted(idPath("/admin/users/", userId), body);
    co_return userOr(answer, std::move(body), userId);
}

QCoro::Task<> AdminApi::deleteUser(std::int64_t userId) const
{
    co_await m_api->del(idPath("/admin/users/", userId));
}

QCoro::Task<QList<GuestJobInvite>> AdminApi::fetchGuestInvites() const
{
    const Json answer = co_await m_api->getList(QStringLiteral("/admin/guest-invites"));
    QList<GuestJobInvite> invites;
    for (const Json &entry : answer) {
        if (entry.is_object())
            invites.append(GuestJobInvite::fromJson(entry));
    }
    co_return invites;
}

QCoro::Task<std::optional<GuestJobInvite>> AdminApi::deactivateGuestInvite(std::int64_t inviteId) const
{
    // Gives nullopt when the answer holds no invite record.
    const std::optional<Json> answer =
        co_await m_api->postJsonAccepted(idPath("/admin/guest-invites/", inviteId, "/deactivate"), Json::object());
    co_return ApiClient::recordOf<GuestJobInvite>(answer);
}

QCoro::Task<> AdminApi::deleteGuestInvite(std::int64_t inviteId) const
{
    // Deleting is a POST to the invite's "/delete" path with an empty object as body; the answer
    // is not read.
    co_await m_api->postJsonAccepted(idPath("/admin/guest-invites/", inviteId, "/delete"), Json::object());
}

QCoro::Task<std::optional<UserProfile>> AdminApi::grantGuestFullAccess(std::int64_t inviteId) const
{
    const std::optional<Json> answer = co_await m_api->postJsonAccepted(
        idPath("/admin/guest-invites/", inviteId, "/grant-full-access"), Json::object());
    co_return ApiClient::recordOf<UserProfile>(answer);
}

QCoro::Task<bool> AdminApi::fetchGuestInviteSettings() const
{
    const Json answer = co_await m_api->getObject(QStringLiteral("/admin/guest-invite-settings"));
    // When readOptionalBool gives nothing for "enabled", invites count as enabled.
    co_return json::readOptionalBool(answer, "enabled").value_or(true);
}

QCoro::Task<bool> AdminApi::updateGuestInviteSettings(bool enabled) const
{
    const std::optional<Json> answer =
        co_await m_api->putJsonAccepted(QStringLiteral("/admin/guest-invite-settings"), Json{{"enabled", enabled}});
    // No answer, or one that is not an object, falls back on the value sent; so does an object
    // without a readable "enabled".
    if (!answer || !answer->is_object())
        co_return enabled;
    co_return json::readOptionalBool(*answer, "enabled").value_or(enabled);
}

QCoro::Task<QList<AiFeatureScope>> AdminApi::fetchAiFeatureSettings() const
{
    const Json answer = co_await m_api->getObject(QStringLiteral("/admin/ai-feature-settings"));
    // An answer without an "enabled_scopes" array gives an empty list.
    co_return scopesOf(answer).value_or(QList<AiFeatureScope>{});
}

QCoro::Task<QList<AiFeatureScope>> AdminApi::updateAiFeatureSettings(QList<AiFeatureScope> scopes) const
{
    Json array = Json::array();
    for (const AiFeatureScope &scope : scopes)
        array.push_back(scope.toJson());
    const std::optional<Json> answer =
        co_await m_api->putJsonAccepted(QStringLiteral("/admin/ai-feature-settings"), Json{{"enabled_scopes", array}});
    // With no usable answer, the scopes as sent are returned unchanged.
    if (!answer || !answer->is_object())
        co_return scopes;
    co_return scopesOf(*answer).value_or(scopes);
}

QCoro::Task<Json> AdminApi::fetchVekDocumentDefaults(QString lbu, QString lpg) const
{
    // Both codes are encoded and sent even when empty.
    const QString path = QStringLiteral("/admin/vek-document-defaults?lbu=") + queryEncode(lbu)
                         + QStringLiteral("&lpg=") + queryEncode(lpg);
    const Json answer = co_await m_api->getObject(path);
    const auto it = answer.find("document_fields");
    // A missing or non-object "document_fields" gives an empty object.
    if (it == answer.end() || !it->is_object())
        co_return Json::object();
    co_return *it;
}

QCoro::Task<> AdminApi::updateVekDocumentDefaults(Json documentFields, QString lbu, QString lpg) const
{
    Json body = Json::object();
    body["lbu"] = json::toStd(lbu);
    body["lpg"] = json::toStd(lpg);
    body["document_fields"] = std::move(documentFields);
    // Not a coroutine itself: it hands back postThenPut's task, whose by-value parameters own the
    // client pointer and the body, so nothing here must outlive the call.
    return postThenPut(m_api, QStringLiteral("/admin/vek-document-defaults"), std::move(body));
}

QCoro::Task<AbraStatisticsOverview> AdminApi::fetchAbraStatistics(std::optional<QString> year) const
{
    // The statistics requests pass kStatisticsTimeout to getObject; the year, when given, is added
    // as a query.
    const Json answer = co_await m_api->getObject(QStringLiteral("/admin/abra-statistics") + yearQuery(year),
                                                  kStatisticsTimeout);
    co_return AbraStatisticsOverview::fromJson(answer);
}

QCoro::Task<WorkPermitStatisticsOverview> AdminApi::fetchWorkPermitStatistics(std::optional<QString> year) const
{
    const Json answer = co_await m_api->getObject(QStringLiteral("/admin/work-permit-statistics") + yearQuery(year),
                                                  kStatisticsTimeout);
    co_return WorkPermitStatisticsOverview::fromJson(answer);
}

QCoro::Task<VekDocumentStatisticsOverview> AdminApi::fetchVekDocumentStatistics(std::optional<QString> year) const
{
    const Json answer = co_await m_api->getObject(QStringLiteral("/admin/vek-document-statistics") + yearQuery(year),
                                                  kStatisticsTimeout);
    co_return VekDocumentStatisticsOverview::fromJson(answer);
}

} // namespace vek
