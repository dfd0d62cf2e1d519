#pragma once

// The one value that the organisation plan's "Ansvarlig for sikkerhet" and the notification
// plan's "LFS" share (the generator and the administrator's document defaults both keep the two
// fields equal).

#include <QString>

#include <optional>

namespace vek::org {

// Empty, "LFS" or "LFS -" (any case) once trimmed with every run of white space made one blank:
// the field holds no person yet.
bool isBlankOrLfsPlaceholder(const QString &value);

// The value both fields settle on when they differ: the organisation plan's unless it is blank or
// a placeholder, else the notification plan's (as typed) when it is not blank; nothing when
// neither holds a value.
std::optional<QString> reconciledLfsValue(const QString &organizationValue, const QString &notificationValue);

} // namespace vek::org
