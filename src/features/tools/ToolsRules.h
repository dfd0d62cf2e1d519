#pragma once

// Pure rules of the tools page.

#include "models/UserProfile.h"

#include <QString>

#include <optional>

namespace vek::tools {

// The generator card: admin levels 1, 2 and 3 (a guest too, with such a level); nobody signed in
// and no level count as 0.
bool seesGenerator(const std::optional<UserProfile> &user);

// Opens a useful link or an instruction through the shared link rule; "" when the platform took
// it, else the message to show: "Ugyldig lenke." for no link or one that is never handed on,
// "Kunne ikke åpne <title in lower case>." when the platform did not open it.
QString openToolLink(const QString &url, const QString &title);

} // namespace vek::tools
