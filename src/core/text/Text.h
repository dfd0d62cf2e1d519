#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace vek::text {

// Whitespace as the server's clients understand it: every Unicode space, line and paragraph
// separator, the ASCII controls \t \n \v \f \r, U+0085 and the byte-order mark U+FEFF.
bool isBlankChar(QChar c);
QString trim(const QString &value);
bool isBlank(const QString &value);
// Trimmed, with every run of white space inside replaced by one blank.
QString collapseSpaces(const QString &value);

// Base64url, always with "=" fill.
QString base64UrlEncode(const QByteArray &bytes);
// Accepts text with or without fill; nullopt for anything that is not base64url.
std::optional<QByteArray> base64UrlDecode(const QString &text);

// Query value encodings: form encoding writes a blank as "+", component encoding as "%20".
QString formEncode(const QString &value);
QString componentEncode(const QString &value);
// name=value pairs joined by "&", both sides form-encoded.
QByteArray formBody(const QList<QPair<QString, QString>> &fields);

// Drops a leading "Exception: " (how screens show errors that are not server texts).
QString withoutExceptionPrefix(const QString &message);

} // namespace vek::text
