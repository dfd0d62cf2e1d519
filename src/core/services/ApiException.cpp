/*
 * Checks the exception's dynamic type; any type other than ApiException has its what() read as
 * UTF-8 before text::withoutExceptionPrefix strips it.
 */
#include "services/ApiException.h"

#include "text/Text.h"

namespace vek {

QString errorText(const std::exception &error)
{
    if (const auto *api = dynamic_cast<const ApiException *>(&error))
        return api->message();
    return text::withoutExceptionPrefix(QString::fromUtf8(error.what()));
}

} // namespace vek
