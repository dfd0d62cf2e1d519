#pragma once

// Helpers shared by the checklist page tests.

#include "PageHarness.h"
#include "json/Json.h"
#include "services/auth/AuthSession.h"

#include <QQuickItem>
#include <QVariant>

namespace vek::test {

// The page argument of a checklist opened on that entry of the job state.
template<typename Args>
QVariant argsOf(const QString &baseName, const QString &displayName, const QByteArray &entry)
{
    Args args;
    args.baseName = baseName;
    args.displayName = displayName;
    args.entry = json::parse(entry);
    return QVariant::fromValue(args);
}

// Signs a user of that full name in for the issuer default, and out again at the end.
struct SignedInAs
{
    explicit SignedInAs(const QString &fullName)
    {
        UserProfile user;
        user.id = 9;
        user.fullName = fullName;
        AuthSession::setCurrentUser(user);
    }
    ~SignedInAs() { AuthSession::setCurrentUser(std::nullopt); }
    SignedInAs(const SignedInAs &) = delete;
    SignedInAs &operator=(const SignedInAs &) = delete;
};

// The selected checklist of that display name in a job state (null when there is none).
inline Json entryNamed(const Json &state, const char *displayName)
{
    for (const Json &entry : state["selected_checklists"]) {
        if (entry.value("display_name", Json()) == displayName)
            return entry;
    }
    return Json();
}

// The text of that field on the current page, "<missing>" when there is no such item.
inline QString fieldText(PageHarness &harness, const QString &objectName)
{
    QQuickItem *item = harness.find(objectName);
    return item ? item->property("text").toString() : QStringLiteral("<missing>");
}

} // namespace vek::test
