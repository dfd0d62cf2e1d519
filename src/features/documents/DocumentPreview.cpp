/*
 * Clamps the preview's zoom and scale into their limits and opens a document's link, answering an
 * error text to show or an empty one.
 */
#include "DocumentPreview.h"

#include "DocumentRules.h"
#include "platform/PlatformServices.h"

#include <algorithm>
#include <cmath>

namespace vek::documents {

namespace {

double clampInto(double value, double low, double high)
{
    // std::clamp would hand NaN back unchanged, so NaN takes the low bound instead.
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
    const std::optional<QUrl> url = normalizeDocumentLink(text);
    if (!url)
        return QStringLiteral("Kunne ikke åpne lenken.");
    // A link that may not be opened is dropped with no message, just like a success.
    if (!mayOpenDocumentLink(*url))
        return QString();
    if (!PlatformServices::instance().openUrl(*url))
        return QStringLiteral("Kunne ikke åpne ") + url->toString();
    return QString();
}

} // namespace vek::documents
