/*
 * Wraps a shared ApiClient for the useful-links endpoints. Reads go through getList, and each
 * entry must be an object before any is converted. Create and update send a body from linkBody and
 * pass the answer, the sent body and an id to ApiClient::recordOr to produce the returned link.
 * The accepted save and delete return the client's task without reading the answer.
 */
#include "services/admin/UsefulLinkApi.h"

#include "services/admin/InstructionsApi.h"

namespace vek {

namespace {

// Every entry is checked before any is converted, so one non-object entry throws JsonTypeError for
// the whole list.
QCoro::Task<QList<UsefulLink>> readStrictLinks(QCoro::Task<Json> request)
{
    const Json list = co_await std::move(request);
    for (const Json &entry : list) {
        if (!entry.is_object())
            throw JsonTypeError("type error: a list entry is not an object");
    }
    QList<UsefulLink> links;
    for (const Json &entry : list)
        links.append(UsefulLink::fromJson(entry));
    co_return links;
}

// The id is 0 for a create and the link's id for an update; recordOr picks between the answer and
// the sent body.
QCoro::Task<UsefulLink> readLink(QCoro::Task<std::optional<Json>> request, Json sent, std::int64_t id)
{
    const std::optional<Json> answer = co_await std::move(request);
    co_return ApiClient::recordOr<UsefulLink>(answer, std::move(sent), id);
}

Json linkBody(const QString &buCode, const QString &productGroup, const QString &audience, const QString &title,
              const QString &url, std::int64_t sortOrder, bool isActive)
{
    return Json{
        {"bu_code", json::toStd(buCode)},
        {"product_group", json::toStd(productGroup)},
        {"audience", json::toStd(audience)},
        {"title", json::toStd(title)},
        {"url", json::toStd(url)},
        {"sort_order", sortOrder},
        {"is_active", isActive},
    };
}

QString linkPath(std::int64_t id)
{
    return QStringLiteral("/admin/useful-links/%1").arg(id);
}

// api is held by reference across the await, so the ApiClient must outlive the returned task.
QCoro::Task<> saveAccepted(const ApiClient &api, std::optional<std::int64_t> id, Json body)
{
    if (id)
        co_await api.putJsonAccepted(linkPath(*id), std::move(body));
    else
        co_await api.postJsonAccepted(QStringLiteral("/admin/useful-links"), std::move(body));
}

} // namespace

UsefulLinkApi::UsefulLinkApi(std::shared_ptr<ApiClient> api)
    : m_api(std::move(api))
{
}

QCoro::Task<QList<UsefulLink>> UsefulLinkApi::fetchCurrentUserUsefulLinks() const
{
    return readStrictLinks(m_api->getList(QStringLiteral("/useful-links")));
}

QCoro::Task<QList<UsefulLink>> UsefulLinkApi::fetchUsefulLinks(std::optional<QString> buCode) const
{
    // The query that buCodeQuery builds from buCode is appended to the admin path.
    return readStrictLinks(m_api->getList(QStringLiteral("/admin/useful-links") + buCodeQuery(buCode)));
}

QCoro::Task<UsefulLink> UsefulLinkApi::createUsefulLink(QString buCode, QString productGroup, QString audience,
                                                        QString title, QString url, std::int64_t sortOrder,
                                                        bool isActive) const
{
    const Json body = linkBody(buCode, productGroup, audience, title, url, sortOrder, isActive);
    // The body goes both to the request and to readLink, which may return it, with id 0, as the
    // created link.
    return readLink(m_api->postJsonAccepted(QStringLiteral("/admin/useful-links"), body), body, 0);
}

QCoro::Task<UsefulLink> UsefulLinkApi::updateUsefulLink(std::int64_t linkId, QString buCode, QString productGroup,
                                                        QString audience, QString title, QString url,
                                                        std::int64_t sortOrder, bool isActive) const
{
    const Json body = linkBody(buCode, productGroup, audience, title, url, sortOrder, isActive);
    return readLink(m_api->putJsonAccepted(linkPath(linkId), body), body, linkId);
}

QCoro::Task<> UsefulLinkApi::deleteUsefulLink(std::int64_t linkId) const
{
    return m_api->del(linkPath(linkId));
}

QCoro::Task<> UsefulLinkApi::saveUsefulLinkAccepted(std::optional<std::int64_t> linkId, QString buCode,
                                                    QString productGroup, QString audience, QString title,
                                                    QString url, std::int64_t sortOrder, bool isActive) const
{
    return saveAccepted(*m_api, linkId, linkBody(buCode, productGroup, audience, title, url, sortOrder, isActive));
}

} // namespace vek
