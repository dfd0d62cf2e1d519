#include "services/admin/InstructionsApi.h"

#include "text/Text.h"

namespace vek {

namespace {

template<typename T>
QCoro::Task<QList<T>> readStrictList(QCoro::Task<Json> request)
{
    const Json list = co_await std::move(request);
    QList<T> items;
    for (const Json &entry : list) {
        if (!entry.is_object())
            throw JsonTypeError("type error: a list entry is not an object");
    }
    for (const Json &entry : list)
        items.append(T::fromJson(entry));
    co_return items;
}

template<typename T>
QCoro::Task<T> readOne(QCoro::Task<std::optional<Json>> request, Json sent, std::int64_t id)
{
    const std::optional<Json> answer = co_await std::move(request);
    co_return ApiClient::recordOr<T>(answer, std::move(sent), id);
}

QCoro::Task<bool> readEnabled(QCoro::Task<Json> request)
{
    const Json answer = co_await std::move(request);
    co_return json::readBool(answer, "enabled", false);
}

Json linkBody(const QString &buCode, const QString &productGroup, const QString &title, const QString &url,
              std::int64_t sortOrder, bool isActive)
{
    return Json{
        {"bu_code", json::toStd(buCode)},
        {"product_group", json::toStd(productGroup)},
        {"title", json::toStd(title)},
        {"url_b64", json::toStd(InstructionsApi::encodeUrl(url))},
        {"sort_order", sortOrder},
        {"is_active", isActive},
    };
}

Json ruleBody(const QString &buCode, const QString &productGroup, std::int64_t sortOrder, bool isActive)
{
    return Json{
        {"bu_code", json::toStd(buCode)},
        {"product_group", json::toStd(productGroup)},
        {"sort_order", sortOrder},
        {"is_active", isActive},
    };
}

QString withId(const char *base, std::int64_t id)
{
    return QStringLiteral("%1/%2").arg(QLatin1String(base)).arg(id);
}

QCoro::Task<> saveAccepted(const ApiClient &api, const char *base, std::optional<std::int64_t> id, Json body)
{
    if (id)
        co_await api.putJsonAccepted(withId(base, *id), std::move(body));
    else
        co_await api.postJsonAccepted(QString::fromLatin1(base), std::move(body));
}

} // namespace

QString buCodeQuery(const std::optional<QString> &buCode)
{
    if (!buCode || text::isBlank(*buCode))
        return QString();
    return QStringLiteral("?bu_code=") + text::componentEncode(*buCode);
}

InstructionsApi::InstructionsApi(std::shared_ptr<ApiClient> api)
    : m_api(std::move(api))
{
}

QString InstructionsApi::encodeUrl(const QString &url)
{
    return text::base64UrlEncode(text::trim(url).toUtf8());
}

QCoro::Task<bool> InstructionsApi::fetchCurrentUserHasAccess() const
{
    return readEnabled(m_api->getObject(QStringLiteral("/instructions/access")));
}

QCoro::Task<QList<InstructionLink>> InstructionsApi::fetchCurrentUserInstructions() const
{
    return readStrictList<InstructionLink>(m_api->getList(QStringLiteral("/instructions")));
}

QCoro::Task<QList<InstructionLink>> InstructionsApi::fetchInstructionLinks(std::optional<QString> buCode) const
{
    return readStrictList<InstructionLink>(m_api->getList(QStringLiteral("/admin/instructions") + buCodeQuery(buCode)));
}

QCoro::Task<InstructionLink> InstructionsApi::createInstructionLink(QString buCode, QString productGroup, QString title,
                                                                    QString url, std::int64_t sortOrder,
                                                                    bool isActive) const
{
    const Json body = linkBody(buCode, productGroup, title, url, sortOrder, isActive);
    return readOne<InstructionLink>(m_api->postJsonAccepted(QStringLiteral("/admin/instructions"), body), body, 0);
}

QCoro::Task<InstructionLink> InstructionsApi::updateInstructionLink(std::int64_t linkId, QString buCode,
                                                                    QString productGroup, QString title, QString url,
                                                                    std::int64_t sortOrder, bool isActive) const
{
    const Json body = linkBody(buCode, productGroup, title, url, sortOrder, isActive);
    return readOne<InstructionLink>(m_api->putJsonAccepted(withId("/admin/instructions", linkId), body), body, linkId);
}

QCoro::Task<> InstructionsApi::deleteInstructionLink(std::int64_t linkId) const
{
    return m_api->del(withId("/admin/instructions", linkId));
}

QCoro::Task<QList<InstructionModuleAccessRule>> InstructionsApi::fetchModuleAccessRules(std::optional<QString> buCode) const
{
    return readStrictList<InstructionModuleAccessRule>(
        m_api->getList(QStringLiteral("/admin/instruction-module-access") + buCodeQuery(buCode)));
}

QCoro::Task<InstructionModuleAccessRule> InstructionsApi::createModuleAccessRule(QString buCode, QString productGroup,
                                                                                 std::int64_t sortOrder,
                                                                                 bool isActive) const
{
    const Json body = ruleBody(buCode, productGroup, sortOrder, isActive);
    return readOne<InstructionModuleAccessRule>(m_api->postJsonAccepted(QStringLiteral("/admin/instruction-module-access"), body), body, 0);
}

QCoro::Task<InstructionModuleAccessRule> InstructionsApi::updateModuleAccessRule(std::int64_t ruleId, QString buCode,
                                                                                 QString productGroup,
                                                                                 std::int64_t sortOrder,
                                                                                 bool isActive) const
{
    const Json body = ruleBody(buCode, productGroup, sortOrder, isActive);
    return readOne<InstructionModuleAccessRule>(m_api->putJsonAccepted(withId("/admin/instruction-module-access", ruleId), body), body, ruleId);
}

QCoro::Task<> InstructionsApi::deleteModuleAccessRule(std::int64_t ruleId) const
{
    return m_api->del(withId("/admin/instruction-module-access", ruleId));
}

QCoro::Task<> InstructionsApi::saveInstructionLinkAccepted(std::optional<std::int64_t> linkId, QString buCode,
                                                           QString productGroup, QString title, QString url,
                                                           std::int64_t sortOrder, bool isActive) const
{
    return saveAccepted(*m_api, "/admin/instructions", linkId,
                        linkBody(buCode, productGroup, title, url, sortOrder, isActive));
}

QCoro::Task<> InstructionsApi::saveModuleAccessRuleAccepted(std::optional<std::int64_t> ruleId, QString buCode,
                                                            QString productGroup, std::int64_t sortOrder,
                                                            bool isActive) const
{
    return saveAccepted(*m_api, "/admin/instruction-module-access", ruleId,
                        ruleBody(buCode, productGroup, sortOrder, isActive));
}

} // namespace vek
