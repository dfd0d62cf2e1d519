#include "DocumentPreview.h"

#include "platform/Links.h"
#include "platform/PlatformServices.h"

#include <algorithm>
#include <cmath>

namespace vek::documents {

namespace {

double clampInto(double value, double low, double high)
{
    if (std::isnan(value))
        return low;
    return std::clamp(value, low, high);
}

} // namespace

double clampPdfZoom(double zoom)
{
    return clampInto(zoom, pdfZoomMin, pdfZoomMax);
}

double clampImageScale(double scale)
{
    return clampInto(scale, imageScaleMin, imageScaleMax);
}

QString launchDocumentLink(const QString &text)
{
    const std::optional<QUrl> url = normalizeLink(text);
    if (!url)
        return QStringLiteral("Kunne ikke åpne lenken.");
    // A link of another kind is not handed on, and the user is told so as for any link that did
    // not open: a tap that does nothing would look like a fault of the view.
    if (!mayOpenLink(*url) || !PlatformServices::instance().openUrl(*url))
        return QStringLiteral("Kunne ikke åpne ") + url->toString();
    return QString();
}

} // namespace vek::documents
