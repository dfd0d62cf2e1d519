#pragma once

#include <QString>

namespace vek {

struct ApiConfig
{
    // Surrounding whitespace removed, then every trailing "/". A blank address gives "".
    static QString sanitizeUrl(const QString &address);
    // The address the REST client uses while the session holds none: the environment variable
    // VEK_DEFAULT_BASE_URL when it is set and not blank (scripts/run points it at the stand-in
    // server it starts), else the build setting of the same name.
    static QString defaultBaseUrl();
    // The server address a first start offers when none is remembered: the environment variable
    // VEK_DEFAULT_BASE_URL, cleaned; "" when it is not set (the address field then starts empty).
    static QString launchBaseUrl();
};

} // namespace vek
