#pragma once

#include <QString>

namespace vek {

struct ApiConfig
{
    // The address a start offers when no sign-in address is remembered: the environment variable
    // VEK_DEFAULT_BASE_URL, cleaned ("" when it is not set: the address field then starts empty).
    // Only scripts/run sets it, to the stand-in server it starts; defaultBaseUrl() prefers it to
    // the build setting.
    static QString launchBaseUrl();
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
