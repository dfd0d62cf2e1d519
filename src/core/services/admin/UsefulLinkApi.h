/*
 * Declares the useful-links client, which keeps one ApiClient and turns each call into a single
 * request on it, for the signed-in user's list and for administration.
 */
#pragma once

#include "models/UsefulLink.h"
#include "services/net/ApiClient.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace vek {

// Useful links: the signed-in user's list and their administration.
class UsefulLinkApi
{
public:
    // With no argument, each UsefulLinkApi gets a fresh ApiClient of its own.
    explicit UsefulLinkApi(std::shared_ptr<ApiClient> api = std::make_shared<ApiClient>());

    QCoro::Task<QList<UsefulLink>> fetchCurrentUserUsefulLinks() const;
    // nullopt is passed to buCodeQuery as is; with a value, the list is asked for that code.
    QCoro::Task<QList<UsefulLink>> fetchUsefulLinks(std::optional<QString> buCode = std::nullopt) const;
    QCoro::Task<UsefulLink> createUsefulLink(QString buCode, QString productGroup, QString audience, QString title,
                                             QString url, std::int64_t sortOrder, bool isActive) const;
    QCoro::Task<UsefulLink> updateUsefulLink(std::int64_t linkId, QString buCode, QString productGroup,
                                             QString audience, QString title, QString url, std::int64_t sortOrder,
                                             bool isActive) const;
    QCoro::Task<> deleteUsefulLink(std::int64_t linkId) const;
    // Creates (no id) or updates a link; any 2xx answer counts, whatever its body.
    QCoro::Task<> saveUsefulLinkAccepted(std::optional<std::int64_t> linkId, QString buCode, QString productGroup,
                                         QString audience, QString title, QString url, std::int64_t sortOrder,
                                         bool isActive) const;

private:
    // Shared ownership keeps the client alive as long as this object and anything else holding it.
    std::shared_ptr<ApiClient> m_api;
};

} // namespace vek
