#include "org/SharedLfsValue.h"

#include "text/Text.h"

namespace vek::org {

namespace {
QString collapsed(const QString &value)
{
    const QString trimmed = text::trim(value);
    QString out;
    out.reserve(trimmed.size());
    bool inBlank = false;
    for (QChar c : trimmed) {
        if (text::isBlankChar(c)) {
            inBlank = true;
            continue;
        }
        if (inBlank)
            out.append(u' ');
        inBlank = false;
        out.append(c);
    }
    return out;
}
} // namespace

bool isBlankOrLfsPlaceholder(const QString &value)
{
    const QString upper = collapsed(value).toUpper();
    return upper.isEmpty() || upper == QLatin1String("LFS") || upper == QLatin1String("LFS -");
}

std::optional<QString> reconciledLfsValue(const QString &organizationValue, const QString &notificationValue)
{
    if (!isBlankOrLfsPlaceholder(organizationValue))
        return organizationValue;
    if (!text::isBlank(notificationValue))
        return notificationValue;
    return std::nullopt;
}

} // namespace vek::org
