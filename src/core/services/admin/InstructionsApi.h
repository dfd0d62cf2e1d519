#pragma once

#include "models/AccessRule.h"
#include "models/InstructionLink.h"
#include "services/net/ApiClient.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace vek {

// Links to instruction documents, the user's access to the instructions module, and their
// administration with the module's access rules.
class InstructionsApi
{
public:
    explicit InstructionsApi(std::shared_ptr<ApiClient> api = std::make_shared<ApiClient>());

    // The address as it travels: trimmed, UTF-8, base64url with "=" fill.
    static QString encodeUrl(const QString &url);

    QCoro::Task<bool> fetchCurrentUserHasAccess() const;
    QCoro::Task<QList<InstructionLink>> fetchCurrentUserInstructions() const;

    QCoro::Task<QList<InstructionLink>> fetchInstructionLinks(std::optional<QString> buCode = std::nullopt) const;
    QCoro::Task<InstructionLink> createInstructionLink(QString buCode, QString productGroup, QString title, QString url,
                                                       std::int64_t sortOrder, bool isActive) const;
    QCoro::Task<InstructionLink> updateInstructionLink(std::int64_t linkId, QString buCode, QString productGroup,
                                                       QString title, QString url, std::int64_t sortOrder,
                                                       bool isActive) const;
    QCoro::Task<> deleteInstructionLink(std::int64_t linkId) const;

    QCoro::Task<QList<InstructionModuleAccessRule>> fetchModuleAccessRules(std::optional<QString> buCode = std::nullopt) const;
    QCoro::Task<InstructionModuleAccessRule> createModuleAccessRule(QString buCode, QString productGroup,
                                                                    std::int64_t sortOrder, bool isActive) const;
    QCoro::Task<InstructionModuleAccessRule> updateModuleAccessRule(std::int64_t ruleId, QString buCode,
                                                                    QString productGroup, std::int64_t sortOrder,
                                                                    bool isActive) const;
    QCoro::Task<> deleteModuleAccessRule(std::int64_t ruleId) const;

    // Creates (no id) or updates a link or rule; any 2xx answer counts, whatever its body.
    QCoro::Task<> saveInstructionLinkAccepted(std::optional<std::int64_t> linkId, QString buCode, QString productGroup,
                                              QString title, QString url, std::int64_t sortOrder, bool isActive) const;
    QCoro::Task<> saveModuleAccessRuleAccepted(std::optional<std::int64_t> ruleId, QString buCode,
                                               QString productGroup, std::int64_t sortOrder, bool isActive) const;

private:
    std::shared_ptr<ApiClient> m_api;
};

// "?bu_code=" and the component-encoded code (a blank as "%20"), or nothing for no or a blank code.
QString buCodeQuery(const std::optional<QString> &buCode);

} // namespace vek
