#pragma once

#include "services/net/ApiException.h"

namespace vek {

// The ApiException of an answer whose status is not 2xx, with that status: for the few rules that
// hang on the status whatever text the server gave (a read of a job's site report answered 404).
// Everything else catches it as the ApiException it is.
class ApiStatusException : public ApiException
{
public:
    ApiStatusException(QString message, int status) : ApiException(std::move(message)), m_status(status) {}
    int status() const noexcept { return m_status; }

private:
    int m_status = 0;
};

} // namespace vek
