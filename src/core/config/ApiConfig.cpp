/*
 * Cleans server addresses and chooses the base address: a cleaned environment value when set, else
 * the build's macro; it also checks the scheme a sign-in requires.
 */
#include "config/ApiConfig.h"

#include "text/Text.h"

#ifndef VEK_DEFAULT_BASE_URL
#define VEK_DEFAULT_BASE_URL "https://vek.rezed.example"
#endif

namespace vek {

QString ApiConfig::sanitizeUrl(const QString &address)
{
    QString result = text::trim(address);
    while (result.endsWith(u'/'))
        result.chop(1);
    return result;
}

QString ApiConfig::defaultBaseUrl()
{
    const QString launch = launchBaseUrl();
    // An unset or blank variable cleans to "", so the build setting is used.
    return launch.isEmpty() ? QStringLiteral(VEK_DEFAULT_BASE_URL) : launch;
}

QString ApiConfig::launchBaseUrl()
{
    return sanitizeUrl(qEnvironmentVariable("VEK_DEFAULT_BASE_URL"));
}

bool ApiConfig::hasSignInScheme(const QString &address)
{
    return address.startsWith(QLatin1String("http://")) || address.startsWith(QLatin1String("https://"));
}

QString ApiConfig::badSchemeText()
{
    return QStringLiteral("Serveradresse må starte med http:// eller https://");
}

} // namespace vek
