/*
 * Decides who sees the generator card, and turns the outcome of opening a tools link into a
 * message, where an empty string means show nothing.
 */
#include "ToolsRules.h"

#include "platform/Links.h"

namespace vek::tools {

bool seesGenerator(const std::optional<UserProfile> &user)
{
    // A missing user or level counts as 0, so both 0 and 4 give false.
    const std::int64_t level = user ? user->admin.value_or(0) : 0;
    return level >= 1 && level <= 3;
}

QString openToolLink(const QString &url, const QString &title)
{
    switch (openLink(url)) {
    case LinkOpening::Opened:
        return QString();
    case LinkOpening::NoLink:
    case LinkOpening::Refused:
        return QStringLiteral("Ugyldig lenke.");
    case LinkOpening::NotOpened:
        break;
    }
    return QStringLiteral("Kunne ikke åpne ") + title.toLower() + QLatin1Char('.');
}

} // namespace vek::tools
