/*
 * Turns typed link text into a URL, lets through only web and mail links, and hands them to the
 * installed platform services, reporting which stage stopped the link.
 */
#include "platform/Links.h"

#include "platform/PlatformServices.h"
#include "text/Text.h"

namespace vek {

std::optional<QUrl> normalizeLink(const QString &text)
{
    QString link = text::trim(text);
    if (link.isEmpty())
        return std::nullopt;
    if (!link.contains(QLatin1String("://")) && !link.startsWith(QLatin1String("mailto:"))
        && !link.startsWith(QLatin1String("tel:")) && link.startsWith(QLatin1String("www.")))
        link.prepend(QLatin1String("https://"));
    // Strict parsing rejects text that tolerant parsing would quietly correct.
    const QUrl url(link, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

bool mayOpenLink(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    // A mailto link needs an address in its path; "mailto:" alone is refused.
    if (scheme == QLatin1String("mailto"))
        return !url.path().isEmpty();
    // Other schemes, tel: among them, parse but are refused here.
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

LinkOpening openLink(const QString &text)
{
    const std::optional<QUrl> url = normalizeLink(text);
    if (!url)
        return LinkOpening::NoLink;
    if (!mayOpenLink(*url))
        return LinkOpening::Refused;
    return PlatformServices::instance().openUrl(*url) ? LinkOpening::Opened : LinkOpening::NotOpened;
}

} // namespace vek
