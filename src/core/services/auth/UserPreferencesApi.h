#pragma once

#include "services/net/ApiClient.h"

#include <QCoroTask>

#include <memory>

namespace vek {

// The preferences that follow the user on the server ("/users/me/preferences").
class UserPreferencesApi
{
public:
    explicit UserPreferencesApi(std::shared_ptr<ApiClient> api = std::make_shared<ApiClient>());

    QCoro::Task<bool> fetchDocumentsShowVekBoard() const;
    QCoro::Task<> updateDocumentsShowVekBoard(bool value) const;
    // The saved generator state when it is an object, else an empty object.
    QCoro::Task<Json> fetchVekGeneratorState() const;
    QCoro::Task<> updateVekGeneratorState(Json state) const;

private:
    std::shared_ptr<ApiClient> m_api;
};

} // namespace vek
