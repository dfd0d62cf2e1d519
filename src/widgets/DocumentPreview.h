#pragma once

// What the in-app document views share: the argument the documents page gives them, their zoom
// bounds, and handing a link found in a document to another program.

#include <QByteArray>
#include <QMetaType>
#include <QString>

namespace vek {

// The argument of the PDF and picture views: the document's file name and its whole file.
struct DocumentPreviewArgs
{
    QString title;
    QByteArray bytes;
};

} // namespace vek

Q_DECLARE_METATYPE(vek::DocumentPreviewArgs)

namespace vek::documents {

inline constexpr double pdfZoomMin = 1.0;
inline constexpr double pdfZoomMax = 3.0;
inline constexpr double pdfZoomStep = 0.1;
inline constexpr double imageScaleMin = 0.6;
inline constexpr double imageScaleMax = 4.0;

// Clamps into the bounds; the ends come out exact. A NaN gives the lower bound.
double clampPdfZoom(double zoom);
double clampImageScale(double scale);

// Normalises the link and hands it to the platform when it is a web or mail link. Answers the
// message to show: empty when it was opened.
QString launchDocumentLink(const QString &text);

} // namespace vek::documents
