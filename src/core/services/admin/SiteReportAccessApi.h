#pragma once

#include "models/AccessRule.h"
#include "services/auth/AuthSession.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>
#include <stdexcept>

namespace vek {

// A failure of the site-report access client: a fixed text, deliberately not an ApiException.
class SiteReportAccessError : public std::runtime_error
{
public:
    explicit SiteReportAccessError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// Whether the signed-in user may use the site report, and the rules that decide it. Makes its own
// one-off requests (no REST client, but through net/HttpExchange.h like every request): its own
// headers, address rule, exact success status for reads (any 2xx for writes) and fixed
// error texts. Its requests go under its session, as an ApiClient's do.
class SiteReportAccessApi
{
public:
    static QString notSignedInText() { return QStringLiteral("Ikke logget inn"); }
    // The session's server address (empty when unset; no built-in fallback) without one trailing
    // "/", followed by the path.
    static QString uri(const QString &path);

    QCoro::Task<bool> fetchCurrentUserHasAccess() const;
    QCoro::Task<QList<SiteReportAccessRule>> fetchRules() const;
    QCoro::Task<SiteReportAccessRule> createRule(QString buCode, QString productGroup, std::int64_t sortOrder,
                                                 bool isActive) const;
    QCoro::Task<SiteReportAccessRule> updateRule(std::int64_t ruleId, QString buCode, QString productGroup,
                                                 std::int64_t sortOrder, bool isActive) const;
    QCoro::Task<> deleteRule(std::int64_t ruleId) const;
    // Creates (no id) or updates a rule; the answer's body is not read.
    QCoro::Task<> saveRuleAccepted(std::optional<std::int64_t> ruleId, QString buCode, QString productGroup,
                                   std::int64_t sortOrder, bool isActive) const;

private:
    SessionBinding m_session;
};

} // namespace vek
