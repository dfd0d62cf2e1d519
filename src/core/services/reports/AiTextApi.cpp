/*
 * Posts a text with its context label to the server's text-improving endpoint and returns the
 * answer's "text" member. It uses a given client or a newly made one.
 */
#include "services/reports/AiTextApi.h"

#include "json/Json.h"
#include "services/net/ApiClient.h"

namespace vek {

AiTextApi::AiTextApi()
    : AiTextApi(std::make_shared<ApiClient>())
{
}

AiTextApi::AiTextApi(std::shared_ptr<ApiClient> api)
    : m_api(std::move(api))
{
}

QCoro::Task<QString> AiTextApi::improveText(QString contextLabel, QString text) const
{
    // run is static and takes the client by value, so the running request keeps the client alive
    // even if this object is gone.
    return run(m_api, std::move(contextLabel), std::move(text));
}

QCoro::Task<QString> AiTextApi::run(std::shared_ptr<ApiClient> api, QString contextLabel, QString text)
{
    Json body = Json::object();
    body["text"] = json::toStd(text);
    body["context"] = json::toStd(contextLabel);
    const Json answer = co_await api->postQuery(QStringLiteral("/ai/improve-text"), std::move(body), kImproveTimeout);
    co_return json::readAnyAsText(answer, "text");
}

} // namespace vek
