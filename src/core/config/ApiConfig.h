#pragma once

#include <QString>

namespace vek {

struct ApiConfig
{
    // Surrounding whitespace removed, then every trailing "/". A blank address gives "".
    static QString sanitizeUrl(const QString &address);
    // The built-in address the REST client uses while the session holds none (a build setting).
    static QString defaultBaseUrl();
};

} // namespace vek
