#pragma once

// Helpers shared by the checklist page tests.

#include "PageHarness.h"
#include "StandinServer.h"
#include "TestSupport.h"
#include "json/Json.h"
#include "services/auth/AuthSession.h"
#include "services/jobs/KeptSaves.h"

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

// Keeps account's unsent edit of the job's state (its "sja_description" "Mine", and what edit does
// to it besides), made on the state the server holds now; with newerWork someone else saves the job
// after it ("Karis nye tekst"), so that the edit meets newer work when it is sent again.
template<typename Edit>
void keepEditOfJob(StandinServer &server, const QString &account, std::int64_t jobId, bool newerWork, Edit edit)
{
    Json &state = server.data()["job_states"][std::to_string(jobId)];
    const Json base = state;
    Json kept = base;
    kept["sja_description"] = "Mine";
    edit(kept);
    await(KeptSaves::keepState(account, jobId, kept, base));
    if (newerWork)
        state["sja_description"] = "Karis nye tekst";
}

inline void keepEditOfJob(StandinServer &server, const QString &account, std::int64_t jobId, bool newerWork = true)
{
    keepEditOfJob(server, account, jobId, newerWork, [](Json &) {});
}

} // namespace vek::test
