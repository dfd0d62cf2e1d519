/*
 * Decides whether an LFS field holds a real value and picks the one value two such fields settle
 * on, preferring the organisation plan's.
 */
#include "org/SharedLfsValue.h"

#include "text/Text.h"

namespace vek::org {

bool isBlankOrLfsPlaceholder(const QString &value)
{
    const QString upper = text::collapseSpaces(value).toUpper();
    return upper.isEmpty() || upper == QLatin1String("LFS") || upper == QLatin1String("LFS -");
}

std::optional<QString> reconciledLfsValue(const QString &organizationValue, const QString &notificationValue)
{
    // Returned as typed, not with its spaces collapsed.
    if (!isBlankOrLfsPlaceholder(organizationValue))
        return organizationValue;
    if (!text::isBlank(notificationValue))
        return notificationValue;
    return std::nullopt;
}

} // namespace vek::org
