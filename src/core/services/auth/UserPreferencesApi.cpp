/*
 * Reads and writes two members of the user's server-side preferences at "/users/me/preferences".
 * Each fetch makes its own GET, and each update sends a PUT that carries only its one member. The
 * public methods are not coroutines: they start the request at once, and a small helper coroutine
 * awaits it and picks out the value.
 */
#include "services/auth/UserPreferencesApi.h"

namespace vek {

namespace {

const QString kPath = QStringLiteral("/users/me/preferences");

QCoro::Task<bool> readShowBoard(QCoro::Task<Json> request)
{
    const Json answer = co_await std::move(request);
    // A false is passed as the fallback for the flag.
    co_return json::readBool(answer, "documents_show_vek_board", false);
}

QCoro::Task<Json> readGeneratorState(QCoro::Task<Json> request)
{
    const Json answer = co_await std::move(request);
    const auto state = answer.find("vek_generator_state");
    // A missing member or a member that is not an object both give an empty object, so callers
    // always receive an object.
    if (state != answer.end() && state->is_object())
        co_return *state;
    co_return Json::object();
}

// Any 2xx answer is success; its body is not read.
QCoro::Task<> ignoreAnswer(QCoro::Task<std::optional<Json>> request)
{
    co_await std::move(request);
}

} // namespace

UserPreferencesApi::UserPreferencesApi(std::shared_ptr<ApiClient> api)
    : m_api(std::move(api))
{
}

QCoro::Task<bool> UserPreferencesApi::fetchDocumentsShowVekBoard() const
{
    return readShowBoard(m_api->getObject(kPath));
}

QCoro::Task<> UserPreferencesApi::updateDocumentsShowVekBoard(bool value) const
{
    // Only the 2xx status matters here; ignoreAnswer drops the optional body.
    return ignoreAnswer(m_api->putJsonAccepted(kPath, Json{{"documents_show_vek_board", value}}));
}

QCoro::Task<Json> UserPreferencesApi::fetchVekGeneratorState() const
{
    return readGeneratorState(m_api->getObject(kPath));
}

QCoro::Task<> UserPreferencesApi::updateVekGeneratorState(Json state) const
{
    return ignoreAnswer(m_api->putJsonAccepted(kPath, Json{{"vek_generator_state", std::move(state)}}));
}

} // namespace vek
