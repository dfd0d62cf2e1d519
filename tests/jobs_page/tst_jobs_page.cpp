// The job list ("/jobs"): its rules as tables, its state against the stand-in server (loading,
// fallback to the offline packs, reloads and timers, leaving a job, the solo-work shortcut, the
// password change) and the page through the real route table (cards, messages, drawer, dialogs,
// sign-out and the offline projects page).

#include "JobListRules.h"
#include "JobsScreenState.h"
#include "Navigator.h"
#include "PageHarness.h"
#include "TestSupport.h"
#include "SoloWorkChecklistScreenState.h"

#include "config/Durations.h"
#include "models/ChecklistArgs.h"
#include "models/Job.h"
#include "models/JobStateModel.h"
#include "models/UserMessage.h"
#include "platform/CredentialStore.h"
#include "services/net/ApiClient.h"
#include "services/auth/AuthApi.h"
#include "services/auth/AuthSession.h"
#include "services/jobs/JobStateApi.h"
#include "services/jobs/KeptSaves.h"
#include "services/auth/LoginPreferences.h"
#include "services/admin/MessagesApi.h"
#include "services/jobs/OfflineJobStore.h"
#include "services/jobs/SoloWorkApi.h"
#include "services/saves/PendingSaves.h"
#include "services/saves/SaveQueue.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

using namespace vek;
using namespace vek::test;

namespace {

// The current year, read once when the program starts; packs and generated jobs are dated in it so
// that the list's year rule keeps them.
const int kYear = QDate::currentDate().year();

// Puts the current year before the rest of a date, so "-05-01" becomes a date in the current year.
QString thisYear(const char *rest)
{
    return QString::number(kYear) + QString::fromUtf8(rest);
}

// Makes the parent folders first; if the open fails, QVERIFY records the failure and leaves this
// helper without writing, while the caller goes on.
void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// A job's pack as the offline store leaves it.
void writePack(const Job &job, DateTime downloadedAt)
{
    // The manifest marks the pack as available with its download time; the list orders packs by
    // that time, newest first, as serverFailure and offlineProjects expect.
    OfflineJobStatus::Changes changes;
    changes.isAvailable = true;
    changes.downloadedAt = downloadedAt;
    // One folder per job id, at the path OfflineJobStore gives for it, holding the manifest and
    // the job itself.
    const QDir folder(OfflineJobStore::jobFolderPath(job.id));
    writeFile(folder.filePath(QStringLiteral("manifest.json")),
              json::compact(OfflineJobStatus::empty(job.id).copyWith(changes).toJson()));
    writeFile(folder.filePath(QStringLiteral("job.json")), json::compact(job.toJson()));
}

// A pack job scheduled in the current year, so the year rule keeps it unless a test changes the
// date.
Job packJob(std::int64_t id, const QString &title)
{
    Job job;
    job.id = id;
    job.title = title;
    job.scheduledDate = thisYear("-05-01");
    return job;
}

// The titles in the model's row order, which is the order in which the cards are shown.
QStringList titlesOf(JobCardModel *model)
{
    QStringList titles;
    for (int i = 0; i < model->count(); ++i)
        titles << model->rowAt(i)->job.title;
    return titles;
}

// Waits until the list area has finished its load.
bool waitLoaded(JobsScreenState &state)
{
    // True once the list leaves "loading" within 10 s, whatever state it ends in: list, error,
    // noMatch or another.
    return QTest::qWaitFor([&] { return state.listState() != QLatin1String("loading"); }, 10000);
}

// The demo job state of a job with two solo-work entries and one other checklist.
JobStateModel twoSoloEntries(const QString &secondName = QStringLiteral("Alenearbeid - 2"))
{
    // The middle entry has another base name but the same display name as the third. A lookup by
    // display name alone would hit it, yet the tests expect the third entry, found by base name
    // and display name together.
    JobStateModel::Changes changes;
    changes.selectedChecklists = Json::array({
        Json{{"base_name", "Alenearbeid"}, {"display_name", "Alenearbeid - 1"}, {"check_1", true}, {"note_1", "første"}},
        Json{{"base_name", "Stop Take 5"}, {"display_name", "Alenearbeid - 2"}, {"completed", true}},
        Json{{"base_name", "Alenearbeid"}, {"display_name", json::toStd(secondName)}, {"check_2", true},
             {"note_2", "andre"}, {"completed", true}, {"saved", false}},
    });
    return JobStateModel().copyWith(changes);
}

// A running session with a fixed id (501), contact user 2, a 120-minute check-in interval and a
// known last check-in, whose formatted text the payload and card tests compare.
SoloWorkSession sessionOn(std::int64_t jobId, const QString &displayName)
{
    SoloWorkSession session;
    session.id = 501;
    session.jobId = jobId;
    session.checklistDisplayName = displayName;
    session.contactUserId = 2;
    session.contactName = QStringLiteral("Kari Prosjekt");
    session.isActive = true;
    session.checkInIntervalMinutes = 120;
    session.lastCheckInAt = DateTime::local(2025, 3, 15, 10, 20, 30);
    return session;
}

// Only id and title are set, so every other field is empty and a card shows "-" for it.
Job demoJob(std::int64_t id)
{
    Job job;
    job.id = id;
    job.title = QStringLiteral("Jobb %1").arg(id);
    return job;
}

} // namespace

// init and cleanup give each test a fresh session, home and credential store, and put the time
// scale back.
class JobsPageTest : public QObject
{
    Q_OBJECT

private:
    // Made anew in init and dropped in cleanup, so each test starts with its own TempHome.
    std::unique_ptr<TempHome> m_home;
    // The in-memory credential store, set as the CredentialStore instance in init; tests fill its
    // entries and switch on failing or writeDelay to make writes fail or lag.
    std::shared_ptr<MemoryCredentialStore> m_store;

    // Null when no page is shown or when the shown page holds no JobsScreenState.
    static JobsScreenState *stateOf(PageHarness &harness)
    {
        QQuickItem *page = harness.currentPage();
        return page ? page->findChild<JobsScreenState *>() : nullptr;
    }
    // Opens "/jobs" as the only page and waits for its list.
    static void openJobs(PageHarness &harness)
    {
        // replaceNamed makes the jobs page the only page, which the depth checks of 1 rely on; a
        // failing QVERIFY here leaves only this helper, not the test.
        harness.navigator()->replaceNamed(QStringLiteral("/jobs"));
        QVERIFY(harness.waitForPage(QStringLiteral("JobsScreen")));
        // The state is looked up again on each try, because it exists only once the page has been
        // made.
        QTRY_VERIFY(stateOf(harness) && stateOf(harness)->listState() != QLatin1String("loading"));
        QTest::qWait(50); // the list lays out its cards
    }
    // Maps a title to its row in the model, then to the card item named jobCard_<row>; null when
    // the title is not listed or no item of that name is found.
    static QQuickItem *card(PageHarness &harness, const QString &title)
    {
        JobCardModel *model = stateOf(harness)->jobs();
        const int row = int(titlesOf(model).indexOf(title));
        return row < 0 ? nullptr : harness.find(QStringLiteral("jobCard_%1").arg(row));
    }
    // Pictures for review, taken when VEK_JOBS_SHOTS names a folder (run under xcb).
    static void shot(PageHarness &harness, const QString &name)
    {
        const QString folder = qEnvironmentVariable("VEK_JOBS_SHOTS");
        if (folder.isEmpty())
            return;
        // Gives animations time to end, so the picture shows the settled page.
        QTest::qWait(400);
        harness.window()->grabWindow().save(QDir(folder).filePath(name + QStringLiteral(".png")));
    }

private slots:
    void init()
    {
        // No token, user or password from an earlier test reaches this one.
        AuthSession::reset();
        m_home = std::make_unique<TempHome>();
        m_store = std::make_shared<MemoryCredentialStore>();
        CredentialStore::setInstance(m_store);
    }
    void cleanup()
    {
        // Some tests run at scale 1.0; this puts back the 0.01 scale the others assume, where 300
        // s become 3 s.
        durations::setScale(0.01);
        CredentialStore::setInstance(nullptr);
        m_home.reset();
        AuthSession::reset();
    }

    // ---- Rules ------------------------------------------------------------------------------------

    void yearRule_data()
    {
        QTest::addColumn<QString>("scheduled");
        QTest::addColumn<bool>("listed");
        QTest::newRow("date") << "2025-03-15" << true;
        QTest::newRow("date-time with Z") << "2025-03-15T08:00:00Z" << true;
        QTest::newRow("dotted, year first") << "2025.03.15" << true;
        // The year is read as written: an offset that would move the instant into the next year in
        // UTC does not change it, so this entry is listed.
        QTest::newRow("new year's eve far west: the year as written") << "2025-12-31T23:30:00-05:00" << true;
        // The reverse case: in UTC the instant falls in the given year, but the written year is
        // the next one, so the job is not listed.
        QTest::newRow("new year's night far east: the year as written") << "2026-01-01T00:30:00+09:00" << false;
        // The compact form without separators counts as well.
        QTest::newRow("compact date") << "20250315" << true;
        // A text the date parser cannot read is still listed when it begins with the year and a
        // dash; the year alone, further down, is not.
        QTest::newRow("unparsable, year and dash") << "2025-3-5" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("day first") << "15.03.2025" << false;
        QTest::newRow("last year") << "2024-03-15" << false;
        QTest::newRow("next year") << "2026-01-02" << false;
        QTest::newRow("year alone") << "2025" << false;
        // Nothing is trimmed: a blank before the year is enough to drop the job.
        QTest::newRow("leading blank") << " 2025-03-15" << false;
        // The year must end after four digits, so a fifth digit makes the first four not count.
        QTest::newRow("five-digit year") << "20250-03-15" << false;
    }
    void yearRule()
    {
        QFETCH(QString, scheduled);
        QFETCH(bool, listed);
        // The year is passed in, so the rows do not depend on the clock.
        QCOMPARE(joblist::isScheduledInYear(scheduled, 2025), listed);
    }

    void search_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("found");
        // A query of blanks only matches every job of the year, in input order, and still never
        // the job of another year.
        QTest::newRow("blank finds all of the year") << "   " << QStringList{"Anlegg A", "Ærlig Øvelse", "Uten kunde"};
        // "a kunde" occurs only across the end of the title and the start of the customer, so
        // title and customer are searched as one text, with the title first.
        QTest::newRow("spans title and customer") << "a kunde" << QStringList{"Anlegg A"};
        // The query is trimmed and compared without regard to case.
        QTest::newRow("capitals and blanks around") << "  ANLEGG " << QStringList{"Anlegg A"};
        // Case folding covers Æ and Ø too, not only ASCII letters.
        QTest::newRow("Norwegian capitals") << "ØVELSE" << QStringList{"Ærlig Øvelse"};
        // Substring match: "p-7" finds the project number "P-77".
        QTest::newRow("project number") << "p-7" << QStringList{"Ærlig Øvelse"};
        QTest::newRow("creator") << "kari" << QStringList{"Uten kunde"};
        QTest::newRow("scheduled date") << "2025-06" << QStringList{"Uten kunde"};
        // The old job's title contains "gammel", yet it is dropped because it is scheduled in
        // another year.
        QTest::newRow("jobs of other years are never searched") << "gammel" << QStringList{};
        QTest::newRow("no match") << "xyz" << QStringList{};
    }
    void search()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, found);
        Job a = demoJob(1);
        a.title = QStringLiteral("Anlegg A");
        a.customer = QStringLiteral("Kunde B");
        a.scheduledDate = QStringLiteral("2025-03-15");
        Job b = demoJob(2);
        b.title = QStringLiteral("Ærlig Øvelse");
        b.projectNumber = QStringLiteral("P-77");
        b.scheduledDate = QStringLiteral("2025-04-01T08:00:00Z");
        Job c = demoJob(3);
        c.title = QStringLiteral("Uten kunde");
        c.createdByName = QStringLiteral("Kari Berg");
        c.scheduledDate = QStringLiteral("2025-06-30");
        Job old = demoJob(4);
        old.title = QStringLiteral("Gammel jobb");
        old.scheduledDate = QStringLiteral("2024-06-30");
        QStringList titles;
        // The jobs come back in the order they were given; the old job, a year earlier, shows that
        // the year rule applies before the query.
        for (const Job &job : joblist::filterJobs({a, b, c, old}, query, 2025))
            titles << job.title;
        QCOMPARE(titles, found);
    }

    void avatarLabel_data()
    {
        QTest::addColumn<QString>("fullName");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("label");
        // Initials of the first and last word, upper-cased; the e-mail is not used when there is a
        // name.
        QTest::newRow("two words") << "Kari Nordmann" << "x@y.no" << "KN";
        // A single word gives its first two letters.
        QTest::newRow("one word") << "Kari" << "" << "KA";
        QTest::newRow("one letter") << "K" << "" << "K";
        // Runs of blanks and tabs separate words, and the middle word is skipped: the first and
        // last word give "KN".
        QTest::newRow("three words, extra blanks") << "  kari   berg\tnordmann  " << "" << "KN";
        // With no name, the label is the first two letters of the e-mail's local part; the e-mail
        // is trimmed first, as the next row shows.
        QTest::newRow("e-mail local part") << "" << "kari.nordmann@rezed.no" << "KA";
        QTest::newRow("e-mail with blank name") << "   " << " ola@rezed.no " << "OL";
        // A local part without letters falls back to the fixed label, the same one used when
        // nothing is given.
        QTest::newRow("e-mail of dot and underscore") << "" << "._@rezed.no" << "RV";
        QTest::newRow("nothing") << "" << "" << "RV";
        // A letter with a combining accent is taken as one character together with its accent, and
        // the second word's ø is upper-cased to Ø.
        QTest::newRow("letter with a combining accent") << QString::fromUtf8("E\u0301mile \u00f8stby") << ""
                                                        << QString::fromUtf8("E\u0301\u00d8");
        // A letter outside the basic plane, two UTF-16 units long, is kept whole and not split.
        QTest::newRow("a letter outside the basic plane") << QString::fromUtf8("\U0001D4D0da Berg") << ""
                                                          << QString::fromUtf8("\U0001D4D0B");
    }
    void avatarLabel()
    {
        QFETCH(QString, fullName);
        QFETCH(QString, email);
        QFETCH(QString, label);
        // avatarLabel takes the e-mail first and the name second, the opposite of the table's
        // column order.
        QCOMPARE(joblist::avatarLabel(email, fullName), label);
    }

    void drawerInitials_data()
    {
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<QString>("initials");
        // Unlike avatarLabel, this takes the first two letters of the whole text, not the initials
        // of two words.
        QTest::newRow("full name") << "Kari Nordmann" << "KA";
        QTest::newRow("e-mail") << "per.arbeider@rezed.no" << "PE";
        // Letters outside A to Z are dropped before the two are taken, so "Øystein" gives "YS".
        QTest::newRow("Norwegian letters dropped") << QString::fromUtf8("Øystein Ås") << "YS";
        // Without a usable letter the fixed fallback is returned.
        QTest::newRow("nothing usable") << "-" << "RV";
        QTest::newRow("empty") << "" << "RV";
    }
    void drawerInitials()
    {
        QFETCH(QString, displayName);
        QFETCH(QString, initials);
        QCOMPARE(joblist::drawerInitials(displayName), initials);
    }

    void bannerText_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        // A count of 1 takes the singular form; every other count takes the plural.
        QTest::newRow("one") << 1 << "Du har 1 ny ulest melding";
        QTest::newRow("two") << 2 << "Du har 2 nye uleste meldinger";
        QTest::newRow("many") << 12 << "Du har 12 nye uleste meldinger";
    }
    void bannerText()
    {
        QFETCH(int, count);
        QFETCH(QString, text);
        QCOMPARE(joblist::unreadBannerText(count), text);
    }

    void passwordChecks_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("newPassword");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QStringList>("errors");
        // One text per field (current, new, confirmation), with "" for a field that passes.
        QTest::newRow("all empty") << "" << "" << ""
                                   << QStringList{"Skriv inn nåværende passord.", "Skriv inn nytt passord.", "Bekreft nytt passord."};
        // Fields of blanks only count as empty.
        QTest::newRow("blanks only") << "  " << "   " << " "
                                     << QStringList{"Skriv inn nåværende passord.", "Skriv inn nytt passord.", "Bekreft nytt passord."};
        // The length rule counts the new password without its surrounding blanks: seven letters
        // fail even with four blanks around them.
        QTest::newRow("seven characters and blanks around") << "gammelt" << "  abcdefg  " << "  abcdefg  "
                                                            << QStringList{"", "Passordet må være minst 8 tegn.", ""};
        // Eight letters and a trailing blank pass, and the confirmation equals the new password
        // character for character.
        QTest::newRow("eight characters, trailing blank") << "gammelt" << "abcdefgh " << "abcdefgh "
                                                          << QStringList{"", "", ""};
        // The match is checked untrimmed, so a missing trailing blank makes the two differ even
        // though the length check trims.
        QTest::newRow("confirmation lacks the trailing blank") << "gammelt" << "abcdefgh " << "abcdefgh"
                                                               << QStringList{"", "", "Passordene er ikke like."};
    }
    void passwordChecks()
    {
        QFETCH(QString, current);
        QFETCH(QString, newPassword);
        QFETCH(QString, confirmation);
        QFETCH(QStringList, errors);
        QCOMPARE(joblist::passwordFieldErrors(current, newPassword, confirmation), errors);
    }

    void soloWorkPayload()
    {
        const SoloWorkSession session = sessionOn(2, QStringLiteral("Alenearbeid - 2"));
        const Json payload = joblist::soloWorkSessionPayload(session);
        // The payload's keys come in a fixed order; the last check-in is written as local time
        // with milliseconds and no zone.
        QCOMPARE(json::compact(payload),
                 QByteArray(R"({"base_name":"Alenearbeid","display_name":"Alenearbeid - 2","contact_user_id":2,)"
                            R"("contact_user_name":"Kari Prosjekt","session_id":501,"monitoring_active":true,)"
                            R"("check_in_interval_minutes":120,"last_check_in_at":"2025-03-15T10:20:30.000"})"));
        SoloWorkSession unknown = session;
        // Without a known check-in the key stays, holding an empty string.
        unknown.lastCheckInAt.reset();
        QCOMPARE(json::compact(joblist::soloWorkSessionPayload(unknown)["last_check_in_at"]), QByteArray("\"\""));

        // The second solo-work entry is the base; the session's values win; the entry's other keys
        // stay, in their order.
        const Json opened = joblist::soloWorkOpenPayload(twoSoloEntries().selectedChecklists(), payload,
                                                         session.checklistDisplayName);
        QCOMPARE(json::compact(opened),
                 QByteArray(R"({"base_name":"Alenearbeid","display_name":"Alenearbeid - 2","check_2":true,)"
                            R"("note_2":"andre","completed":true,"saved":false,"contact_user_id":2,)"
                            R"("contact_user_name":"Kari Prosjekt","session_id":501,"monitoring_active":true,)"
                            R"("check_in_interval_minutes":120,"last_check_in_at":"2025-03-15T10:20:30.000"})"));
        // No entry of that name: the session payload alone.
        QCOMPARE(json::compact(joblist::soloWorkOpenPayload(twoSoloEntries().selectedChecklists(), payload,
                                                          QStringLiteral("Alenearbeid - 9"))),
                 json::compact(payload));
    }

    // What the solo-work page returns goes into the entry it was opened from, found the same way.
    void soloWorkMerge_data()
    {
        QTest::addColumn<QString>("storedName");
        QTest::addColumn<QVariantMap>("returned");
        QTest::addColumn<QByteArray>("entry"); // the merged third entry, or "" when nothing matches
        // The returned keys replace the entry's values in place; with completed true, saved
        // becomes false.
        QTest::newRow("approved") << "Alenearbeid - 2" << QVariantMap{{"check_2", false}, {"completed", true}}
                                  << QByteArray(R"({"base_name":"Alenearbeid","display_name":"Alenearbeid - 2","check_2":false,"note_2":"andre","completed":true,"saved":false})");
        // completed false marks the entry as saved but not approved, so saved turns true.
        QTest::newRow("saved, not approved") << "Alenearbeid - 2" << QVariantMap{{"completed", false}}
                                             << QByteArray(R"({"base_name":"Alenearbeid","display_name":"Alenearbeid - 2","check_2":true,"note_2":"andre","completed":false,"saved":true})");
        // New keys are appended after the existing ones, and a missing completed is written as
        // false.
        QTest::newRow("completed missing counts as false") << "Alenearbeid - 2" << QVariantMap{{"note_1", "ny"}}
                                                           << QByteArray(R"({"base_name":"Alenearbeid","display_name":"Alenearbeid - 2","check_2":true,"note_2":"andre","completed":false,"saved":true,"note_1":"ny"})");
        // Display names are compared without trailing blanks, and the stored name keeps its blank
        // in the result.
        QTest::newRow("stored name with a trailing blank still matches") << "Alenearbeid - 2 " << QVariantMap{{"completed", true}}
                                                                         << QByteArray(R"({"base_name":"Alenearbeid","display_name":"Alenearbeid - 2 ","check_2":true,"note_2":"andre","completed":true,"saved":false})");
        // With no solo-work entry of that name, mergeSoloWorkResult gives no value at all.
        QTest::newRow("no entry of that name") << "Alenearbeid - 3" << QVariantMap{{"completed", true}} << QByteArray();
    }
    void soloWorkMerge()
    {
        QFETCH(QString, storedName);
        QFETCH(QVariantMap, returned);
        QFETCH(QByteArray, entry);
        // The stored state is built with the row's name for the third entry; the first two entries
        // are the same in every row.
        const Json before = twoSoloEntries(storedName).selectedChecklists();
        const std::optional<Json> merged =
            joblist::mergeSoloWorkResult(before, json::fromVariant(returned), QStringLiteral("Alenearbeid - 2"));
        // A value comes back exactly when the row expects a merged entry.
        QCOMPARE(merged.has_value(), !entry.isEmpty());
        if (!merged)
            return;
        QCOMPARE(json::compact((*merged)[2]), entry);
        // The other entries are kept as they were, in their places.
        QCOMPARE(json::compact((*merged)[0]), json::compact(before[0]));
        QCOMPARE(json::compact((*merged)[1]), json::compact(before[1]));
    }

    // The entries a session's answers go to: every entry of its exact name; an entry of a loose
    // name only when no other solo-work entry could own the session. A page that never saw the
    // stored entry changes only the monitoring keys.
    void soloWorkMergeTargets_data()
    {
        QTest::addColumn<QStringList>("names"); // display names of the solo-work entries, in order
        QTest::addColumn<QString>("sessionName");
        QTest::addColumn<bool>("monitoringOnly");
        QTest::addColumn<QList<int>>("merged");
        // The third name differs from the session's only by case and a trailing blank and still
        // counts as exact: the first and third entries get the answers, the middle one none.
        QTest::newRow("every entry of the exact name")
            << QStringList{"Alenearbeid - 1", "Alenearbeid - 2", "alenearbeid - 1 "} << "Alenearbeid - 1" << false
            << QList<int>{0, 2};
        // An entry with the bare base name takes a numbered session only when it is the only
        // solo-work entry.
        QTest::newRow("loose name, a lone entry") << QStringList{"Alenearbeid"} << "Alenearbeid - 1" << false
                                                  << QList<int>{0};
        // Entries with other numbers are not the session's, so no entry takes the answers and no
        // value comes back.
        QTest::newRow("loose name, two entries could own it")
            << QStringList{"Alenearbeid - 2", "Alenearbeid - 3"} << "Alenearbeid - 1" << false << QList<int>{};
        // With monitoringOnly the entry gets the monitoring keys but keeps its stored answers and
        // approval.
        QTest::newRow("monitoring keys only") << QStringList{"Alenearbeid - 1"} << "Alenearbeid - 1" << true
                                              << QList<int>{0};
    }
    void soloWorkMergeTargets()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, sessionName);
        QFETCH(bool, monitoringOnly);
        QFETCH(QList<int>, merged);
        // Every entry starts ticked, noted, approved and not saved, so each returned answer shows
        // whether it was taken over.
        Json before = Json::array();
        for (const QString &name : names)
            before.push_back(Json{{"base_name", "Alenearbeid"}, {"display_name", json::toStd(name)}, {"check_1", true},
                                  {"note_1", "lagret"}, {"completed", true}, {"saved", false}});
        // The answers undo the stored ones; session_id and monitoring_active are the monitoring
        // keys expected in every merged entry.
        const Json returned{{"check_1", false}, {"note_1", ""}, {"completed", false},
                            {"session_id", 77}, {"monitoring_active", false}};
        const std::optional<Json> after = joblist::mergeSoloWorkResult(before, returned, sessionName, monitoringOnly);
        QCOMPARE(after.has_value(), !merged.isEmpty());
        if (!after)
            return;
        for (int i = 0; i < names.size(); ++i) {
            const Json &entry = (*after)[std::size_t(i)];
            // Entries outside the expected list must be unchanged, key by key.
            if (!merged.contains(i)) {
                QCOMPARE(json::compact(entry), json::compact(before[std::size_t(i)]));
                continue;
            }
            QCOMPARE(entry["session_id"].get<int>(), 77);
            QCOMPARE(entry["monitoring_active"].get<bool>(), false);
            // The stored answers and approval stay when the page never saw them.
            QCOMPARE(entry["check_1"].get<bool>(), monitoringOnly);
            QCOMPARE(entry["completed"].get<bool>(), monitoringOnly);
            QCOMPARE(entry["saved"].get<bool>(), !monitoringOnly);
            QCOMPARE(entry["note_1"].get<std::string>(), monitoringOnly ? std::string("lagret") : std::string());
        }
    }

    // What a card shows of its job and session.
    void cardTexts()
    {
        JobCardModel model;
        Job bare = demoJob(1);
        Job full = demoJob(2);
        full.customer = QStringLiteral("Kunde AS");
        full.projectNumber = QStringLiteral("P-1");
        full.scheduledDate = QStringLiteral("15.03.2025");
        full.createdByName = QStringLiteral("Kari");
        full.isInvited = true;
        SoloWorkSession noCheckIn = sessionOn(1, QStringLiteral("Alenearbeid - 1"));
        noCheckIn.lastCheckInAt.reset();
        SoloWorkSession overdue = sessionOn(2, QStringLiteral("Alenearbeid - 1"));
        overdue.isOverdue = true;
        // Each row is a job, whether it is an offline pack, and its session; the final true lets
        // invited jobs be left.
        model.setRows({{bare, false, noCheckIn}, {full, true, overdue}}, true);
        const auto at = [&](int row, int role) { return model.index(row).data(role); };
        QCOMPARE(at(0, JobCardModel::CustomerRole).toString(), QStringLiteral("-"));
        QCOMPARE(at(0, JobCardModel::ProjectNumberRole).toString(), QStringLiteral("-"));
        QCOMPARE(at(0, JobCardModel::ScheduledDateRole).toString(), QStringLiteral("-"));
        QCOMPARE(at(0, JobCardModel::CreatorRole).toString(), QStringLiteral("-"));
        QCOMPARE(at(0, JobCardModel::HasSessionRole).toBool(), true);
        // A session without a check-in shows the banner but no check-in text.
        QCOMPARE(at(0, JobCardModel::CheckInTextRole).toString(), QString()); // banner without pill
        QCOMPARE(at(0, JobCardModel::CanLeaveRole).toBool(), false);
        // The date is shown as stored, not reformatted.
        QCOMPARE(at(1, JobCardModel::ScheduledDateRole).toString(), QStringLiteral("15.03.2025")); // as stored
        // The last check-in is shown as day, month, year, hours and minutes; the seconds are
        // dropped.
        QCOMPARE(at(1, JobCardModel::CheckInTextRole).toString(), QStringLiteral("Sist oppdatert 15.03.2025 10:20"));
        QCOMPARE(at(1, JobCardModel::OverdueRole).toBool(), true);
        // Only the invited job can be left.
        QCOMPARE(at(1, JobCardModel::CanLeaveRole).toBool(), true);
        QCOMPARE(at(1, JobCardModel::OfflineRole).toBool(), true);
        // A job without a creator shows the signed-in user's name, when there is one.
        model.setFallbackCreator(QStringLiteral("Ola Nordmann"));
        QCOMPARE(at(0, JobCardModel::CreatorRole).toString(), QStringLiteral("Ola Nordmann"));
        // A blank fallback counts as none, so the card shows "-".
        model.setFallbackCreator(QStringLiteral("  "));
        QCOMPARE(at(0, JobCardModel::CreatorRole).toString(), QStringLiteral("-"));
        // The offline projects page offers no leaving.
        model.setRows({{full, true, std::nullopt}}, false);
        QCOMPARE(at(0, JobCardModel::CanLeaveRole).toBool(), false);
    }

    // ---- State ------------------------------------------------------------------------------------

    // The demo worker: this year's jobs in the server's order, the invited job leavable, the active
    // session on its job, and the automatic reload running because of it.
    void loadAsWorker()
    {
        // At the program's own pace: the list's timers (3 s at the tests' usual scale while solo
        // work runs) read nothing while the filter is checked below (cleanup puts the scale back).
        durations::setScale(1.0);
        ServerFixture fx;
        // User 3, the worker, sees jobs that include an invited one and one with a running
        // session.
        fx.signIn(3);
        JobsScreenState state;
        QVERIFY(waitLoaded(state));
        QCOMPARE(state.listState(), QStringLiteral("list"));
        QCOMPARE(titlesOf(state.jobs()), (QStringList{"Kabelgrøft industriområde", "Ladepunkter kjøpesenter",
                                                      "Ventilasjon skole", "Varmepumpe boligfelt"}));
        QVERIFY(!state.data().usingOfflineFallback);
        // The only active session is on job 2, so it is the only key.
        QCOMPARE(state.data().activeSoloSessionsByJobId.keys(), QList<std::int64_t>{2});
        // Row 0 is the invited job.
        const QModelIndex invited = state.jobs()->index(0);
        QCOMPARE(invited.data(JobCardModel::CanLeaveRole).toBool(), true);
        const QModelIndex withSession = state.jobs()->index(2);
        QCOMPARE(withSession.data(JobCardModel::HasSessionRole).toBool(), true);
        QVERIFY(withSession.data(JobCardModel::CheckInTextRole).toString().startsWith("Sist oppdatert "));
        // Running sessions turn the automatic reload on at its fixed interval.
        QCOMPARE(state.autoRefreshInterval(), JobsScreenState::kAutoRefreshInterval);
        QVERIFY(state.autoRefreshActive());
        QCOMPARE(state.avatarLabel(), QStringLiteral("PA"));

        // Typing filters without a request.
        const qsizetype requests = fx.server.requests().size();
        // Blanks and capitals in the query do not matter.
        state.setSearchText(QStringLiteral("  KJØPESENTER "));
        QCOMPARE(titlesOf(state.jobs()), QStringList{"Ladepunkter kjøpesenter"});
        // A query without a hit puts the list area into noMatch, with its texts and a button.
        state.setSearchText(QStringLiteral("ingenting slikt"));
        QCOMPARE(state.listState(), QStringLiteral("noMatch"));
        QCOMPARE(state.messageTitle(), QStringLiteral("Ingen treff"));
        QCOMPARE(state.messageText(), QStringLiteral("Fant ingen oppdrag som passer søket."));
        QCOMPARE(state.messageButton(), QStringLiteral("Tøm søk"));
        // The noMatch button clears the search, which shows all four jobs again.
        state.messageAction();
        QCOMPARE(state.searchText(), QString());
        QCOMPARE(state.jobs()->count(), 4);
        // Gives any request the search might have started time to arrive before the count is
        // compared.
        QTest::qWait(100);
        QCOMPARE(fx.server.requests().size(), requests);
    }

    // A failing server: the offline packs only for an ApiException, and then without sessions.
    void serverFailure_data()
    {
        QTest::addColumn<bool>("withPacks");
        QTest::addColumn<bool>("apiError");
        QTest::addColumn<QString>("listState");
        QTest::addColumn<QString>("text");
        // Only a server error leads to the packs; without packs, the server's detail is shown.
        QTest::newRow("server error, packs") << true << true << "list" << "";
        QTest::newRow("server error, no packs") << false << true << "error" << "Tjenesten er nede.";
        // A 200 answer whose body cannot be read as jobs shows a general error, whether or not
        // there are packs.
        QTest::newRow("unreadable answer, packs") << true << false << "error" << "Kunne ikke hente oppdrag.";
    }
    void serverFailure()
    {
        QFETCH(bool, withPacks);
        QFETCH(bool, apiError);
        QFETCH(QString, listState);
        QFETCH(QString, text);
        ServerFixture fx;
        fx.signIn(1);
        if (withPacks) {
            // Two packs of this year with different download times, and one of the previous year,
            // which the year rule drops.
            writePack(packJob(40, QStringLiteral("Eldre pakke")), DateTime::local(2025, 1, 2));
            writePack(packJob(41, QStringLiteral("Nyere pakke")), DateTime::local(2025, 3, 2));
            Job old = packJob(42, QStringLiteral("Fjorårets pakke"));
            old.scheduledDate = QString::number(kYear - 1) + QStringLiteral("-05-01");
            writePack(old, DateTime::local(2025, 2, 2));
        }
        // Either an error status with a detail, or a success whose body the client cannot read.
        const StandinResponse answer = apiError ? StandinResponse::detail(QStringLiteral("Tjenesten er nede."), 500)
                                                : StandinResponse::raw("[\xff]", 200, "application/json; charset=utf-8");
        fx.server.script("GET", QStringLiteral("/jobs"), answer, -1);
        JobsScreenState state;
        QVERIFY(waitLoaded(state));
        QCOMPARE(state.listState(), listState);
        if (listState == QLatin1String("list")) {
            // The newest download comes first, and the previous year's pack is missing.
            QCOMPARE(titlesOf(state.jobs()), (QStringList{"Nyere pakke", "Eldre pakke"}));
            QVERIFY(state.data().usingOfflineFallback);
            QVERIFY(state.showsFallbackBanner());
            QCOMPARE(state.jobs()->index(0).data(JobCardModel::OfflineRole).toBool(), true);
            // In fallback no sessions are read, so no automatic reload runs.
            QVERIFY(fx.server.requestsTo("GET", QStringLiteral("/solo-work-sessions")).isEmpty());
            QVERIFY(!state.autoRefreshActive());
            // Nothing of this year matches: no banner over the empty card.
            state.setSearchText(QStringLiteral("finnes ikke"));
            QVERIFY(!state.showsFallbackBanner());
        } else {
            // Both error rows end in the same error card; only the text differs.
            QCOMPARE(state.messageTitle(), QStringLiteral("Noe gikk galt"));
            QCOMPARE(state.messageText(), text);
            QCOMPARE(state.messageButton(), QStringLiteral("Prøv igjen"));
        }
    }

    // Reloads run one at a time; the second of two quick refreshes only fetches the inbox.
    void quickRefreshes()
    {
        ServerFixture fx;
        fx.signIn(1);
        JobsScreenState state;
        QVERIFY(waitLoaded(state));
        // The first inbox fetch belongs to the first load and is awaited before the requests are
        // cleared, so later checks see only the refreshes' requests.
        QTRY_VERIFY(!fx.server.requestsTo("GET", QStringLiteral("/messages")).isEmpty());
        QTest::qWait(50);
        fx.server.clearRequests();
        // Every answer now takes 400 ms, so the first refresh is still waiting when the second is
        // made.
        fx.server.setGlobalDelay(400);
        bool firstDone = false;
        bool secondDone = false;
        // The coroutines take what they use as parameters: a lambda's captures end with the
        // statement that called it.
        const auto refresh = [](JobsScreenState *s, bool *done) -> QCoro::Task<> {
            co_await s->refreshJobs();
            *done = true;
        };
        // A refresh keeps the list on screen and marks it as reloading.
        refresh(&state, &firstDone);
        QVERIFY(state.isRefreshingJobs());
        QCOMPARE(state.listState(), QStringLiteral("list"));
        QVERIFY(state.reloadingList());
        refresh(&state, &secondDone);
        // The second refresh, made while the first runs, ends at once without a second read of the
        // jobs.
        QVERIFY(secondDone);
        // The second one's inbox fetch goes out while the first reload still waits for the server.
        QTRY_VERIFY(!fx.server.requestsTo("GET", QStringLiteral("/messages")).isEmpty());
        QVERIFY(!firstDone);
        // The first refresh finishes only after its delayed answer has arrived.
        QTRY_VERIFY(firstDone);
        QVERIFY(!state.isRefreshingJobs());
        // The two refreshes make a single read of the jobs.
        QCOMPARE(fx.server.requestsTo("GET", QStringLiteral("/jobs")).size(), 1);
        QCOMPARE(state.listState(), QStringLiteral("list"));
        QVERIFY(!state.reloadingList());
    }

    // The automatic reload follows the sessions of the last load; the inbox poll always runs.
    void timers()
    {
        ServerFixture fx;
        fx.signIn(3);
        // Scaled by 1/100: 300 s -> 3 s, 60 s -> 0.6 s.
        JobsScreenState state;
        QVERIFY(waitLoaded(state));
        QVERIFY(state.autoRefreshActive());
        // The first load plus at least one timed reload, within 15 s at the 3 s period.
        QTRY_VERIFY_WITH_TIMEOUT(fx.server.requestsTo("GET", QStringLiteral("/jobs")).size() >= 2, 15000);
        // At 0.6 s per poll, four inbox reads come well within the timeout.
        QTRY_VERIFY_WITH_TIMEOUT(fx.server.requestsTo("GET", QStringLiteral("/messages")).size() >= 4, 15000);

        // The session ends: the next reload finds none and the timer stops.
        fx.server.data()["solo_work"]["sessions"] = Json::array();
        QTRY_VERIFY_WITH_TIMEOUT(!state.autoRefreshActive(), 15000);
        QCOMPARE(state.autoRefreshInterval().count(), 0);
        const qsizetype loads = fx.server.requestsTo("GET", QStringLiteral("/jobs")).size();
        // Waits longer than one 3 s period, during which a running timer would have read the jobs
        // again.
        QTest::qWait(4000);
        QCOMPARE(fx.server.requestsTo("GET", QStringLiteral("/jobs")).size(), loads);
    }

    // A change of any solo-work session reloads the list.
    void sessionChangeReloads()
    {
        ServerFixture fx;
        fx.signIn(1);
        JobsScreenState state;
        QVERIFY(waitLoaded(state));
        // User 1 has no running session, so no timed reload can add a read during the test.
        QVERIFY(!state.autoRefreshActive());
        const qsizetype loads = fx.server.requestsTo("GET", QStringLiteral("/jobs")).size();
        // A session started on job 1 through SoloWorkApi, not through the page, still makes the
        // list read the jobs once more.
        await(SoloWorkApi().upsertSession(1, QStringLiteral("Alenearbeid - 1"), 3, true));
        QTRY_COMPARE(fx.server.requestsTo("GET", QStringLiteral("/jobs")).size(), loads + 1);
        // The reload finds the new session and starts the timer.
        QTRY_VERIFY(state.autoRefreshActive());
        QVERIFY(state.jobs()->index(titlesOf(state.jobs()).indexOf("Nytt trafo-anlegg"))
                    .data(JobCardModel::HasSessionRole).toBool());
    }

    void leaveSharedJob_data()
    {
        QTest::addColumn<std::int64_t>("jobId");
        QTest::addColumn<QString>("snack");
        QTest::addColumn<bool>("reloaded");
        // Leaving the invited job 7 succeeds, shows a snack naming the job and reloads.
        QTest::newRow("invited") << std::int64_t(7) << "Du har forlatt \"Kabelgrøft industriområde\"." << true;
        // The server refuses job 1; its message becomes the snack and the list is not reloaded.
        QTest::newRow("refused") << std::int64_t(1) << "Fant ikke jobben." << false;
    }
    void leaveSharedJob()
    {
        QFETCH(std::int64_t, jobId);
        QFETCH(QString, snack);
        QFETCH(bool, reloaded);
        ServerFixture fx;
        fx.signIn(3);
        JobsScreenState state;
        QVERIFY(waitLoaded(state));
        QSignalSpy snacks(&state, &JobsScreenState::snackBarShown);
        const qsizetype loads = fx.server.requestsTo("GET", QStringLiteral("/jobs")).size();
        Job job = demoJob(jobId);
        // The title in the snack comes from the job passed in, so both rows use the same title.
        job.title = QStringLiteral("Kabelgrøft industriområde");
        await(state.runLeaveSharedJob(job));
        QCOMPARE(fx.server.requestsTo("DELETE", QStringLiteral("/jobs/%1/share/me").arg(jobId)).size(), 1);
        QCOMPARE(snacks.size(), 1);
        QCOMPARE(snacks.at(0).at(0).toString(), snack);
        // One extra read happens only after a successful leave.
        QCOMPARE(fx.server.requestsTo("GET", QStringLiteral("/jobs")).size(), loads + (reloaded ? 1 : 0));
        // After a reload the job is gone; without one it stays.
        QCOMPARE(titlesOf(state.jobs()).contains("Kabelgrøft industriområde"), !reloaded);
    }

    // The question names a card; a reload while it is open must not make "Forlat" leave another job.
    void leaveRemembersJob()
    {
        ServerFixture fx;
        fx.signIn(3);
        JobsScreenState state;
        QVERIFY(waitLoaded(state));
        QCOMPARE(titlesOf(state.jobs()).value(0), QStringLiteral("Kabelgrøft industriområde"));
        // prepareLeave takes a row but remembers the job in it, here job 7, and returns the
        // question naming that job.
        QVERIFY(state.prepareLeave(0).startsWith("Vil du forlate \"Kabelgrøft industriområde\"?"));
        // Meanwhile another job becomes the newest and takes the first row.
        for (Json &job : fx.server.data()["jobs"]) {
            // A last change at the end of the year makes job 5 the newest, so the reload moves it
            // to row 0.
            if (job["id"] == 5)
                job["last_modified_at"] = json::toStd(QString::number(kYear) + QStringLiteral("-12-31T23:00:00.000"));
        }
        await(state.refreshJobsInternal());
        QCOMPARE(titlesOf(state.jobs()).value(0), QStringLiteral("Ladepunkter kjøpesenter"));
        // confirmLeave acts on the job that prepareLeave remembered, not on what row 0 holds now.
        state.confirmLeave();
        QTRY_COMPARE(fx.server.requestsTo("DELETE", QStringLiteral("/jobs/7/share/me")).size(), 1);
        QVERIFY(fx.server.requestsTo("DELETE", QStringLiteral("/jobs/5/share/me")).isEmpty());
    }

    // The answers of the solo-work page are stored into the entry it was opened from.
    void soloWorkStore_data()
    {
        QTest::addColumn<QString>("storedName");
        QTest::addColumn<QVariant>("result");
        QTest::addColumn<QString>("snack");
        QTest::addColumn<bool>("saved");
        // The answers are merged into the third entry and stored with one PUT.
        QTest::newRow("stored") << "Alenearbeid - 2" << QVariant(QVariantMap{{"completed", false}, {"note_1", "ok"}}) << "" << true;
        // With no entry of the session's name, a snack names the checklist and nothing is stored.
        QTest::newRow("no matching entry") << "Alenearbeid - 3" << QVariant(QVariantMap{{"completed", true}})
                                           << JobsScreenState::soloWorkEntryMissingText("Alenearbeid - 2") << false;
        // An empty result, from a page closed without answers, stores nothing and shows nothing.
        QTest::newRow("page closed without answers") << "Alenearbeid - 2" << QVariant() << "" << false;
    }
    void soloWorkStore()
    {
        QFETCH(QString, storedName);
        QFETCH(QVariant, result);
        QFETCH(QString, snack);
        QFETCH(bool, saved);
        ServerFixture fx;
        fx.signIn(3);
        // The state stored before the page opens, with the row's name in its third entry.
        await(JobStateApi().saveJobState(2, twoSoloEntries(storedName)));
        JobsScreenState state;
        QVERIFY(waitLoaded(state));
        QSignalSpy snacks(&state, &JobsScreenState::snackBarShown);
        // Only requests made by storing are counted.
        fx.server.clearRequests();
        await(state.storeSoloWorkResult(demoJob(2), sessionOn(2, QStringLiteral("Alenearbeid - 2")), result, false));
        QCOMPARE(fx.server.requestsTo("PUT", QStringLiteral("/jobs/2/state")).size(), saved ? 1 : 0);
        QCOMPARE(snacks.size(), snack.isEmpty() ? 0 : 1);
        if (!snack.isEmpty())
            QCOMPARE(snacks.at(0).at(0).toString(), snack);
        const JobStateModel stored = await(JobStateApi().fetchJobState(2));
        const Json &entry = stored.selectedChecklists()[2];
        // The stored row's answers have completed false, so saved turns true; in the other rows
        // the entry keeps saved false.
        QCOMPARE(entry.value("saved", false), saved);
        // note_1 appears only when the returned answers were stored.
        QCOMPARE(entry.contains("note_1"), saved);
        // The first entry is the same in every row.
        QCOMPARE(json::compact(stored.selectedChecklists()[0]), json::compact(twoSoloEntries().selectedChecklists()[0]));
    }

    // The job state's read is tried again after a passing server failure, told by the answer's
    // status whatever message the server gave with it.
    void jobStateReadRetriesByStatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<int>("reads");
        QTest::addColumn<bool>("read");
        // 503 and 429 are passing failures: the read is tried a second time and then succeeds.
        QTest::newRow("503 with the server's own words") << 503 << "Vedlikehold pågår" << 2 << true;
        QTest::newRow("429 with the server's own words") << 429 << "Rolig nå" << 2 << true;
        // A 400 whose text names 503 is read only once: the status decides, not the words.
        QTest::newRow("400 naming a retried status") << 400 << "Serverfeil (503) hos leverandør" << 1 << false;
    }
    void jobStateReadRetriesByStatus()
    {
        QFETCH(int, status);
        QFETCH(QString, detail);
        QFETCH(int, reads);
        QFETCH(bool, read);
        ServerFixture fx;
        fx.signIn(3);
        // A state is stored first, so the retry after a passing failure has something to read.
        await(JobStateApi().saveJobState(2, twoSoloEntries(QStringLiteral("Alenearbeid - 2"))));
        fx.server.clearRequests();
        const QString path = QStringLiteral("/jobs/2/state");
        // Only one failing answer is scripted; the read after it gets the stored state.
        fx.server.script("GET", path, StandinResponse::detail(detail, status));
        bool ok = false;
        // The fetch's exception is swallowed; ok is set only when the read returns.
        thrownText<std::exception>([&] {
            await(JobStateApi().fetchJobState(2));
            ok = true;
        });
        QCOMPARE(ok, read);
        QCOMPARE(fx.server.requestsTo("GET", path).size(), reads);
    }

    // A failing read of the job state still opens the checklist, with the session's values.
    void soloWorkReadFails()
    {
        ServerFixture fx;
        fx.signIn(3);
        JobsScreenState state;
        QVERIFY(waitLoaded(state));
        QSignalSpy snacks(&state, &JobsScreenState::snackBarShown);
        // The scripted 503 answers the reads of job 2's state, and the read ends in failure.
        fx.server.script("GET", QStringLiteral("/jobs/2/state"), StandinResponse::detail(QStringLiteral("x"), 503), -1);
        const SoloWorkSession session = sessionOn(2, QStringLiteral("Alenearbeid - 1"));
        // An opening still comes, with only the session's values as its payload.
        const auto opening = await(state.assembleSoloWorkPayload(demoJob(2), session));
        QVERIFY(opening);
        QCOMPARE(json::compact(opening->payload), json::compact(joblist::soloWorkSessionPayload(session)));
        // Without the stored entry the page's answers must not replace the stored ones.
        QVERIFY(!opening->hasStoredEntry);
        // One snack says the checklist is opened from the saved session only.
        QCOMPARE(snacks.size(), 1);
        QCOMPARE(snacks.at(0).at(0).toString(),
                 QStringLiteral("Kunne ikke hente hele Alenearbeid-sjekklisten akkurat nå. Åpner lagret varsel direkte."));
    }

    // The password change: what is sent, the session, the remembered password and the texts.
    void changePassword_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("storeFails");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("snack");
        // The change goes through, the session and the remembered copy get the new password, and
        // the snack confirms it.
        QTest::newRow("accepted") << "demo123" << false << true << "" << "Passordet er oppdatert.";
        // The server accepts, but the copy cannot be stored: the snack says so, and the stored
        // entry keeps the old password.
        QTest::newRow("accepted, remembered copy not stored")
            << "demo123" << true << true << "" << JobsScreenState::passwordStoreFailedText();
        // The server refuses a wrong current password; the error stays in the dialog and no snack
        // is shown.
        QTest::newRow("wrong current password") << "feil" << false << false << "Nåværende passord er feil." << "";
    }
    void changePassword()
    {
        QFETCH(QString, current);
        QFETCH(bool, storeFails);
        QFETCH(bool, accepted);
        QFETCH(QString, error);
        QFETCH(QString, snack);
        ServerFixture fx;
        fx.signIn(3);
        // The session's password, which maskedPassword and the check below read.
        AuthSession::setPassword(QStringLiteral("demo123"));
        m_store->entries.insert(LoginPreferences::kPasswordEntry, QStringLiteral("demo123"));
        // Remembering is on, so a successful change also writes the stored password.
        await(LoginPreferences::save(QStringLiteral("per@rezed.no"), QStringLiteral("demo123"), true, fx.server.baseUrl()));
        // Failures are switched on only now, so the setup above can still write.
        m_store->failing = storeFails;
        JobsScreenState state;
        QVERIFY(waitLoaded(state));
        QSignalSpy snacks(&state, &JobsScreenState::snackBarShown);
        QSignalSpy succeeded(&state, &JobsScreenState::passwordChangeSucceeded);
        // Blanks around the new password are kept and sent as typed.
        const QString newPassword = QStringLiteral(" nytt-passord ");
        QCOMPARE(await(state.runChangePassword(current, newPassword)), accepted);
        const auto posts = fx.server.requestsTo("POST", QStringLiteral("/auth/change-password"));
        QCOMPARE(posts.size(), 1);
        QCOMPARE(posts.first().body, json::compact(Json{{"current_password", json::toStd(current)},
                                                        {"new_password", " nytt-passord "}}));
        // The busy flag is off again whatever the outcome.
        QVERIFY(!state.changingPassword());
        QCOMPARE(state.passwordError(), error);
        QCOMPARE(succeeded.size(), accepted ? 1 : 0);
        QCOMPARE(snacks.size(), accepted ? 1 : 0);
        if (accepted)
            QCOMPARE(snacks.at(0).at(0).toString(), snack);
        // The session takes the new password only when the server accepted it.
        QCOMPARE(*AuthSession::password(), accepted ? newPassword : QStringLiteral("demo123"));
        // One star per character of the session's password.
        QCOMPARE(state.maskedPassword(), QString(AuthSession::password()->length(), QLatin1Char('*')));
        // The stored copy changes only when the change was accepted and the store did not fail.
        QCOMPARE(m_store->entries.value(LoginPreferences::kPasswordEntry),
                 accepted && !storeFails ? newPassword : QStringLiteral("demo123"));
    }

    // The server has changed the password whatever its 2xx answer holds: the new one is kept.
    void passwordChangeAcceptsAnySuccess_data() { addAcceptedAnswerRows(); }
    void passwordChangeAcceptsAnySuccess()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        ServerFixture fx;
        fx.signIn(3);
        AuthSession::setPassword(QStringLiteral("demo123"));
        // Each row gives another 2xx answer, and none of them may count as a refusal.
        fx.server.script("POST", QStringLiteral("/auth/change-password"), acceptedAnswer(status, body));
        JobsScreenState state;
        QVERIFY(waitLoaded(state));
        QSignalSpy snacks(&state, &JobsScreenState::snackBarShown);
        QVERIFY(await(state.runChangePassword(QStringLiteral("demo123"), QStringLiteral("nytt"))));
        QCOMPARE(state.passwordError(), QString());
        QCOMPARE(*AuthSession::password(), QStringLiteral("nytt"));
        QCOMPARE(snacks.size(), 1);
        QCOMPARE(snacks.at(0).at(0).toString(), JobsScreenState::passwordChangedText());
    }

    // The drawer's values by user.
    void drawerValues_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QStringList>("values"); // name, initials, role, e-mail, BU code, product group
        QTest::addColumn<bool>("admin");
        // Levels 1 and 2 are administrators; the drawer shows the division as the BU code, along
        // with the product group.
        QTest::newRow("admin 2") << R"({"id":1,"full_name":"Kari Nordmann","email":"kari@rezed.no","division":"LBU1","product_group":"Elektro","admin":2})"
                                 << QStringList{"Kari Nordmann", "KA", "Administrator", "kari@rezed.no", "LBU1", "Elektro"} << true;
        // Without division and product group, the drawer shows "-" and "Ikke satt".
        QTest::newRow("admin 1") << R"({"id":1,"full_name":"A B","email":"a@b.no","admin":1})"
                                 << QStringList{"A B", "AB", "Administrator", "a@b.no", "-", "Ikke satt"} << true;
        // Level 3 is project leader and cannot open admin.
        QTest::newRow("project leader") << R"({"id":2,"full_name":"Kari","email":"k@b.no","admin":3})"
                                        << QStringList{"Kari", "KA", "Prosjektleder", "k@b.no", "-", "Ikke satt"} << false;
        // A blank full name falls back to the e-mail, and no admin level gives the worker role.
        QTest::newRow("worker without a name") << R"({"id":3,"full_name":"  ","email":"per@rezed.no"})"
                                               << QStringList{"per@rezed.no", "PE", "Arbeider", "per@rezed.no", "-", "Ikke satt"} << false;
        // Being a guest decides the role label, but the admin level still opens the admin page.
        QTest::newRow("guest with an admin level") << R"({"id":4,"full_name":"Gunn Gjest","email":"g@e.no","admin":2,"is_guest":true})"
                                                   << QStringList{"Gunn Gjest", "GU", "Gjestebruker", "g@e.no", "-", "Ikke satt"} << true;
        // With no user at all: placeholders everywhere and the fallback initials.
        QTest::newRow("no user") << "" << QStringList{"-", "RV", "Arbeider", "-", "-", "Ikke satt"} << false;
    }
    void drawerValues()
    {
        QFETCH(QString, profile);
        QFETCH(QStringList, values);
        QFETCH(bool, admin);
        // An empty profile leaves no current user.
        AuthSession::setCurrentUser(profile.isEmpty() ? std::nullopt
                                                      : std::optional(UserProfile::fromJson(json::parse(profile.toUtf8()))));
        // No server is needed, since the drawer values come from the current user.
        JobsScreenState state;
        QCOMPARE((QStringList{state.drawerName(), state.drawerInitials(), state.drawerRole(), state.drawerEmail(),
                              state.drawerBuCode(), state.drawerProductGroup()}),
                 values);
        QCOMPARE(state.canOpenAdmin(), admin);
        // No password is set in this test, so the mask shows "-".
        QCOMPARE(state.maskedPassword(), QStringLiteral("-"));
    }

    // ---- Page -------------------------------------------------------------------------------------

    // The shortcut after a failed read of the job state: the page opens for the follow-up, with
    // ticks, notes and approval read-only and the reason shown, since they could not be stored.
    void soloWorkShortcutAfterFailedRead()
    {
        ServerFixture fx;
        fx.signIn(3);
        PageHarness harness;
        openJobs(harness);
        QQuickItem *withSession = nullptr;
        QTRY_VERIFY((withSession = card(harness, QStringLiteral("Ventilasjon skole"))));
        // From here on, every read of job 2's state fails.
        fx.server.script("GET", QStringLiteral("/jobs/2/state"), StandinResponse::detail(QStringLiteral("x"), 503), -1);
        harness.clickItem(findItem(withSession, QStringLiteral("soloWorkBanner")));
        QVERIFY(harness.waitForPage(QStringLiteral("SoloWorkChecklistScreen"), 15000));
        const auto args = harness.navigator()->current()->argument().value<SoloWorkChecklistArgs>();
        // The reason travels in the route's argument and is shown in a banner.
        QCOMPARE(args.readOnlyReason, JobsScreenState::soloWorkReadOnlyText());
        QTRY_VERIFY(harness.isShown(QStringLiteral("readOnlyBanner")));
        QCOMPARE(harness.find(QStringLiteral("readOnlyBanner"))->property("text").toString(),
                 JobsScreenState::soloWorkReadOnlyText());
        // The checks, the save row and the approve button are all off.
        QVERIFY(!harness.isEnabled(QStringLiteral("checkRow_0")));
        QVERIFY(!harness.isShown(QStringLiteral("saveRow")) && !harness.isShown(QStringLiteral("approveButton")));
        auto *page = harness.currentPage()->findChild<SoloWorkChecklistScreenState *>();
        QVERIFY(page && page->contentLocked());
        // The state itself ignores changes while locked, not only the page's controls.
        page->setCheck(0, true);
        page->setNote(0, QStringLiteral("skrevet"));
        QCOMPARE(page->checks().value(0).toBool(), false);
        QCOMPARE(page->note(0), QString());
        // The job's own page opens with everything editable.
        harness.navigator()->pop();
        QVERIFY(harness.waitForPage(QStringLiteral("JobsScreen")));
    }

    // A tap on a card opens the job; "Forlat" and the solo-work banner do not.
    void cardTaps()
    {
        // The list reads itself again every 5 minutes while solo work runs (3 s at the tests' usual
        // scale): at the program's own pace no such read falls into this test, and each read it
        // sees is one a step made (cleanup puts the scale back).
        durations::setScale(1.0);
        ServerFixture fx;
        fx.signIn(3);
        PageHarness harness;
        openJobs(harness);
        // Waits until the sessions are known and the automatic reload is on.
        QTRY_VERIFY(stateOf(harness)->autoRefreshActive());
        QCOMPARE(harness.text(QStringLiteral("avatarLabel")), QStringLiteral("PA"));
        QTRY_COMPARE(harness.text(QStringLiteral("unreadBannerText")), QStringLiteral("Du har 3 nye uleste meldinger"));
        shot(harness, QStringLiteral("jobs-list"));

        // The solo-work banner opens the checklist with the session's values, not the job.
        QQuickItem *withSession = nullptr;
        QTRY_VERIFY((withSession = card(harness, QStringLiteral("Ventilasjon skole"))));
        QTRY_VERIFY(card(harness, QStringLiteral("Varmepumpe boligfelt")));
        // A card without a session keeps its banner hidden.
        QVERIFY(!findItem(card(harness, QStringLiteral("Varmepumpe boligfelt")), QStringLiteral("soloWorkBanner"))->isVisible());
        QVERIFY(findItem(withSession, QStringLiteral("soloWorkStatusPill"))->isVisible());
        // Held through a QPointer, which turns null if the card item is destroyed, so the check
        // after the reload can tell a kept card from a new one.
        const QPointer<QQuickItem> before = card(harness, QStringLiteral("Kabelgrøft industriområde"));
        QVERIFY(before);
        harness.clickItem(findItem(withSession, QStringLiteral("soloWorkBanner")));
        QVERIFY(harness.waitForPage(QStringLiteral("SoloWorkChecklistScreen"), 15000));
        const QVariant argument = harness.navigator()->current()->argument();
        QVERIFY(argument.canConvert<SoloWorkChecklistArgs>());
        const auto args = argument.value<SoloWorkChecklistArgs>();
        // The arguments carry the job and the session's checklist, with the session's values in
        // the payload.
        QCOMPARE(args.jobId, 2);
        QCOMPARE(args.baseName, QStringLiteral("Alenearbeid"));
        QCOMPARE(args.displayName, QStringLiteral("Alenearbeid - 1"));
        QCOMPARE(json::compact(args.payload["session_id"]), QByteArray("501"));
        QCOMPARE(json::compact(args.payload["contact_user_name"]), QByteArray("\"Kari Prosjekt\""));
        // Closed without answers: nothing is stored and the list is read again.
        const qsizetype loads = fx.server.requestsTo("GET", QStringLiteral("/jobs")).size();
        harness.navigator()->pop();
        QVERIFY(harness.waitForPage(QStringLiteral("JobsScreen")));
        // Coming back from the checklist reads the list once more.
        QTRY_COMPARE(fx.server.requestsTo("GET", QStringLiteral("/jobs")).size(), loads + 1);
        // The page was closed without answers, so no state is stored.
        QVERIFY(fx.server.requestsTo("PUT", QStringLiteral("/jobs/2/state")).isEmpty());

        // "Forlat": a question; "Avbryt" sends nothing and opens nothing.
        // The list was read again on the way back: its cards stay, and a tap on one goes on.
        QTRY_VERIFY(!stateOf(harness)->isRefreshingJobs());
        QVERIFY(before);
        // The same item is still the card: the reload updated the rows instead of making new
        // cards.
        QCOMPARE(card(harness, QStringLiteral("Kabelgrøft industriområde")), before.data());
        QQuickItem *invited = before;
        QQuickItem *leave = findItem(invited, QStringLiteral("leaveJobButton"));
        QVERIFY(leave && leave->isVisible());
        harness.clickItem(leave);
        // The dialog opens with a cancel button and a question that names the job.
        QTRY_VERIFY(harness.find(QStringLiteral("leaveJobCancel"), false) && harness.isShown(QStringLiteral("leaveJobCancel"), false));
        QCOMPARE(harness.text(QStringLiteral("leaveJobMessage")),
                 QStringLiteral("Vil du forlate \"Kabelgrøft industriområde\"? Oppdraget fjernes fra listen din, men slettes ikke for eier eller andre inviterte."));
        shot(harness, QStringLiteral("jobs-leave-dialog"));
        harness.click(QStringLiteral("leaveJobCancel"));
        // Gives a wrongly sent request or navigation time to show up before the checks.
        QTest::qWait(300);
        QCOMPARE(harness.navigator()->depth(), 1);
        QVERIFY(fx.server.requestsTo("DELETE", QStringLiteral("/jobs/7/share/me")).isEmpty());

        // "Forlat" confirmed: the job leaves the list.
        harness.clickItem(findItem(card(harness, QStringLiteral("Kabelgrøft industriområde")), QStringLiteral("leaveJobButton")));
        QTRY_VERIFY(harness.isShown(QStringLiteral("leaveJobConfirm"), false));
        harness.click(QStringLiteral("leaveJobConfirm"));
        // The confirmed leave shows the snack, and a reload drops the job from the list.
        QTRY_COMPARE(harness.snackBarText(), QStringLiteral("Du har forlatt \"Kabelgrøft industriområde\"."));
        QTRY_VERIFY(!titlesOf(stateOf(harness)->jobs()).contains("Kabelgrøft industriområde"));
        QCOMPARE(harness.navigator()->depth(), 1);

        // Lets the list settle after the row is removed.
        QTest::qWait(100);
        // A tap on the card itself opens the job; closing it reloads the list.
        QTRY_VERIFY(card(harness, QStringLiteral("Varmepumpe boligfelt")));
        QTest::qWait(100);
        // A tap on the customer line inside the card opens the job, as a tap on the card does.
        harness.clickItem(findItem(card(harness, QStringLiteral("Varmepumpe boligfelt")), QStringLiteral("infoCustomer")));
        QVERIFY(harness.waitForPage(QStringLiteral("JobDetailScreen")));
        // The opened job is job 4.
        QCOMPARE(harness.navigator()->current()->argument().value<Job>().id, 4);
        const qsizetype beforeClosing = fx.server.requestsTo("GET", QStringLiteral("/jobs")).size();
        harness.navigator()->pop();
        QVERIFY(harness.waitForPage(QStringLiteral("JobsScreen")));
        QTRY_COMPARE(fx.server.requestsTo("GET", QStringLiteral("/jobs")).size(), beforeClosing + 1);
    }

    // The unread banner follows the shared count and opens the messages page; the bottom bar opens
    // its pages on top of the list, without a transition.
    void bannerAndBottomBar()
    {
        ServerFixture fx;
        fx.signIn(3);
        PageHarness harness;
        openJobs(harness);
        QTRY_COMPARE(harness.text(QStringLiteral("unreadBannerText")), QStringLiteral("Du har 3 nye uleste meldinger"));
        harness.click(QStringLiteral("unreadBanner"));
        QVERIFY(harness.waitForPage(QStringLiteral("DeviationsScreen")));
        // The messages page is pushed over the list, to depth 2.
        QCOMPARE(harness.navigator()->depth(), 2);
        // The messages page marks the three as read, also when it is left at once.
        harness.navigator()->pop();
        QVERIFY(harness.waitForPage(QStringLiteral("JobsScreen")));
        // After the messages page the count is zero, and the banner goes.
        QTRY_VERIFY(!harness.isShown(QStringLiteral("unreadBanner"), false));
        // Clears every message's reads on the server, so all three count as unread again.
        for (Json &item : fx.server.data()["messages"]["items"])
            item["_read_by"] = Json::array();

        // Two of the three read elsewhere (another device's action): the new count fades in; none
        // left: no banner.
        PendingSaves::Hold elsewhere = PendingSaves::action();
        MessagesApi api;
        const QList<UserMessage> inbox = await(api.fetchCurrentUserMessages());
        // The three messages the inbox returns.
        QCOMPARE(inbox.size(), 3);
        await(elsewhere.start([&] { return api.markMessagesAsRead({inbox.at(0).id, inbox.at(1).id}); }));
        // With two marked, the banner shows the singular text.
        QTRY_COMPARE(harness.text(QStringLiteral("unreadBannerText")), QStringLiteral("Du har 1 ny ulest melding"));
        await(elsewhere.start([&] { return api.markMessagesAsRead({inbox.at(2).id}); }));
        elsewhere.release();
        // With all three marked, the banner hides.
        QTRY_VERIFY(!harness.isShown(QStringLiteral("unreadBanner"), false));

        // Each bottom bar button, paired with the page it must open.
        const QList<QPair<QString, QString>> targets{{"bottomBar_tools", "ToolsScreen"},
                                                     {"bottomBar_courses", "CoursesScreen"},
                                                     {"bottomBar_newJob", "NewJobScreen"},
                                                     {"bottomBar_messages", "DeviationsScreen"},
                                                     {"bottomBar_history", "HistoryScreen"}};
        for (const auto &[button, page] : targets) {
            harness.click(button);
            QVERIFY(harness.waitForPage(page));
            // Each page is pushed on top of the list (depth 2) and then popped.
            QCOMPARE(harness.navigator()->depth(), 2);
            harness.navigator()->pop();
            QVERIFY(harness.waitForPage(QStringLiteral("JobsScreen")));
        }
    }

    // Top bar, banner and list are one pull-to-refresh area: a pull far enough down from any of
    // them shows the indicator and reloads once let go; a short drag does not reload.
    void pullToRefresh_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("distance");
        QTest::addColumn<bool>("reloads");
        QTest::newRow("search field") << "searchField" << 200 << true;
        QTest::newRow("avatar") << "avatarButton" << 200 << true;
        QTest::newRow("banner") << "unreadBanner" << 200 << true;
        QTest::newRow("list") << "jobList" << 400 << true;
        QTest::newRow("short drag on the top bar") << "searchField" << 50 << false;
        QTest::newRow("short drag on the banner") << "unreadBanner" << 50 << false;
    }
    void pullToRefresh()
    {
        QFETCH(QString, from);
        QFETCH(int, distance);
        QFETCH(bool, reloads);
        ServerFixture fx;
        fx.signIn(3);
        // No solo work, so the list does not read itself again on its timer meanwhile.
        fx.server.data()["solo_work"]["sessions"] = Json::array();
        PageHarness harness;
        openJobs(harness);
        QTRY_VERIFY(harness.isShown(QStringLiteral("unreadBanner")));
        // Waits until the banner has fully faded in, so the press lands on it.
        QTRY_COMPARE(harness.find(QStringLiteral("unreadBanner"))->opacity(), 1.0);
        // Reads before the pull, so the pull's own read can be counted.
        const qsizetype loads = fx.server.requestsTo("GET", QStringLiteral("/jobs")).size();

        QQuickItem *item = harness.find(from);
        QVERIFY(item);
        // The press goes to the horizontal middle of the item and no more than 30 px down, so on
        // the tall list it starts near the top.
        QPoint at = item->mapToScene(QPointF(item->width() / 2, std::min(item->height() / 2, 30.0))).toPoint();
        QTest::mousePress(harness.window(), Qt::LeftButton, Qt::NoModifier, at);
        bool indicatorShown = false;
        // Moves of 10 px, 16 ms apart: 200 px take 20 moves, 50 px take 5.
        for (int moved = 0; moved < distance; moved += 10) {
            at.ry() += 10;
            QTest::mouseMove(harness.window(), at, 16);
            // The indicator counts if it is shown at any point of the drag.
            indicatorShown = indicatorShown || harness.isShown(QStringLiteral("pullIndicator"));
        }
        QTest::mouseRelease(harness.window(), Qt::LeftButton, Qt::NoModifier, at, 16);
        // Even a short drag shows the indicator; only the length decides whether it reloads.
        QVERIFY(indicatorShown);
        if (reloads) {
            QTRY_COMPARE(fx.server.requestsTo("GET", QStringLiteral("/jobs")).size(), loads + 1);
        } else {
            // Waits to make sure no read comes from the short drag.
            QTest::qWait(300);
            QCOMPARE(fx.server.requestsTo("GET", QStringLiteral("/jobs")).size(), loads);
        }
        // A pull opens nothing.
        QCOMPARE(harness.navigator()->depth(), 1);
        // The indicator goes away after the pull in both cases.
        QTRY_VERIFY(!harness.isShown(QStringLiteral("pullIndicator")));
    }

    // A reload (the refresh button, a pull, the automatic reload while solo work runs) keeps the
    // list on screen with its cards and the place it is scrolled to; a changed job is updated in
    // its card.
    void reloadKeepsTheListAndItsPlace_data()
    {
        QTest::addColumn<QString>("by");
        QTest::newRow("refresh button") << "button";
        QTest::newRow("automatic reload") << "automatic";
    }
    void reloadKeepsTheListAndItsPlace()
    {
        QFETCH(QString, by);
        ServerFixture fx;
        fx.signIn(1);
        Json &jobs = fx.server.data()["jobs"];
        const Json first = jobs.at(0);
        // Thirty copies of the first job, ids 900 to 929, dated this year, make the list far
        // taller than the window.
        for (int i = 0; i < 30; ++i) {
            Json job = first;
            job["id"] = 900 + i;
            job["title"] = json::toStd(QStringLiteral("Ekstra oppdrag %1").arg(i));
            job["scheduled_date"] = json::toStd(thisYear("-06-01"));
            jobs.push_back(job);
        }
        PageHarness harness;
        openJobs(harness);
        QQuickItem *list = harness.find(QStringLiteral("jobList"));
        QVERIFY(list);
        const auto at = [list](const char *name) { return list->property(name).toReal(); };
        // Waits until the content is more than 1000 px taller than the view, so a scroll of 900 px
        // stays within it.
        QTRY_VERIFY(at("contentHeight") > list->height() + 1000);
        // Scrolls 900 px from the list's origin; the place read back next is what must stay
        // unchanged.
        list->setProperty("contentY", at("originY") + 900);
        QVERIFY(harness.waitForFrame());
        const qreal place = at("contentY");
        JobsScreenState *state = stateOf(harness);
        // A card in view, below the top of the list.
        int row = -1;
        // Picks the first visible card more than 100 px below the scroll place, well inside the
        // view.
        for (int i = 0; i < state->jobs()->count() && row < 0; ++i) {
            QQuickItem *card = harness.find(QStringLiteral("jobCard_%1").arg(i));
            if (card && card->isVisible() && card->y() > place + 100)
                row = i;
        }
        // Row 0 is at the top, so a found row above 0 shows that the list is scrolled.
        QVERIFY(row > 0);
        const QPointer<QQuickItem> shownCard = harness.find(QStringLiteral("jobCard_%1").arg(row));
        // A change that keeps the job's place in the list.
        const QString changedTitle = titlesOf(state->jobs()).value(row);
        // Only the customer changes, so sorting keeps the job in the same row.
        for (Json &job : jobs) {
            if (job["title"] == json::toStd(changedTitle))
                job["customer"] = "Endret kunde";
        }

        // A 300 ms delay per answer leaves several frames to check while the reload waits.
        fx.server.setGlobalDelay(300);
        const qsizetype loads = fx.server.requestsTo("GET", QStringLiteral("/jobs")).size();
        if (by == QLatin1String("button"))
            harness.click(QStringLiteral("refreshButton"));
        else
            state->refreshJobsInternal();
        QVERIFY(state->isRefreshingJobs());
        // Until the answer is in, the list stays as it was.
        while (fx.server.requestsTo("GET", QStringLiteral("/jobs")).size() == loads || state->isRefreshingJobs()) {
            QVERIFY(harness.waitForFrame());
            QCOMPARE(state->listState(), QStringLiteral("list"));
            QVERIFY(list->isVisible());
            QCOMPARE(list->property("count").toInt(), state->jobs()->count());
            QVERIFY(state->jobs()->count() > 30);
            QCOMPARE(at("contentY"), place);
        }
        QVERIFY(harness.waitForFrame());
        QCOMPARE(at("contentY"), place);
        // The card item still exists.
        QVERIFY2(shownCard, "the card was made anew");
        // The same item is still the card of that row, now showing the new customer.
        QCOMPARE(harness.find(QStringLiteral("jobCard_%1").arg(row)), shownCard.data());
        QCOMPARE(shownCard->property("title").toString(), changedTitle);
        QCOMPARE(shownCard->property("customer").toString(), QStringLiteral("Endret kunde"));
    }

    // A reload that fails while the list is shown: the automatic one (solo work runs) keeps the
    // list and tells the failure in a snack bar; the user's own refresh shows the error card.
    void failedReloadWithTheListShown_data()
    {
        QTest::addColumn<QString>("by");
        QTest::addColumn<bool>("keepsList");
        QTest::newRow("automatic reload") << "automatic" << true;
        QTest::newRow("refresh button") << "button" << false;
    }
    void failedReloadWithTheListShown()
    {
        QFETCH(QString, by);
        QFETCH(bool, keepsList);
        ServerFixture fx;
        fx.signIn(3);
        PageHarness harness;
        openJobs(harness);
        JobsScreenState *state = stateOf(harness);
        QTRY_COMPARE(state->listState(), QStringLiteral("list"));
        // User 3 has a running session, so the automatic reload is on.
        QVERIFY(state->autoRefreshActive());
        const QStringList titles = titlesOf(state->jobs());
        if (by == QLatin1String("button")) {
            // Tapped right after an automatic reload has ended, so that the next one, a period
            // later, cannot take the failure meant for the tap.
            const qsizetype before = fx.server.requestsTo("GET", QStringLiteral("/jobs")).size();
            // Waits for the next timed reload to start and end, so the tap comes just after one
            // and the next is a full period away.
            QTRY_VERIFY(fx.server.requestsTo("GET", QStringLiteral("/jobs")).size() > before);
            QTRY_VERIFY(!state->isRefreshingJobs());
        }
        const qsizetype loads = fx.server.requestsTo("GET", QStringLiteral("/jobs")).size();
        // Only the next read of the jobs fails.
        fx.server.script("GET", QStringLiteral("/jobs"), StandinResponse::detail(QStringLiteral("Tjenesten er nede."), 500));
        // In the automatic row no tap is made, and the timer makes the failing read.
        if (by == QLatin1String("button"))
            harness.click(QStringLiteral("refreshButton"));
        // Up to 15 s, which leaves room for a timer period to pass.
        QTRY_VERIFY_WITH_TIMEOUT(fx.server.requestsTo("GET", QStringLiteral("/jobs")).size() > loads, 15'000);
        QTRY_VERIFY(!state->isRefreshingJobs());
        QVERIFY(harness.waitForFrame());
        // The automatic reload keeps the list and its titles and shows the server's text in a
        // snack, with no error card.
        if (keepsList) {
            QTRY_COMPARE(harness.snackBarText(), QStringLiteral("Tjenesten er nede."));
            QCOMPARE(state->listState(), QStringLiteral("list"));
            QCOMPARE(titlesOf(state->jobs()), titles);
            QVERIFY(harness.isShown(QStringLiteral("jobList")));
            QVERIFY(!harness.isShown(QStringLiteral("jobsMessageTitle"), false));
        } else {
            // The user's own refresh replaces the list with the error card.
            QCOMPARE(state->listState(), QStringLiteral("error"));
            QTRY_COMPARE(harness.text(QStringLiteral("jobsMessageTitle")), QStringLiteral("Noe gikk galt"));
        }
    }

    // The list area's cards for empty lists, searches and errors, and their buttons.
    void messages()
    {
        ServerFixture fx;
        fx.signIn(1);
        // Only the first read fails, and the retry reads the jobs.
        fx.server.script("GET", QStringLiteral("/jobs"), StandinResponse::detail(QStringLiteral("Tjenesten er nede."), 500));
        PageHarness harness;
        openJobs(harness);
        QCOMPARE(harness.text(QStringLiteral("jobsMessageTitle")), QStringLiteral("Noe gikk galt"));
        QCOMPARE(harness.text(QStringLiteral("jobsMessageText")), QStringLiteral("Tjenesten er nede."));
        QCOMPARE(harness.text(QStringLiteral("jobsMessageButton")), QStringLiteral("Prøv igjen"));
        shot(harness, QStringLiteral("jobs-error"));
        // The error card's button reloads, and the list appears.
        harness.click(QStringLiteral("jobsMessageButton"));
        QTRY_COMPARE(stateOf(harness)->listState(), QStringLiteral("list"));
        QTRY_VERIFY(harness.find(QStringLiteral("jobCard_0")));

        // A search without hits shows the noMatch card, and its button clears the search field.
        harness.typeInto(QStringLiteral("searchField"), QStringLiteral("finnes ikke"));
        QTRY_COMPARE(harness.text(QStringLiteral("jobsMessageTitle")), QStringLiteral("Ingen treff"));
        QVERIFY(harness.isShown(QStringLiteral("jobsMessageText"), false));
        harness.click(QStringLiteral("jobsMessageButton"));
        QTRY_COMPARE(harness.text(QStringLiteral("searchField")), QString());
        QTRY_VERIFY(harness.find(QStringLiteral("jobCard_0")));

        // An empty jobs list from the server gives a card without text and a button that reloads.
        fx.server.script("GET", QStringLiteral("/jobs"), StandinResponse::json(Json::array()));
        harness.click(QStringLiteral("refreshButton"));
        QTRY_COMPARE(harness.text(QStringLiteral("jobsMessageTitle")), QStringLiteral("Ingen oppdrag"));
        QVERIFY(!harness.isShown(QStringLiteral("jobsMessageText"), false));
        QCOMPARE(harness.text(QStringLiteral("jobsMessageButton")), QStringLiteral("Oppdater"));
        shot(harness, QStringLiteral("jobs-empty"));
    }

    // The drawer shows the user; "Admin" only for levels 1 and 2; "Logg ut" ends the session.
    void drawerAndSignOut()
    {
        ServerFixture fx;
        // User 1 is an administrator, as the role text and the admin button show.
        fx.signIn(1);
        AuthSession::setPassword(QStringLiteral("demo123"));
        PageHarness harness;
        openJobs(harness);
        harness.click(QStringLiteral("avatarButton"));
        QTRY_VERIFY(harness.isShown(QStringLiteral("logoutButton"), false));
        QTest::qWait(300); // the drawer slides in
        QCOMPARE(harness.text(QStringLiteral("drawerName")), QStringLiteral("Ola Nordmann"));
        QCOMPARE(harness.text(QStringLiteral("drawerRole")), QStringLiteral("Administrator"));
        // One star per character of the password set above, which has seven.
        QCOMPARE(harness.text(QStringLiteral("drawerPassword")), QStringLiteral("*******"));
        QVERIFY(harness.isShown(QStringLiteral("adminButton"), false));
        shot(harness, QStringLiteral("jobs-drawer"));

        harness.click(QStringLiteral("adminButton"));
        QVERIFY(harness.waitForPage(QStringLiteral("AdminScreen")));
        // Admin opens on top of the list.
        QCOMPARE(harness.navigator()->depth(), 2);
        harness.navigator()->pop();
        QVERIFY(harness.waitForPage(QStringLiteral("JobsScreen")));

        harness.click(QStringLiteral("avatarButton"));
        QTRY_VERIFY(harness.isShown(QStringLiteral("logoutButton"), false));
        QTest::qWait(300);
        // Signing out replaces the stack with the sign-in page and clears the whole session.
        harness.click(QStringLiteral("logoutButton"));
        QVERIFY(harness.waitForPage(QStringLiteral("LoginScreen")));
        QCOMPARE(harness.navigator()->depth(), 1);
        QVERIFY(!AuthSession::token());
        QVERIFY(!AuthSession::currentUser());
        QVERIFY(!AuthSession::password());
    }

    // Signing out clears token, user and password and keeps the server address.
    void signOutKeepsAddress()
    {
        ServerFixture fx;
        fx.signIn(1);
        AuthSession::setPassword(QStringLiteral("demo123"));
        JobsScreenState state;
        QVERIFY(waitLoaded(state));
        // In this test the session is gone as soon as logout returns.
        state.logout();
        QVERIFY(!AuthSession::token());
        QVERIFY(!AuthSession::currentUser());
        QVERIFY(!AuthSession::password());
        // The server address stays for the next sign-in.
        QCOMPARE(AuthSession::baseUrl(), std::optional<QString>(fx.server.baseUrl()));
        // The list stays until the sign-in page has taken its place.
        QVERIFY(state.signedIn());
    }

    // Edits a closed page handed over still go out under the session that made them: signing out
    // waits for a save queued behind a slow one, and the page takes no input meanwhile.
    void signOutWaitsForTheLastSaves()
    {
        // The sign-out's whole wait (10 s): two saves of 400 ms on a loaded machine may outlast a
        // tenth of it.
        const TimeoutScale unhurried(1.0);
        ServerFixture fx;
        fx.signIn(1);
        // The first user's header, which both saves must carry.
        const QByteArray bearer = "Bearer " + AuthSession::token()->toUtf8();
        JobsScreenState state;
        QVERIFY(waitLoaded(state));
        const QString path = QStringLiteral("/jobs/10/state");
        StandinResponse slow = StandinResponse::json(Json::object());
        slow.delayMs = 400;
        // The next two PUTs to job 10's state each take 400 ms.
        fx.server.script("PUT", path, slow, 2);
        ApiClient api;
        // Each request to the queue runs this write through one ApiClient.
        auto queue = SaveQueue::create([&api, path]() -> QCoro::Task<> {
            co_await api.write(ApiClient::Method::Put, path, Json{{"state", Json::object()}});
        });
        queue->request();
        queue->request(); // waits for the first
        // The first save is on the wire before signing out.
        QTRY_COMPARE(fx.server.requestsTo("PUT", path).size(), 1);
        state.logout();
        // The page is leaving while the token is still there, waiting for the saves.
        QVERIFY(state.leaving());
        QVERIFY(AuthSession::token());
        // The token goes only after both saves are done.
        QTRY_VERIFY(!AuthSession::token());
        QVERIFY(queue->idle());
        const QList<RecordedRequest> puts = fx.server.requestsTo("PUT", path);
        QCOMPARE(puts.size(), 2);
        // Both PUTs went out under the first user's token.
        for (const RecordedRequest &put : puts)
            QCOMPARE(put.header("Authorization"), std::optional<QByteArray>(bearer));
        // Neither save failed.
        QVERIFY(!queue->lastSaveFailed());
    }

    // A save still queued when signing out has stopped waiting (the first one held on the wire)
    // never goes out under what follows: neither without a token nor with the next user's token, at
    // the same address or at the one typed on the sign-in page. It fails as a save of an ended
    // session, also a job state's save, whose own hold is taken only as it starts.
    void aSaveLeftAfterSignOutStaysInItsSession_data()
    {
        QTest::addColumn<QString>("next"); // who signs in before the queued save starts
        QTest::addColumn<bool>("jobState"); // the queued save is the job state's (JobStateApi)
        // Three ways the next session can start, each with a plain write and with a job state
        // save: six rows.
        for (const bool jobState : {false, true}) {
            const QByteArray through = jobState ? ", job state" : "";
            QTest::newRow("nobody" + through) << "" << jobState;
            QTest::newRow("another user at the same address" + through) << "here" << jobState;
            QTest::newRow("another user at another address" + through) << "there" << jobState;
        }
    }
    void aSaveLeftAfterSignOutStaysInItsSession()
    {
        QFETCH(QString, next);
        QFETCH(bool, jobState);
        ServerFixture fx;
        // A second server at another address, answering the default routes.
        StandinServer there;
        there.installDefaultRoutes();
        QVERIFY(there.listen());
        fx.signIn(1);
        const QByteArray bearer = "Bearer " + AuthSession::token()->toUtf8();
        JobsScreenState state;
        QVERIFY(waitLoaded(state));
        const QString path = QStringLiteral("/jobs/10/state");
        StandinResponse slow = StandinResponse::json(Json::object());
        slow.delayMs = 2000; // past the sign-out's wait (10 s at a tenth), within the request's 3 s
        // Only the first PUT is delayed, which keeps the queue busy past the end of the sign-out's
        // wait.
        fx.server.script("PUT", path, slow);
        ApiClient api; // the page's client, made in its session
        // The JobStateApi is made before the sign-out and shared into the save, so it outlives
        // this statement.
        const auto states = std::make_shared<JobStateApi>(); // likewise
        auto queue = SaveQueue::create([&api, path, states, jobState]() -> QCoro::Task<> {
            if (jobState)
                co_await states->saveJobState(10, JobStateModel());
            else
                co_await api.write(ApiClient::Method::Put, path, Json{{"state", Json::object()}});
        });
        queue->request();
        // The handle of the queued save, kept to read its outcome.
        const std::shared_ptr<SaveRun> queued = queue->request(); // waits for the first
        QTRY_COMPARE(fx.server.requestsTo("PUT", path).size(), 1);
        state.logout();
        QTRY_VERIFY(!AuthSession::token());
        // The sign-out has ended while the first save is still waiting for its answer.
        QVERIFY(!queue->idle()); // the first save is still on the wire

        if (!next.isEmpty()) {
            // A new sign-in, at the same address or at the second server, before the queued save
            // starts.
            const QString address = next == QLatin1String("here") ? fx.server.baseUrl() : there.baseUrl();
            AuthSession::setBaseUrl(address);
            const AuthApi auth(std::make_shared<ApiClient>());
            await(auth.login(QStringLiteral("kari@rezed.no"), QStringLiteral("demo123"), address));
            QVERIFY(AuthSession::token());
        }
        // The queue ends once the delayed first save returns and the queued one has failed.
        QTRY_VERIFY_WITH_TIMEOUT(queue->idle(), 15'000);
        QVERIFY(queued->done);
        QVERIFY(queued->error);
        try {
            // Any error other than SessionEndedException fails the test.
            std::rethrow_exception(queued->error);
        } catch (const SessionEndedException &) {
        } catch (...) {
            QFAIL("the queued save failed otherwise than as a save of an ended session");
        }
        QVERIFY(queue->lastSaveFailed());
        const QList<RecordedRequest> puts = fx.server.requestsTo("PUT", path);
        // Only the first save reached the first server, with the first user's token; the queued
        // one reached neither server.
        QCOMPARE(puts.size(), 1);
        QCOMPARE(puts[0].header("Authorization"), std::optional<QByteArray>(bearer));
        QVERIFY(there.requestsTo("PUT", path).isEmpty());
        KeptSaves::instance().forget(); // the job state's save is kept for its account
    }

    // The change-password dialog: checks on submit, the server's refusal, then success.
    void passwordDialog()
    {
        ServerFixture fx;
        fx.signIn(3);
        AuthSession::setPassword(QStringLiteral("demo123"));
        PageHarness harness;
        openJobs(harness);
        harness.click(QStringLiteral("avatarButton"));
        QTRY_VERIFY(harness.isShown(QStringLiteral("changePasswordButton"), false));
        QTest::qWait(300);
        // User 3 is not an administrator, so there is no admin button.
        QVERIFY(!harness.isShown(QStringLiteral("adminButton"), false));
        harness.click(QStringLiteral("changePasswordButton"));
        QTRY_VERIFY(harness.find(QStringLiteral("savePasswordButton"), false) && harness.isShown(QStringLiteral("savePasswordButton"), false));
        QTest::qWait(300);

        // Six letters and two blanks: the blanks do not count, so the length check fails, and the
        // other fields are still empty.
        harness.typeInto(QStringLiteral("newPasswordInput"), QStringLiteral(" kort12 "));
        harness.click(QStringLiteral("savePasswordButton"));
        QTRY_COMPARE(harness.text(QStringLiteral("currentPasswordError")), QStringLiteral("Skriv inn nåværende passord."));
        QCOMPARE(harness.text(QStringLiteral("newPasswordError")), QStringLiteral("Passordet må være minst 8 tegn."));
        QCOMPARE(harness.text(QStringLiteral("confirmPasswordError")), QStringLiteral("Bekreft nytt passord."));
        // Failed checks send nothing.
        QVERIFY(fx.server.requestsTo("POST", QStringLiteral("/auth/change-password")).isEmpty());

        harness.typeInto(QStringLiteral("currentPasswordInput"), QStringLiteral("feil"));
        // The text is set directly, replacing what was typed.
        harness.find(QStringLiteral("newPasswordInput"), false)->setProperty("text", QStringLiteral("nytt-passord"));
        harness.typeInto(QStringLiteral("confirmPasswordInput"), QStringLiteral("nytt-passord"));
        // Enter in the confirmation submits.
        QTest::keyClick(harness.window(), Qt::Key_Return);
        // The server refuses the wrong current password; its text shows and the dialog stays open.
        QTRY_COMPARE(harness.text(QStringLiteral("passwordErrorText")), QStringLiteral("Nåværende passord er feil."));
        QVERIFY(harness.isShown(QStringLiteral("savePasswordButton"), false));
        shot(harness, QStringLiteral("jobs-password-dialog"));

        // The right current password, then the save.
        harness.find(QStringLiteral("currentPasswordInput"), false)->setProperty("text", QStringLiteral("demo123"));
        harness.click(QStringLiteral("savePasswordButton"));
        QTRY_COMPARE(harness.snackBarText(), QStringLiteral("Passordet er oppdatert."));
        // The dialog closes: its button is gone or hidden.
        QTRY_VERIFY(!harness.find(QStringLiteral("savePasswordButton"), false)
                    || !harness.isShown(QStringLiteral("savePasswordButton"), false));
        QCOMPARE(*AuthSession::password(), QStringLiteral("nytt-passord"));
        // Two posts: the refused one and the accepted one.
        QCOMPARE(fx.server.requestsTo("POST", QStringLiteral("/auth/change-password")).size(), 2);
    }

    // The window closed while the server changes the password, or while the new one is being
    // remembered: the window waits until the new password is stored, so the next remembered
    // sign-in works.
    void closingTheWindowKeepsTheNewPassword_data()
    {
        QTest::addColumn<bool>("whileStoring");
        QTest::newRow("while the server changes it") << false;
        QTest::newRow("while it is remembered") << true;
    }
    void closingTheWindowKeepsTheNewPassword()
    {
        QFETCH(bool, whileStoring);
        ServerFixture fx;
        fx.signIn(3);
        AuthSession::setPassword(QStringLiteral("demo123"));
        m_store->entries.insert(LoginPreferences::kPasswordEntry, QStringLiteral("demo123"));
        await(LoginPreferences::save(QStringLiteral("per@rezed.no"), QStringLiteral("demo123"), true, fx.server.baseUrl()));
        PageHarness harness;
        openJobs(harness);
        harness.click(QStringLiteral("avatarButton"));
        QTRY_VERIFY(harness.isShown(QStringLiteral("changePasswordButton"), false));
        QTest::qWait(300);
        harness.click(QStringLiteral("changePasswordButton"));
        QTRY_VERIFY(harness.find(QStringLiteral("savePasswordButton"), false) && harness.isShown(QStringLiteral("savePasswordButton"), false));
        QTest::qWait(300);
        harness.typeInto(QStringLiteral("currentPasswordInput"), QStringLiteral("demo123"));
        harness.find(QStringLiteral("newPasswordInput"), false)->setProperty("text", QStringLiteral("nytt-passord"));
        harness.typeInto(QStringLiteral("confirmPasswordInput"), QStringLiteral("nytt-passord"));
        // Either the stored copy is written 30 s late or every server answer comes 300 ms late, so
        // the close falls inside that step.
        if (whileStoring)
            m_store->writeDelay = std::chrono::seconds(30);
        else
            fx.server.setGlobalDelay(300);
        QVERIFY(harness.nothingHeld());
        harness.click(QStringLiteral("savePasswordButton"));
        const QString change = QStringLiteral("/auth/change-password");
        QTRY_COMPARE(fx.server.requestsTo("POST", change).size(), 1);
        // The server has accepted and the session holds the new password, while the stored copy is
        // still being written.
        if (whileStoring)
            QTRY_COMPARE(*AuthSession::password(), QStringLiteral("nytt-passord"));
        QString rememberedAtClose;
        // Takes the stored password at the moment the window hides.
        QObject::connect(harness.window(), &QWindow::visibleChanged, harness.window(), [&](bool shown) {
            if (!shown && rememberedAtClose.isEmpty())
                rememberedAtClose = m_store->entries.value(LoginPreferences::kPasswordEntry);
        });
        // closeDuringAction closes the window during the POST and is expected to return an empty
        // text.
        QCOMPARE(harness.closeDuringAction(fx.server, "POST", change), QString());
        // The new password was stored before the window hid.
        QCOMPARE(rememberedAtClose, QStringLiteral("nytt-passord"));
    }

    // The server out of reach with packs on the device: the packs' jobs under the green banner.
    void fallbackBanner()
    {
        ServerFixture fx;
        fx.signIn(1);
        Job pack = packJob(41, QStringLiteral("Nyere pakke"));
        pack.customer = QStringLiteral("Kunde AS");
        writePack(pack, DateTime::local(2025, 3, 2));
        // The connection to /jobs is dropped, and the packs are shown instead.
        fx.server.script("GET", QStringLiteral("/jobs"), StandinResponse::dropped(), -1);
        PageHarness harness;
        openJobs(harness);
        QTRY_VERIFY(harness.find(QStringLiteral("offlineFallbackBanner")) && harness.isShown(QStringLiteral("offlineFallbackBanner"), false));
        QCOMPARE(harness.text(QStringLiteral("offlineFallbackText")),
                 QStringLiteral("Viser lokale offline-prosjekter fordi enheten er uten dekning."));
        QTRY_VERIFY(harness.find(QStringLiteral("jobCard_0")));
        // The pack's card carries the offline chip.
        QVERIFY(findItem(harness.find(QStringLiteral("jobCard_0")), QStringLiteral("offlineChip"))->isVisible());
        shot(harness, QStringLiteral("jobs-fallback"));
    }

    // Without a session "/jobs" lists the packs on this device, or says there are none.
    void offlineProjects()
    {
        // No one signs in, so there is no session.
        ServerFixture fx;
        {
            PageHarness harness;
            openJobs(harness);
            // With no packs on the device, the empty card shows, and its button goes to sign-in.
            QTRY_COMPARE(harness.text(QStringLiteral("jobsMessageTitle")), QStringLiteral("Ingen offline-prosjekter"));
            shot(harness, QStringLiteral("jobs-offline-empty"));
            harness.click(QStringLiteral("jobsMessageButton"));
            QVERIFY(harness.waitForPage(QStringLiteral("LoginScreen")));
            // The sign-in page replaces the list.
            QCOMPARE(harness.navigator()->depth(), 1);
        }
        Job older = packJob(40, QStringLiteral("Eldre pakke"));
        Job newer = packJob(41, QStringLiteral("Nyere pakke"));
        // Two packs; the newer was downloaded later and comes first.
        writePack(older, DateTime::local(2025, 1, 2));
        writePack(newer, DateTime::local(2025, 3, 2));
        PageHarness harness;
        openJobs(harness);
        // The second card's presence means both packs are listed.
        QTRY_VERIFY(harness.find(QStringLiteral("offlineCard_1")));
        QTest::qWait(50);
        QQuickItem *first = harness.find(QStringLiteral("offlineCard_0"));
        QCOMPARE(findItem(first, QStringLiteral("jobCardTitle"))->property("text").toString(), newer.title);
        QVERIFY(findItem(first, QStringLiteral("offlineChip"))->isVisible());
        // Pack cards have no solo-work banner, no leave button and no creator fallback.
        QVERIFY(!findItem(first, QStringLiteral("soloWorkBanner"))->isVisible());
        QVERIFY(!findItem(first, QStringLiteral("leaveJobButton"))->isVisible());
        QCOMPARE(findItem(first, QStringLiteral("infoCreatorText"))->property("text").toString(), QStringLiteral("-"));
        shot(harness, QStringLiteral("jobs-offline"));
        // A tap opens the job from the pack, id 41.
        harness.clickItem(first);
        QVERIFY(harness.waitForPage(QStringLiteral("JobDetailScreen")));
        QCOMPARE(harness.navigator()->current()->argument().value<Job>().id, 41);
        harness.navigator()->pop();
        QVERIFY(harness.waitForPage(QStringLiteral("JobsScreen")));
        // The back button leads to the sign-in page.
        harness.click(QStringLiteral("offlineBackButton"));
        QVERIFY(harness.waitForPage(QStringLiteral("LoginScreen")));
    }
};

VEK_TEST_MAIN(JobsPageTest)
#include "tst_jobs_page.moc"
