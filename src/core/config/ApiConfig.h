#pragma once

#include <QString>

namespace vek {

struct ApiConfig
{
    // Surrounding whitespace removed, then every trailing "/". A blank address gives "".
    static QString sanitizeUrl(const QString &address);
    // The built-in address the REST client uses while the session holds none (a build setting).
    static QString defaultBaseUrl();
    // A sign-in goes only to an address that starts with "http://" or "https://" (compared
    // exactly: "HTTP://" is refused); badSchemeText is what the sign-in forms show otherwise.
    static bool hasSignInScheme(const QString &address);
    static QString badSchemeText();
};

} // namespace vek
