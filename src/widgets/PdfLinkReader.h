#pragma once

// The links of one PDF page.

#include <QList>
#include <QRectF>
#include <QString>

class QPdfDocument;

namespace vek::documents {

struct PdfLinkReader
{
    struct Link
    {
        QRectF rect;   // in points, from the page's top left corner
        QString url;   // empty for a jump inside the document
        int page = -1; // the target of a jump inside the document
    };
    // Reads the page's link annotations (and the web addresses written out in its text).
    static QList<Link> read(QPdfDocument *document, int page);
};

} // namespace vek::documents
