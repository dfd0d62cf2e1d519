/*
 * Turns any failure into the text a page shows. An ApiException gives its own message, and answers
 * that did not read get one fixed text. Anything else gives its what() without the prefix, or the
 * generic text when that leaves nothing.
 */
#include "services/net/ApiException.h"

#include "json/Json.h"
#include "services/net/ApiClient.h"
#include "text/Text.h"

namespace vek {

QString genericFailureText()
{
    return QStringLiteral("Noe gikk galt. Prøv igjen.");
}

QString errorText(const std::exception &error)
{
    if (const auto *api = dynamic_cast<const ApiException *>(&error))
        return api->message();
    if (dynamic_cast<const JsonTypeError *>(&error) || dynamic_cast<const FormatError *>(&error)
        || dynamic_cast<const nlohmann::json::exception *>(&error))
        return ApiClient::unexpectedAnswerText();
    const QString text = text::withoutExceptionPrefix(QString::fromUtf8(error.what()));
    return text::isBlank(text) ? genericFailureText() : text;
}

QString errorText(const std::exception_ptr &error)
{
    try {
        // A null pointer, or a thrown value that is no std::exception, ends at the generic text.
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return errorText(e);
    } catch (...) {
    }
    return genericFailureText();
}

} // namespace vek
