#pragma once

// The one rule for links that the program hands to another application (links in documents,
// useful links, instructions, links in messages).

#include <QString>
#include <QUrl>

#include <optional>

namespace vek {

// A link as written: trimmed; a bare "www." address gets "https://" in front (only when the text
// holds no "://" and does not start with "mailto:" or "tel:"; case-sensitive). Nothing for a blank
// text or one that does not parse as a URL.
std::optional<QUrl> normalizeLink(const QString &text);
// Only web and mail links are handed to another program: a link may carry any scheme (file:,
// javascript:, custom handlers), and opening those would run whatever they name.
bool mayOpenLink(const QUrl &url);

enum class LinkOpening {
    Opened,
    NoLink,    // blank, or no URL
    Refused,   // a URL of a kind that is never handed on
    NotOpened, // the platform did not take it
};
// The link through normalizeLink and mayOpenLink, then to PlatformServices::openUrl.
LinkOpening openLink(const QString &text);

} // namespace vek
