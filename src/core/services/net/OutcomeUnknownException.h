#pragma once

#include "services/net/ApiException.h"

namespace vek {

// A write whose whole body may have reached the server, with no answer to tell whether the server
// kept it (the connection ended, or the answer never came, once the body had left this computer
// whole). It is never sent again by the program's own doing: a page that lists what is stored
// looks there before it tells the outcome (a new entry of what was sent since the write began
// means it landed). Everything else catches it as the ApiException it is, with the failure's text.
class OutcomeUnknownException : public ApiException
{
public:
    using ApiException::ApiException;
};

} // namespace vek
