#pragma once

#include "json/Json.h"

#include <QMetaType>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace vek {

// The answer of a report generation: the stored document and the outcome of the e-mail.
struct ReportGenerateResult
{
    std::int64_t documentId = 0;
    QString filename = QStringLiteral("Risikorapport.pdf");
    bool emailSent = false;
    QStringList emailTo;
    QString emailError;
    // The answer named the document's file; without a name, filename holds the PDF default, which a
    // Word export must not take over.
    bool filenameGiven = false;

    static ReportGenerateResult fromJson(const Json &json);
};

} // namespace vek

Q_DECLARE_METATYPE(vek::ReportGenerateResult)
