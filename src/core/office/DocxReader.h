#pragma once

// The Word (.docx) reader of the simple view. It works on the main document's XML as text: the
// paragraphs and tables of the body with their heading levels, list flags, hyperlinks, cell
// shading and pictures. Headers, footers, notes, comments and styles are not read.

#include "office/OfficePreview.h"

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QString>

#include <optional>

namespace vek::office {

// Never throws: a file it cannot read answers OfficePreviewData::readFailed("Word").
OfficePreviewData buildDocxPreview(const QByteArray &bytes);

struct DocxParagraphStyle
{
    int headingLevel = 0; // 0 to 3
    bool isNumbered = false;
};

using DocxRelations = QHash<QString, QString>;

DocxParagraphStyle detectDocxParagraphStyle(QStringView paragraphXml);
// The text of a paragraph, cell or hyperlink content; throws OfficeReadError on a numeric
// reference without a character.
QString extractDocxParagraphText(QStringView xml, const DocxRelations &relations);
QString normalizeDocxHyperlinkTarget(const QString &target);
std::optional<QColor> extractDocxCellBackgroundColor(QStringView cellXml);
std::optional<QString> extractXmlAttribute(QStringView xml, const QString &name);
QString normalizeDocxInternalPath(const QString &target);
// Section numbers from the table of contents put in front of headings that lack them.
QList<OfficePreviewBlock> applyDocxTocNumbering(const QList<OfficePreviewBlock> &blocks,
                                                const QStringList &texts);

} // namespace vek::office
