#pragma once

// The administrators' client of the server: user accounts, guest invitations and their on/off
// switch, the scopes of the AI feature, the VEK document defaults per LBU and LPG, and the usage
// statistics. Every request is made once, apart from the POST-then-PUT of the document defaults.

#include "models/AiFeatureScope.h"
#include "models/GuestJobInvite.h"
#include "models/AdminStatistics.h"
#include "models/UserProfile.h"
#include "services/net/ApiClient.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace vek {

class AdminApi
{
public:
    // The statistics may take the server a while.
    static constexpr ApiClient::milliseconds kStatisticsTimeout{180'000};

    explicit AdminApi(std::shared_ptr<ApiClient> api = std::make_shared<ApiClient>());

    QCoro::Task<QList<UserProfile>> fetchUsers() const;
    // The user the answer carries, else the user as sent (without its password; id 0 for a new one).
    QCoro::Task<UserProfile> createUser(QString fullName, QString email, QString password, QString division,
                                        QString productGroup, std::int64_t adminLevel) const;
    // "password" is sent only when one is given and not empty.
    QCoro::Task<UserProfile> updateUser(std::int64_t userId, QString fullName, QString email,
                                        std::optional<QString> password, QString division,
                                        QString productGroup, std::int64_t adminLevel) const;
    QCoro::Task<> deleteUser(std::int64_t userId) const;

    QCoro::Task<QList<GuestJobInvite>> fetchGuestInvites() const;
    // Writes whose answer names the record they changed: none when a 2xx answer carries no
    // record (the write took all the same).
    QCoro::Task<std::optional<GuestJobInvite>> deactivateGuestInvite(std::int64_t inviteId) const;
    QCoro::Task<> deleteGuestInvite(std::int64_t inviteId) const;
    QCoro::Task<std::optional<UserProfile>> grantGuestFullAccess(std::int64_t inviteId) const;
    QCoro::Task<bool> fetchGuestInviteSettings() const;
    QCoro::Task<bool> updateGuestInviteSettings(bool enabled) const;

    QCoro::Task<QList<AiFeatureScope>> fetchAiFeatureSettings() const;
    QCoro::Task<QList<AiFeatureScope>> updateAiFeatureSettings(QList<AiFeatureScope> scopes) const;

    // The "document_fields" object of the answer, or an empty object.
    QCoro::Task<Json> fetchVekDocumentDefaults(QString lbu, QString lpg) const;
    // POST, and PUT with the same body when the POST fails with a "not found" text.
    QCoro::Task<> updateVekDocumentDefaults(Json documentFields, QString lbu, QString lpg) const;

    // year: none, or blank after trimming, asks for all years.
    QCoro::Task<AbraStatisticsOverview> fetchAbraStatistics(std::optional<QString> year = std::nullopt) const;
    QCoro::Task<WorkPermitStatisticsOverview> fetchWorkPermitStatistics(std::optional<QString> year = std::nullopt) const;
    QCoro::Task<VekDocumentStatisticsOverview> fetchVekDocumentStatistics(std::optional<QString> year = std::nullopt) const;

    // Query value encoding of this client: UTF-8, letters, digits and -_.!~*'() kept, a blank as
    // "+", every other byte as %XX.
    static QString queryEncode(const QString &value);
    // "?year=<encoded>" for a year that is not blank after trimming (the untrimmed text is
    // encoded), else "".
    static QString yearQuery(const std::optional<QString> &year);

private:
    std::shared_ptr<ApiClient> m_api;
};

} // namespace vek
