/*
 * Checks the network clients against a local test server that records every request: what each
 * operation sends, how it reads scripted answers, which statuses count as success, and how
 * time-outs, uploads, downloads and error bodies behave on throttled, stalled or proxied lines.
 * runCall and writeCalls map a text name or a list index to one client call with fixed arguments,
 * and clientOutcome turns that call's result or exception into one comparable string, so most data
 * rows are just a name and the expected text. Each timed test builds a ServerFixture, signs in and
 * scripts the server before the call, and TimeoutScale shrinks the time-outs so those rows run in
 * seconds. Further tests cover the settings folder, the customer e-mail history file, course text
 * and file-name decoding, and disk writes that must not wait on busy readers or a stalled disk.
 */
#include "TestSupport.h"
#include "ForwardingProxy.h"

#include "config/Durations.h"
#include "config/SettingsFolder.h"
#include "platform/AppFolders.h"
#include "platform/PrivateFiles.h"
#include "models/AccessRule.h"
#include "models/InstructionLink.h"
#include "models/ReportGenerateResult.h"
#include "models/UsefulLink.h"
#include "models/UserCourse.h"
#include "services/net/ApiClient.h"
#include "services/net/ApiException.h"
#include "services/net/OutcomeUnknownException.h"
#include "services/auth/AuthSession.h"
#include "services/admin/CoursesApi.h"
#include "services/reports/CustomerEmailHistory.h"
#include "services/admin/InstructionsApi.h"
#include "services/reports/ReportApi.h"
#include "services/admin/SiteReportAccessApi.h"
#include "services/admin/UsefulLinkApi.h"
#include "services/auth/UserDirectoryApi.h"
#include "services/auth/UserPreferencesApi.h"
#include "services/documents/DocumentsApi.h"
#include "services/documents/VekGeneratorApi.h"
#include "services/jobs/AbraApi.h"
#include "services/net/UploadBody.h"
#include "services/net/FileWriter.h"
#include "services/net/HttpExchange.h"
#include "ProcessMemory.h"

#include "DemoData.h"
#include "services/admin/AdminApi.h"
#include "services/admin/MessagesApi.h"
#include "services/documents/DocumentsApi.h"
#include "services/jobs/AbraApi.h"
#include "services/jobs/JobStateApi.h"
#include "services/jobs/KeptSaves.h"
#include "services/jobs/JobsApi.h"
#include "services/jobs/OfflineJobStore.h"
#include "services/jobs/SoloWorkApi.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <optional>

using namespace vek;
using namespace vek::test;

namespace {

// Joins a course's compared fields with "|", id first; the creation time is left out, so no row
// depends on when the server stamped the course.
QString courseText(const UserCourse &c)
{
    // The id goes through its own arg call and the four texts through one multi-arg call, so a "%"
    // inside a course name cannot be read as a placeholder by a later arg.
    return QStringLiteral("%1|%2|%3|%4|%5").arg(c.id).arg(c.userName, c.courseName, c.filename, c.contentType);
}

// Booleans and numbers pass through QString::arg, so an active rule ends in "1" and an inactive
// one in "0", as in "1|LBU1||5|0" where the product group is empty.
QString ruleText(const AccessRule &r)
{
    return QStringLiteral("%1|%2|%3|%4|%5").arg(r.id).arg(r.buCode, r.productGroup).arg(r.sortOrder).arg(r.isActive);
}

// The url field is the text as the client holds it, so the rows show whether an address was
// trimmed before it was stored or sent.
QString instructionText(const InstructionLink &l)
{
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
        .arg(l.id)
        .arg(l.buCode, l.productGroup, l.title, l.url)
        .arg(l.sortOrder)
        .arg(l.isActive);
}

QString linkText(const UsefulLink &l)
{
    return QString::fromUtf8(json::compact(l.toJson()));
}

// Recipients are joined with commas and the error comes last, so a result with no recipients and
// no error ends in "||", as in "1|Anleggsrapport.docx|0||".
QString resultText(const ReportGenerateResult &r)
{
    return QStringLiteral("%1|%2|%3|%4|%5")
        .arg(r.documentId)
        .arg(r.filename)
        .arg(r.emailSent)
        .arg(r.emailTo.join(u','), r.emailError);
}

// Applies text to each item in list order and joins the parts with ";"; an empty list gives an
// empty string, which is what rows with no matching rules expect.
template<typename T, typename F>
QString joined(const QList<T> &items, F text)
{
    QStringList parts;
    for (const T &item : items)
        parts.append(text(item));
    return parts.join(u';');
}

// Runs a call and gives back its result text, or the kind and text of its failure.
QString clientOutcome(const std::function<QString()> &call)
{
    // The handlers are tried top to bottom and each exception is reported by the first type it
    // matches; std::exception comes last, so any other standard failure still becomes text instead
    // of ending the test.
    try {
        return call();
    } catch (const OutcomeUnknownException &e) {
        // Writes whose request may have reached the server get their own prefix, so rows can tell
        // "may have landed" apart from a plain failure with the same message.
        return QStringLiteral("OutcomeUnknown: ") + e.message();
    } catch (const ApiException &e) {
        return QStringLiteral("ApiException: ") + e.message();
    } catch (const JsonTypeError &) {
        // Only the kind is kept, not the message, so rows that expect a type mismatch do not
        // depend on its wording.
        return QStringLiteral("JsonTypeError");
    } catch (const SiteReportAccessError &e) {
        return QStringLiteral("Error: ") + QString::fromUtf8(e.what());
    } catch (const std::exception &e) {
        // This is how a body that is not JSON shows up; the site report row for it checks only
        // this prefix.
        return QStringLiteral("other: ") + QString::fromUtf8(e.what());
    }
}

// How long a body of this many bytes takes at the onward rate, at the time-outs' scale: the silence
// allowed besides once it has left this computer.
qint64 onwardTime(qint64 bytes)
{
    // The bytes are multiplied by 1000 before dividing so short bodies keep millisecond precision:
    // a body of half net::kOnwardRate bytes gives 500 ms before scaling, where dividing first
    // would give 0.
    return durations::scaledTimeout(std::chrono::milliseconds(bytes * 1000 / net::kOnwardRate)).count();
}

// A small certificate on disk ("%PDF"), for the course uploads that read their file.
QString certificateFile()
{
    // Static, so one folder and one file serve every call and stay until the program ends; the
    // file is written only on the first call, when it does not yet exist.
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("bevis.pdf"));
    QFile file(path);
    // A failed open or a short write stops the whole run, since every course upload row would
    // otherwise fail for a reason that has nothing to do with the client.
    if (!file.exists() && (!file.open(QIODevice::WriteOnly) || file.write("%PDF") != 4))
        qFatal("cannot write the test certificate");
    return path;
}

// Every client operation, by name, with fixed arguments; the result as text.
QString runCall(const QString &name)
{
    // Each call builds its own clients, so nothing held in a client object carries over from one
    // row to the next.
    CoursesApi courses;
    InstructionsApi instructions;
    UsefulLinkApi links;
    SiteReportAccessApi access;
    ReportApi reports;
    VekGeneratorApi generator;
    UserDirectoryApi directory;
    UserPreferencesApi preferences;
    // Every list form is reduced to text with joined, so a row compares a whole list, in order, as
    // one string.
    const auto courseList = [](const QList<UserCourse> &l) { return joined(l, courseText); };
    const auto ruleList = [](const auto &l) { return joined(l, [](const AccessRule &r) { return ruleText(r); }); };
    const auto instructionList = [](const QList<InstructionLink> &l) { return joined(l, instructionText); };
    const auto linkList = [](const QList<UsefulLink> &l) {
        return joined(l, [](const UsefulLink &x) { return QStringLiteral("%1|%2").arg(x.id).arg(x.title); });
    };
    const auto done = [] { return QStringLiteral("ok"); };
    // Made before any name is matched, so the file exists whichever upload row runs first.
    const QString pdf = certificateFile();
    // Blanks and a tab around an address with a non-ASCII letter and a query, so the create and
    // update rows show the address trimmed before it is encoded.
    const QString url = QStringLiteral("  https://rezed.no/ø?a=1 \t");
    // One payload serves both generator calls, so their rows expect the same body.
    const Json payload = Json{{"lbu", "GRKE"}, {"documents", Json::array({"SJA"})}};

    // The names are matched one after another; each branch makes exactly one client call and turns
    // its result into the text the rows expect.
    if (name == "courses.list")
        return courseList(await(courses.fetchCurrentUserCourses()));
    if (name == "courses.create")
        return courseText(await(courses.createCurrentUserCourse(pdf, "application/pdf", "Førstehjelp",
                                                                "C:\\Users\\ola\\Kurs\\bevis.pdf")));
    if (name == "courses.rename")
        return courseText(await(courses.renameCurrentUserCourse(1, "Nytt navn")));
    // The comma operator awaits the delete for its effect and then returns "ok", so a delete that
    // throws never reaches "ok".
    if (name == "courses.delete")
        return await(courses.deleteCurrentUserCourse(1)), done();
    if (name == "courses.file")
        return QString::fromLatin1(await(courses.downloadCourseFile(1)).left(8)); // the file's signature
    if (name == "admin.courses.list")
        return courseList(await(courses.fetchAdminCourses(1)));
    // A different content type and a Unix path, with user 3, so the admin row checks that the type
    // is passed through as given and that the base name is taken from this kind of path too.
    if (name == "admin.courses.create")
        return courseText(await(courses.createAdminCourse(pdf, "application/octet-stream", "Varme arbeider",
                                                          "/home/per/sertifikat.png", 3)));
    if (name == "admin.courses.rename")
        return courseText(await(courses.renameAdminCourse(1, "Endret")));
    if (name == "admin.courses.delete")
        return await(courses.deleteAdminCourse(1)), done();

    if (name == "instructions.access")
        return QString::number(await(instructions.fetchCurrentUserHasAccess()));
    if (name == "instructions.list")
        return instructionList(await(instructions.fetchCurrentUserInstructions()));
    if (name == "admin.instructions.all")
        return instructionList(await(instructions.fetchInstructionLinks()));
    // Two blanks as the code: the row expects no bu_code query at all, the same as calling without
    // a code.
    if (name == "admin.instructions.blank")
        return instructionList(await(instructions.fetchInstructionLinks(QStringLiteral("  "))));
    if (name == "admin.instructions.lbu1")
        return instructionList(await(instructions.fetchInstructionLinks(QStringLiteral("LBU1"))));
    if (name == "admin.instructions.create")
        return instructionText(await(instructions.createInstructionLink("LBU2", "VVS", "Rørarbeid", url, 3, false)));
    if (name == "admin.instructions.update")
        return instructionText(await(instructions.updateInstructionLink(1, "LBU1", "Elektro", "Ny", url, 2, true)));
    if (name == "admin.instructions.delete")
        return await(instructions.deleteInstructionLink(1)), done();
    // A code with a blank in it, to see it percent-encoded in the query.
    if (name == "admin.moduleAccess.list")
        return ruleList(await(instructions.fetchModuleAccessRules(QStringLiteral("A B"))));
    if (name == "admin.moduleAccess.create")
        return ruleText(await(instructions.createModuleAccessRule("LBU2", "VVS", 4, true)));
    // An empty product group, to see it sent as an empty string rather than left out.
    if (name == "admin.moduleAccess.update")
        return ruleText(await(instructions.updateModuleAccessRule(1, "LBU1", "", 5, false)));
    if (name == "admin.moduleAccess.delete")
        return await(instructions.deleteModuleAccessRule(1)), done();

    if (name == "links.list")
        return linkList(await(links.fetchCurrentUserUsefulLinks()));
    if (name == "admin.links.grke")
        return linkList(await(links.fetchUsefulLinks(QStringLiteral("GRKE"))));
    // An empty QString, expected to drop the query just as the blank instruction code does.
    if (name == "admin.links.blank")
        return linkList(await(links.fetchUsefulLinks(QString())));
    if (name == "admin.links.space")
        return linkList(await(links.fetchUsefulLinks(QStringLiteral("A B"))));
    // Wrapped in a one-item list, so a created link is shown in the same id|title form as a
    // fetched list.
    if (name == "admin.links.create")
        return linkList({await(links.createUsefulLink("LBU1", "", "guest", "Vær", "https://yr.no", 2, true))});
    if (name == "admin.links.update")
        return linkList({await(links.updateUsefulLink(1, "LBU1", "Elektro", "internal", "Intranett 2",
                                                      "https://intra.no", 1, false))});
    if (name == "admin.links.delete")
        return await(links.deleteUsefulLink(1)), done();

    if (name == "access.has")
        return QString::number(await(access.fetchCurrentUserHasAccess()));
    if (name == "access.rules")
        return ruleList(await(access.fetchRules()));
    if (name == "access.create")
        return ruleText(await(access.createRule("LBU2", "VVS", 2, true)));
    if (name == "access.update")
        return ruleText(await(access.updateRule(1, "LBU1", "Elektro", 3, false)));
    if (name == "access.delete")
        return await(access.deleteRule(1)), done();

    if (name == "report.pdf")
        return resultText(await(reports.generateReportPdf(5, {"kunde@firma.no", "leder@rezed.no"})));
    // An empty recipient list is still sent, as "email_to":[].
    if (name == "report.docx")
        return resultText(await(reports.generateSiteReportDocx(5, {})));
    if (name == "report.download")
        return QString::fromLatin1(await(reports.downloadReportDocument(7)));
    if (name == "report.toDocuments")
        return QString::fromUtf8(json::compact(await(reports.saveGeneratedReportToDocuments(5)).toJson()));

    if (name == "generator.defaults")
        return QString::fromUtf8(json::compact(await(generator.fetchDocumentDefaults("GRKE", "4102"))));
    // A region name with a blank and a code with &, / and a non-ASCII letter, to check how the
    // query is encoded.
    if (name == "generator.defaultsEncoded")
        return QString::fromUtf8(json::compact(await(generator.fetchDocumentDefaults("Region Nord", "a&b/ø!"))));
    // The first four bytes of the answer are skipped, so the row compares only what follows them.
    if (name == "generator.generate")
        return QString::fromLatin1(await(generator.generateDocuments(payload)).mid(4));
    if (name == "generator.toJob")
        return QString::fromUtf8(json::compact(await(generator.generateDocumentsToJob(5, payload))));

    if (name == "directory.all")
        return joined(await(directory.fetchDirectory()), [](const UserProfile &u) { return QString::number(u.id); });
    if (name == "directory.job")
        return joined(await(directory.fetchDirectory(5)), [](const UserProfile &u) { return QString::number(u.id); });

    if (name == "prefs.board")
        return QString::number(await(preferences.fetchDocumentsShowVekBoard()));
    if (name == "prefs.setBoard")
        return await(preferences.updateDocumentsShowVekBoard(true)), done();
    if (name == "prefs.state")
        return QString::fromUtf8(json::compact(await(preferences.fetchVekGeneratorState())));
    if (name == "prefs.setState")
        return await(preferences.updateVekGeneratorState(Json{{"lbu", "GRKE"}, {"step", 2}})), done();
    // Any unmatched name gives this text, which never equals an expected result, so a mistyped row
    // name fails instead of passing.
    return QStringLiteral("unknown call ") + name;
}

// One write of a client: the request it sends and the call, which gives "ok" when the caller saw
// success and throws (or gives its own word) otherwise.
struct WriteCall
{
    QString name;
    // Method and path are what the server must see, exactly once, for a write row to pass.
    QByteArray method;
    QString path;
    // Gives "ok" only when the caller reports success; the site report and the offline sync give
    // their own words when the write was kept locally instead.
    std::function<QString()> run;
};

// Every write the clients make. Each call makes exactly one request to its path (the offline sync
// only one to the path named: its pack holds a pending job state only).
QList<WriteCall> writeCalls()
{
    // Every wrapped call returns this same text, which is what everyWriteTakesAnySuccess compares
    // against.
    const auto ok = [] { return QStringLiteral("ok"); };
    // Takes a function that creates the request task, so nothing is sent while the list is built;
    // the returned closure creates the task, awaits it and reports "ok" if nothing was thrown.
    const auto call = [ok](auto task) {
        return [ok, task] {
            await(task());
            return ok();
        };
    };
    // The certificate file is made once here and copied by value into the course uploads that read
    // it.
    const QString pdf = certificateFile();
    const QString url = QStringLiteral("https://rezed.no");
    QList<WriteCall> calls;
    // Appends one entry, turning the C strings into the entry's QString and QByteArray fields.
    const auto add = [&](const char *name, const char *method, const char *path, std::function<QString()> run) {
        calls.append(WriteCall{QString::fromLatin1(name), QByteArray(method), QString::fromLatin1(path), std::move(run)});
    };

    // The first three entries use their own closures and answer in their own words; every entry
    // after them goes through call.
    add("job state", "PUT", "/jobs/1/state", call([] { return JobStateApi().saveJobState(1, JobStateModel::empty()); }));
    add("site report", "PUT", "/jobs/1/site-report", [] {
        // saveSiteReport reports through savedToServer instead of throwing, so a write that was
        // only kept locally shows "kept as draft" and fails a row that expects "ok".
        const SiteReportSaveResult saved = await(JobStateApi().saveSiteReport(1, Json{{"notes", "x"}}));
        return saved.savedToServer ? QStringLiteral("ok") : QStringLiteral("kept as draft");
    });
    add("offline sync", "PUT", "/jobs/1/state", [] {
        const OfflineJobStore store;
        // A false return means nothing was cached, shown as "no pack"; the tests make the job
        // available offline before this closure runs, so it has something to cache.
        if (!await(store.cacheJobState(1, JobStateModel::empty(), true)))
            return QStringLiteral("no pack");
        const OfflineSyncResult result = await(store.syncPendingChanges(1));
        // Both conditions are needed: a sync that sent the state but kept the change queued shows
        // "pending".
        return result.jobStateSynced && result.pendingCount == 0 ? QStringLiteral("ok") : QStringLiteral("pending");
    });

    // Each plain call and its Accepted variant are listed separately with the same path, so both
    // forms are run against every success answer.
    add("jobs.create", "POST", "/jobs", call([] { return JobsApi().createJob("A", "B", "C", "D"); }));
    add("jobs.createAccepted", "POST", "/jobs", call([] { return JobsApi().createJobAccepted("A", "B", "C", "D"); }));
    add("jobs.update", "PUT", "/jobs/1", call([] { return JobsApi().updateJob(1, "A", "B", "C"); }));
    add("jobs.updateAccepted", "PUT", "/jobs/1", call([] { return JobsApi().updateJobAccepted(1, "A", "B", "C"); }));
    add("jobs.archive", "POST", "/jobs/1/archive", call([] { return JobsApi().archiveJob(1); }));
    add("jobs.archiveAccepted", "POST", "/jobs/1/archive", call([] { return JobsApi().archiveJobAccepted(1); }));
    add("jobs.restore", "POST", "/jobs/1/restore", call([] { return JobsApi().unarchiveJob(1); }));
    add("jobs.restoreAccepted", "POST", "/jobs/1/restore", call([] { return JobsApi().unarchiveJobAccepted(1); }));
    add("jobs.delete", "DELETE", "/jobs/1", call([] { return JobsApi().deleteJob(1); }));
    add("jobs.share", "POST", "/jobs/1/share", call([] { return JobsApi().shareJob(1, 2); }));
    add("jobs.leave", "DELETE", "/jobs/1/share/me", call([] { return JobsApi().leaveSharedJob(1); }));
    add("jobs.inviteGuest", "POST", "/jobs/1/invite-guest",
        call([] { return JobsApi().inviteGuest(1, "Gjest", "Firma", "g@firma.no", 7); }));

    add("solo.upsert", "POST", "/jobs/1/solo-work-sessions",
        call([] { return SoloWorkApi().upsertSession(1, "Alenearbeid", 2, true, 30); }));
    add("solo.checkIn", "POST", "/solo-work-sessions/5/check-in", call([] { return SoloWorkApi().checkIn(5); }));
    add("solo.deactivate", "POST", "/solo-work-sessions/5/deactivate",
        call([] { return SoloWorkApi().deactivateSession(5); }));
    add("solo.deactivateForChecklist", "POST", "/jobs/1/solo-work-sessions/deactivate",
        call([] { return SoloWorkApi().deactivateSessionForJobChecklist(1, "Alenearbeid", 2); }));
    // This entry posts to the same path as solo.upsert, not to the deactivate path used by the
    // entry above it.
    add("solo.endForRemovedChecklist", "POST", "/jobs/1/solo-work-sessions",
        call([] { return SoloWorkApi().deactivateSessionForChecklist(1, "Alenearbeid", 2); }));

    add("admin.createUser", "POST", "/admin/users",
        call([] { return AdminApi().createUser("Ny", "ny@rezed.no", "hemmelig", "D", "P", 4); }));
    add("admin.updateUser", "PUT", "/admin/users/2",
        call([] { return AdminApi().updateUser(2, "Ny", "ny@rezed.no", QStringLiteral("hemmelig"), "D", "P", 4); }));
    add("admin.deleteUser", "DELETE", "/admin/users/2", call([] { return AdminApi().deleteUser(2); }));
    add("admin.deactivateInvite", "POST", "/admin/guest-invites/1/deactivate",
        call([] { return AdminApi().deactivateGuestInvite(1); }));
    // Deleting an invite is a POST to a delete path, not an HTTP DELETE.
    add("admin.deleteInvite", "POST", "/admin/guest-invites/1/delete", call([] { return AdminApi().deleteGuestInvite(1); }));
    add("admin.grantFullAccess", "POST", "/admin/guest-invites/1/grant-full-access",
        call([] { return AdminApi().grantGuestFullAccess(1); }));
    add("admin.guestSwitch", "PUT", "/admin/guest-invite-settings",
        call([] { return AdminApi().updateGuestInviteSettings(false); }));
    add("admin.aiSave", "PUT", "/admin/ai-feature-settings",
        call([] { return AdminApi().updateAiFeatureSettings({}); }));
    add("admin.documentDefaults", "POST", "/admin/vek-document-defaults",
        call([] { return AdminApi().updateVekDocumentDefaults(Json::object(), "GRKE", "4102"); }));

    add("courses.create", "POST", "/courses",
        call([pdf] { return CoursesApi().createCurrentUserCourse(pdf, "application/pdf", "Kurs", "bevis.pdf"); }));
    add("courses.rename", "PATCH", "/courses/1", call([] { return CoursesApi().renameCurrentUserCourse(1, "Nytt"); }));
    add("courses.delete", "DELETE", "/courses/1", call([] { return CoursesApi().deleteCurrentUserCourse(1); }));
    add("admin.courses.create", "POST", "/admin/courses",
        call([pdf] { return CoursesApi().createAdminCourse(pdf, "application/pdf", "Kurs", "bevis.pdf", 3); }));
    add("admin.courses.createAccepted", "POST", "/admin/courses",
        call([pdf] { return CoursesApi().createAdminCourseAccepted(pdf, "application/pdf", "Kurs", "bevis.pdf", 3); }));
    add("admin.courses.rename", "PATCH", "/admin/courses/1", call([] { return CoursesApi().renameAdminCourse(1, "Nytt"); }));
    add("admin.courses.renameAccepted", "PATCH", "/admin/courses/1",
        call([] { return CoursesApi().renameAdminCourseAccepted(1, "Nytt"); }));
    add("admin.courses.delete", "DELETE", "/admin/courses/1", call([] { return CoursesApi().deleteAdminCourse(1); }));

    add("instructions.create", "POST", "/admin/instructions",
        call([url] { return InstructionsApi().createInstructionLink("L", "P", "T", url, 1, true); }));
    add("instructions.update", "PUT", "/admin/instructions/1",
        call([url] { return InstructionsApi().updateInstructionLink(1, "L", "P", "T", url, 1, true); }));
    add("instructions.saveAccepted", "PUT", "/admin/instructions/1",
        call([url] { return InstructionsApi().saveInstructionLinkAccepted(1, "L", "P", "T", url, 1, true); }));
    add("instructions.delete", "DELETE", "/admin/instructions/1",
        call([] { return InstructionsApi().deleteInstructionLink(1); }));
    add("moduleAccess.create", "POST", "/admin/instruction-module-access",
        call([] { return InstructionsApi().createModuleAccessRule("L", "P", 1, true); }));
    add("moduleAccess.update", "PUT", "/admin/instruction-module-access/1",
        call([] { return InstructionsApi().updateModuleAccessRule(1, "L", "P", 1, true); }));
    // With std::nullopt as the id the accepted save posts to the collection; with an id, as
    // access.saveAccepted shows, it puts to the rule's own path.
    add("moduleAccess.saveAccepted", "POST", "/admin/instruction-module-access",
        call([] { return InstructionsApi().saveModuleAccessRuleAccepted(std::nullopt, "L", "P", 1, true); }));
    add("moduleAccess.delete", "DELETE", "/admin/instruction-module-access/1",
        call([] { return InstructionsApi().deleteModuleAccessRule(1); }));

    add("links.create", "POST", "/admin/useful-links",
        call([url] { return UsefulLinkApi().createUsefulLink("L", "P", "internal", "T", url, 1, true); }));
    add("links.update", "PUT", "/admin/useful-links/1",
        call([url] { return UsefulLinkApi().updateUsefulLink(1, "L", "P", "internal", "T", url, 1, true); }));
    add("links.saveAccepted", "POST", "/admin/useful-links",
        call([url] { return UsefulLinkApi().saveUsefulLinkAccepted(std::nullopt, "L", "P", "internal", "T", url, 1, true); }));
    add("links.delete", "DELETE", "/admin/useful-links/1", call([] { return UsefulLinkApi().deleteUsefulLink(1); }));

    add("access.create", "POST", "/admin/site-report-access",
        call([] { return SiteReportAccessApi().createRule("L", "P", 1, true); }));
    add("access.update", "PUT", "/admin/site-report-access/1",
        call([] { return SiteReportAccessApi().updateRule(1, "L", "P", 1, true); }));
    add("access.saveAccepted", "PUT", "/admin/site-report-access/1",
        call([] { return SiteReportAccessApi().saveRuleAccepted(1, "L", "P", 1, true); }));
    add("access.delete", "DELETE", "/admin/site-report-access/1", call([] { return SiteReportAccessApi().deleteRule(1); }));

    add("messages.read", "POST", "/messages/3/read", call([] { return MessagesApi().markAsRead(3); }));
    add("messages.toAdmin", "POST", "/messages/to-admin",
        call([] { return MessagesApi().sendMessageToAdmin("T", "B", "feedback"); }));
    add("messages.create", "POST", "/admin/messages", call([] { return MessagesApi().createAdminMessage("T", "B", {}); }));
    add("messages.delete", "DELETE", "/admin/messages/3", call([] { return MessagesApi().deleteAdminMessage(3); }));

    add("abra.update", "PUT", "/admin/abras/1",
        call([] { return AbraApi().updateAbraMetadata(1, "T", "A", "1", "L", "P", "F"); }));
    add("abra.delete", "DELETE", "/admin/abras/1", call([] { return AbraApi().deleteAbra(1); }));
    add("abra.import", "POST", "/admin/abras/import-single",
        call([] { return AbraApi().importSingleAbraFile("abra.xlsx", QByteArray("PK")); }));

    add("documents.upload", "POST", "/jobs/1/documents/upload",
        call([] { return DocumentsApi().uploadDocument(1, QByteArray("%PDF"), "application/pdf", "a.pdf", std::nullopt); }));
    add("documents.createFolder", "POST", "/jobs/1/document-folders",
        call([] { return DocumentsApi().createFolder(1, "Mappe", std::nullopt); }));
    add("documents.rename", "PUT", "/job-documents/4/rename", call([] { return DocumentsApi().renameDocument(4, "b.pdf"); }));
    add("documents.move", "PUT", "/job-documents/4/move", call([] { return DocumentsApi().moveDocument(4, 2); }));
    add("documents.delete", "DELETE", "/job-documents/4", call([] { return DocumentsApi().deleteDocument(4); }));
    add("documents.renameFolder", "PUT", "/job-document-folders/2/rename",
        call([] { return DocumentsApi().renameFolder(2, "Ny"); }));
    add("documents.deleteFolder", "DELETE", "/job-document-folders/2", call([] { return DocumentsApi().deleteFolder(2); }));
    add("documents.psiSignature", "POST", "/jobs/1/psi-signatures",
        call([] { return DocumentsApi().createPsiSignature(1, "Ola", {"Punkt"}, {}); }));

    add("report.toDocuments", "POST", "/jobs/1/generate-report-pdf-to-documents",
        call([] { return ReportApi().saveGeneratedReportToDocuments(1); }));
    add("generator.toJob", "POST", "/vek-generator/generate-documents-to-job/1",
        call([] { return VekGeneratorApi().generateDocumentsToJob(1, Json{{"documents", Json::array()}}); }));
    // Both preference writes share one path and method; only their bodies differ.
    add("prefs.board", "PUT", "/users/me/preferences", call([] { return UserPreferencesApi().updateDocumentsShowVekBoard(true); }));
    add("prefs.state", "PUT", "/users/me/preferences",
        call([] { return UserPreferencesApi().updateVekGeneratorState(Json{{"step", 1}}); }));
    add("password change", "POST", "/auth/change-password", call([] {
        // The password change goes straight through ApiClient, so the path is given twice: once to
        // send and once for the row to check.
        return ApiClient().postJsonAccepted("/auth/change-password", Json{{"new_password", "hemmelig"}});
    }));
    return calls;
}

// The answers every write takes as a success, and the redirects to another origin that none of
// them follows.
enum class WriteAnswer { Accepted, RedirectElsewhere };

// Adds rows for each write in turn; a row stores the write's index in writeCalls(), which the test
// calls again, so that list must come out in the same order every time.
void addWriteRows(WriteAnswer kind)
{
    QTest::addColumn<int>("call");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    const QList<WriteCall> calls = writeCalls();
    for (qsizetype i = 0; i < calls.size(); ++i) {
        const QByteArray name = calls[i].name.toUtf8();
        if (kind == WriteAnswer::Accepted) {
            // acceptedAnswers() supplies each success status and body the writes must take; a row
            // is named after the write and the answer.
            for (const AcceptedAnswer &answer : acceptedAnswers())
                QTest::addRow("%s: %s", name.constData(), answer.name) << int(i) << answer.status << answer.body;
        } else {
            // Three redirect statuses: 302, plus 307 and 308, which by the HTTP rules keep the
            // method and body when followed, so following one would resend the body.
            QTest::addRow("%s: 302", name.constData()) << int(i) << 302 << QByteArray();
            QTest::addRow("%s: 307", name.constData()) << int(i) << 307 << QByteArray();
            QTest::addRow("%s: 308", name.constData()) << int(i) << 308 << QByteArray();
        }
    }
}

} // namespace

// Each slot ending in _data fills the rows for the slot of the same name, and QTest runs the slots
// in the order they are declared here.
class ClientsTest : public QObject
{
    Q_OBJECT
private slots:
    void requests_data();
    void requests();
    void uploadBodies_data();
    void uploadBodies();
    void uploadsRefused_data();
    void uploadsRefused();
    void answers_data();
    void answers();
    void longTimeouts_data();
    void longTimeouts();
    void decodeCourseText_data();
    void decodeCourseText();
    void courseWithoutTimeReadsNow();
    void usefulLinkWriter_data();
    void usefulLinkWriter();
    void siteReportAccessStatus_data();
    void siteReportAccessStatus();
    void siteReportAccessRequests();
    void siteReportAccessWithoutToken();
    void siteReportAccessTimesOut();
    void settingsFolder_data();
    void settingsFolder();
    void emailValidity_data();
    void emailValidity();
    void emailHistoryOrder();
    void emailHistoryOnlyInvalid();
    void emailHistoryCap();
    void emailHistoryBrokenFile_data();
    void emailHistoryBrokenFile();
    void emailHistoryForget();
    void emailHistoryWriteFailure();
    void courseFileName_data();
    void courseFileName();
    void everyWriteTakesAnySuccess_data();
    void everyWriteTakesAnySuccess();
    void noWriteFollowsAnotherOrigin_data();
    void noWriteFollowsAnotherOrigin();
    void fileTransfersKeepTheirPace_data();
    void fileTransfersKeepTheirPace();
    void deadUploadBesideAnother();
    void uploadAfterAnotherRequest_data();
    void uploadAfterAnotherRequest();
    void uploadSentAgainAfterAReset_data();
    void uploadSentAgainAfterAReset();
    void uploadTakenThenDropped_data();
    void uploadTakenThenDropped();
    void fileAnswersAreWhole_data();
    void fileAnswersAreWhole();
    void slowDiskHoldsNoTransfer_data();
    void slowDiskHoldsNoTransfer();
    void writesNeverWaitForReaders_data();
    void writesNeverWaitForReaders();
    void errorAnswersAreKeptInPart_data();
    void errorAnswersAreKeptInPart();
};

// What each operation sends (method, target exactly as sent, body with its key order) and how the
// stand-in server's answer reads.
void ClientsTest::requests_data()
{
    // Each row gives the runCall name, the method and target the server must record, the exact
    // body bytes, and the text the call must return.
    QTest::addColumn<QString>("call");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("result");

    const QByteArray pdf = "JVBERg==";
    // The demo data holds three courses of user 1 and six in all, so a new course gets id 7.
    const QString ownCourses = "1|Ola Nordmann|Arbeid i høyden|hoyde.pdf|application/pdf;"
                                    "2|Ola Nordmann|Førstehjelp|Kursbevis førstehjelp.jpg|image/jpeg;"
                                    "3|Ola Nordmann|Varme arbeider|varme-arbeider.docx|"
                                    "application/vnd.openxmlformats-officedocument.wordprocessingml.document";
    // The same three courses answer both the own-course list and the admin list for user 1.
    QTest::newRow("own courses") << "courses.list" << QByteArray("GET") << QByteArray("/courses") << QByteArray()
                                 << ownCourses;
    // The client was given a full Windows path; only its last part goes out as filename, and the
    // file's own bytes go out as content_base64.
    QTest::newRow("create own course, base name only")
        << "courses.create" << QByteArray("POST") << QByteArray("/courses")
        << QByteArray(R"({"course_name":"Førstehjelp","filename":"bevis.pdf","content_base64":"JVBERg==","content_type":"application/pdf"})")
        << "7|Ola Nordmann|Førstehjelp|bevis.pdf|application/pdf";
    // Only the new name is sent; the answer keeps the course's file name and type.
    QTest::newRow("rename own course") << "courses.rename" << QByteArray("PATCH") << QByteArray("/courses/1")
                                       << QByteArray(R"({"course_name":"Nytt navn"})")
                                       << "1|Ola Nordmann|Nytt navn|hoyde.pdf|application/pdf";
    QTest::newRow("delete own course") << "courses.delete" << QByteArray("DELETE") << QByteArray("/courses/1")
                                       << QByteArray() << "ok";
    QTest::newRow("course file") << "courses.file" << QByteArray("GET") << QByteArray("/courses/1/file") << QByteArray()
                                 << "%PDF-1.4";
    // user_id in the query picks whose courses are listed.
    QTest::newRow("admin: a user's courses") << "admin.courses.list" << QByteArray("GET")
                                             << QByteArray("/admin/courses?user_id=1") << QByteArray()
                                             << ownCourses;
    // user_id comes first in the admin body, ahead of the fields that the own-course body also
    // has.
    QTest::newRow("admin: create course")
        << "admin.courses.create" << QByteArray("POST") << QByteArray("/admin/courses")
        << QByteArray(R"({"user_id":3,"course_name":"Varme arbeider","filename":"sertifikat.png","content_base64":"JVBERg==","content_type":"application/octet-stream"})")
        << "7|Per Arbeider|Varme arbeider|sertifikat.png|application/octet-stream";
    QTest::newRow("admin: rename course") << "admin.courses.rename" << QByteArray("PATCH")
                                          << QByteArray("/admin/courses/1") << QByteArray(R"({"course_name":"Endret"})")
                                          << "1|Ola Nordmann|Endret|hoyde.pdf|application/pdf";
    QTest::newRow("admin: delete course") << "admin.courses.delete" << QByteArray("DELETE")
                                          << QByteArray("/admin/courses/1") << QByteArray() << "ok";

    // The access flag comes back as a number, "1" for true.
    QTest::newRow("instructions access") << "instructions.access" << QByteArray("GET")
                                         << QByteArray("/instructions/access") << QByteArray() << "1";
    QTest::newRow("own instructions") << "instructions.list" << QByteArray("GET") << QByteArray("/instructions")
                                      << QByteArray()
                                      << "1|LBU1|Elektro|Låsing og merking|https://rezed.no/instrukser/lasing.pdf|1|1;"
                                         "2|LBU1||Arbeid nær spenning|https://rezed.no/instrukser/spenning.pdf|2|1";
    // With no code the full list of four comes back, including an inactive one that ends in 0.
    QTest::newRow("admin instructions, no code") << "admin.instructions.all" << QByteArray("GET")
                                                 << QByteArray("/admin/instructions") << QByteArray()
                                                 << "1|LBU1|Elektro|Låsing og merking|https://rezed.no/instrukser/lasing.pdf|1|1;"
                                         "2|LBU1||Arbeid nær spenning|https://rezed.no/instrukser/spenning.pdf|2|1;"
                                         "3|GRLU|4101,4102|Arbeid i høyden|https://rezed.no/instrukser/hoyde.pdf|1|1;"
                                         "4|ALL||Varme arbeider|https://rezed.no/instrukser/varme-arbeider.pdf|3|0";
    // A code made only of blanks gives the same target and the same four instructions as no code.
    QTest::newRow("admin instructions, blank code") << "admin.instructions.blank" << QByteArray("GET")
                                                    << QByteArray("/admin/instructions") << QByteArray()
                                                    << "1|LBU1|Elektro|Låsing og merking|https://rezed.no/instrukser/lasing.pdf|1|1;"
                                         "2|LBU1||Arbeid nær spenning|https://rezed.no/instrukser/spenning.pdf|2|1;"
                                         "3|GRLU|4101,4102|Arbeid i høyden|https://rezed.no/instrukser/hoyde.pdf|1|1;"
                                         "4|ALL||Varme arbeider|https://rezed.no/instrukser/varme-arbeider.pdf|3|0";
    // A real code is sent as bu_code and narrows the list to that code's two instructions.
    QTest::newRow("admin instructions, LBU1") << "admin.instructions.lbu1" << QByteArray("GET")
                                              << QByteArray("/admin/instructions?bu_code=LBU1") << QByteArray()
                                              << "1|LBU1|Elektro|Låsing og merking|https://rezed.no/instrukser/lasing.pdf|1|1;"
                                         "2|LBU1||Arbeid nær spenning|https://rezed.no/instrukser/spenning.pdf|2|1";
    // The address goes out only as url_b64, trimmed, with no plain url key; the answer gives it
    // back as plain text.
    QTest::newRow("create instruction: trimmed address as url_b64 only")
        << "admin.instructions.create" << QByteArray("POST") << QByteArray("/admin/instructions")
        << QByteArray(R"({"bu_code":"LBU2","product_group":"VVS","title":"Rørarbeid","url_b64":"aHR0cHM6Ly9yZXplZC5uby_DuD9hPTE=","sort_order":3,"is_active":false})")
        << "5|LBU2|VVS|Rørarbeid|https://rezed.no/ø?a=1|3|0";
    QTest::newRow("update instruction")
        << "admin.instructions.update" << QByteArray("PUT") << QByteArray("/admin/instructions/1")
        << QByteArray(R"({"bu_code":"LBU1","product_group":"Elektro","title":"Ny","url_b64":"aHR0cHM6Ly9yZXplZC5uby_DuD9hPTE=","sort_order":2,"is_active":true})")
        << "1|LBU1|Elektro|Ny|https://rezed.no/ø?a=1|2|1";
    QTest::newRow("delete instruction") << "admin.instructions.delete" << QByteArray("DELETE")
                                        << QByteArray("/admin/instructions/1") << QByteArray() << "ok";
    // The blank is percent-encoded as %20; no rule matches, so the result is an empty string.
    QTest::newRow("module access rules, code with a blank")
        << "admin.moduleAccess.list" << QByteArray("GET") << QByteArray("/admin/instruction-module-access?bu_code=A%20B")
        << QByteArray() << "";
    QTest::newRow("create module access rule")
        << "admin.moduleAccess.create" << QByteArray("POST") << QByteArray("/admin/instruction-module-access")
        << QByteArray(R"({"bu_code":"LBU2","product_group":"VVS","sort_order":4,"is_active":true})") << "4|LBU2|VVS|4|1";
    // The empty product group is sent as "" and comes back empty in the rule text.
    QTest::newRow("update module access rule")
        << "admin.moduleAccess.update" << QByteArray("PUT") << QByteArray("/admin/instruction-module-access/1")
        << QByteArray(R"({"bu_code":"LBU1","product_group":"","sort_order":5,"is_active":false})") << "1|LBU1||5|0";
    QTest::newRow("delete module access rule") << "admin.moduleAccess.delete" << QByteArray("DELETE")
                                               << QByteArray("/admin/instruction-module-access/1") << QByteArray() << "ok";

    // The user's own list holds only some of the links; the admin rows below see all seven.
    QTest::newRow("own useful links") << "links.list" << QByteArray("GET") << QByteArray("/useful-links")
                                      << QByteArray() << "1|Intranett;3|HMS-håndbok";
    QTest::newRow("admin links, GRKE") << "admin.links.grke" << QByteArray("GET")
                                       << QByteArray("/admin/useful-links?bu_code=GRKE") << QByteArray() << "5|Kvalitetssystem";
    QTest::newRow("admin links, blank code") << "admin.links.blank" << QByteArray("GET")
                                             << QByteArray("/admin/useful-links") << QByteArray()
                                             << "1|Intranett;2|Sikkerhet for gjester;3|HMS-håndbok;4|Avvik og forbedring;5|Kvalitetssystem;"
                                                "6|Beredskapsplan;7|Verneombud";
    QTest::newRow("admin links, A B") << "admin.links.space" << QByteArray("GET")
                                      << QByteArray("/admin/useful-links?bu_code=A%20B") << QByteArray() << "";
    // Unlike instructions, useful links send the address as a plain url field.
    QTest::newRow("create useful link, plain url")
        << "admin.links.create" << QByteArray("POST") << QByteArray("/admin/useful-links")
        << QByteArray(R"({"bu_code":"LBU1","product_group":"","audience":"guest","title":"Vær","url":"https://yr.no","sort_order":2,"is_active":true})")
        << "8|Vær";
    QTest::newRow("update useful link")
        << "admin.links.update" << QByteArray("PUT") << QByteArray("/admin/useful-links/1")
        << QByteArray(R"({"bu_code":"LBU1","product_group":"Elektro","audience":"internal","title":"Intranett 2","url":"https://intra.no","sort_order":1,"is_active":false})")
        << "1|Intranett 2";
    QTest::newRow("delete useful link") << "admin.links.delete" << QByteArray("DELETE")
                                        << QByteArray("/admin/useful-links/1") << QByteArray() << "ok";

    // A read with no body; the access flag comes back as "1".
    QTest::newRow("site report access") << "access.has" << QByteArray("GET") << QByteArray("/site-report-access")
                                        << QByteArray() << "1";
    // Four rules in order, the last one inactive.
    QTest::newRow("site report rules") << "access.rules" << QByteArray("GET") << QByteArray("/admin/site-report-access")
                                       << QByteArray() << "1|LBU1||1|1;2|GRKE,GRPA||2|1;3|GRLU|4101,4102|3|1;4|ALL||4|0";
    QTest::newRow("create site report rule")
        << "access.create" << QByteArray("POST") << QByteArray("/admin/site-report-access")
        << QByteArray(R"({"bu_code":"LBU2","product_group":"VVS","sort_order":2,"is_active":true})") << "5|LBU2|VVS|2|1";
    QTest::newRow("update site report rule")
        << "access.update" << QByteArray("PUT") << QByteArray("/admin/site-report-access/1")
        << QByteArray(R"({"bu_code":"LBU1","product_group":"Elektro","sort_order":3,"is_active":false})")
        << "1|LBU1|Elektro|3|0";
    QTest::newRow("delete site report rule") << "access.delete" << QByteArray("DELETE")
                                             << QByteArray("/admin/site-report-access/1") << QByteArray() << "ok";

    QTest::newRow("risk report with recipients")
        << "report.pdf" << QByteArray("POST") << QByteArray("/jobs/5/generate-report-pdf")
        << QByteArray(R"({"email_to":["kunde@firma.no","leder@rezed.no"]})")
        << "1|Risikorapport.pdf|1|kunde@firma.no,leder@rezed.no|";
    // With no recipients, email_to is sent as []; the answer has email_sent 0 and empty recipient
    // and error fields.
    QTest::newRow("site report without recipients")
        << "report.docx" << QByteArray("POST") << QByteArray("/jobs/5/generate-site-report-docx")
        << QByteArray(R"({"email_to":[]})") << "1|Anleggsrapport.docx|0||";
    // The body is an empty JSON object, and the answer is compared as the client's own JSON form
    // of the saved document.
    QTest::newRow("risk report to documents") << "report.toDocuments" << QByteArray("POST")
                                              << QByteArray("/jobs/5/generate-report-pdf-to-documents")
                                              << QByteArray("{}")
                                              << R"({"id":13,"job_id":5,"folder_id":null,"filename":"Risikorapport.pdf","content_type":"application/pdf","file_extension":".pdf","size_bytes":588,"created_at":"2024-03-01T10:00:00.000Z","uploaded_by_name":"Ola Nordmann"})";

    // The stand-in's document defaults for a scope no administrator has set.
    const char *kDemoGeneratorDefaults = R"({"organization_plan":{"ansvarlig_for_sikkerhet":"LFS - Jonas Berg, 915 22 333","vek_radgiver":"Eva Moen / Nils Dahl","faglig_ansvarlig":"Tor Haugen","vek_leder":"Nils Dahl","kvalitetsleder":"Kari Lund","virksomhetsleder":"Lars Bakke"},"notification_plan":{"customer_control_room_phone":"73 80 00 00","nearest_hospital":"St. Olavs hospital, Trondheim"}})";
    QTest::newRow("generator defaults") << "generator.defaults" << QByteArray("GET")
                                        << QByteArray("/vek-generator/document-defaults?lbu=GRKE&lpg=4102")
                                        << QByteArray() << kDemoGeneratorDefaults;
    // Here the query is form-encoded: the blank becomes "+", while &, / and the non-ASCII letter
    // are percent-encoded and "!" is left as it is.
    QTest::newRow("generator defaults, blank as +")
        << "generator.defaultsEncoded" << QByteArray("GET")
        << QByteArray("/vek-generator/document-defaults?lbu=Region+Nord&lpg=a%26b%2F%C3%B8!") << QByteArray()
        << kDemoGeneratorDefaults;
    // The expected text is what remains once runCall has skipped the answer's first four bytes.
    QTest::newRow("generate documents") << "generator.generate" << QByteArray("POST")
                                        << QByteArray("/vek-generator/generate-documents")
                                        << QByteArray(R"({"lbu":"GRKE","documents":["SJA"]})") << " vek-dokumenter";
    // The job id is part of the path; the body is the same payload as the plain generation.
    QTest::newRow("generate into a job") << "generator.toJob" << QByteArray("POST")
                                         << QByteArray("/vek-generator/generate-documents-to-job/5")
                                         << QByteArray(R"({"lbu":"GRKE","documents":["SJA"]})") << R"({"count":1,"folder":"VEK Plandokumenter"})";

    QTest::newRow("directory") << "directory.all" << QByteArray("GET") << QByteArray("/users/directory") << QByteArray()
                               << "1;2;3";
    // A job id narrows the directory through the query.
    QTest::newRow("directory of a job") << "directory.job" << QByteArray("GET")
                                        << QByteArray("/users/directory?job_id=5") << QByteArray() << "1;2;3";

    // Preference reads and writes share one target; the body decides which preference changes.
    QTest::newRow("preference: board") << "prefs.board" << QByteArray("GET") << QByteArray("/users/me/preferences")
                                       << QByteArray() << "0";
    QTest::newRow("preference: set board") << "prefs.setBoard" << QByteArray("PUT")
                                           << QByteArray("/users/me/preferences")
                                           << QByteArray(R"({"documents_show_vek_board":true})") << "ok";
    // With no state saved, the client gives an empty object rather than failing.
    QTest::newRow("preference: generator state, none saved") << "prefs.state" << QByteArray("GET")
                                                             << QByteArray("/users/me/preferences") << QByteArray() << "{}";
    QTest::newRow("preference: set generator state")
        << "prefs.setState" << QByteArray("PUT") << QByteArray("/users/me/preferences")
        << QByteArray(R"({"vek_generator_state":{"lbu":"GRKE","step":2}})") << "ok";
}

void ClientsTest::requests()
{
    QFETCH(QString, call);
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, body);
    QFETCH(QString, result);

    // A fresh fixture for each row, so earlier rows' writes cannot shift ids such as the new
    // course's 7.
    ServerFixture fx;
    fx.signIn(1);
    QCOMPARE(clientOutcome([&] { return runCall(call); }), result);
    // Exactly one request: a client that retried, or fetched something first, would fail here even
    // with the right result.
    QCOMPARE(fx.server.requests().size(), 1);
    const RecordedRequest &sent = fx.server.lastRequest();
    QCOMPARE(sent.method, method);
    QCOMPARE(sent.target, target);
    QCOMPARE(sent.body, body);
}

// An upload's body is written straight into one buffer, the file read in chunks: the text is the
// compact JSON of the same object, the Base64 whole across chunk borders, from disk and from memory.
void ClientsTest::uploadBodies_data()
{
    QTest::addColumn<qint64>("size");
    // 786432 bytes, a multiple of 3, so a chunk turns into Base64 without padding and only the
    // last chunk can end in "=".
    const qint64 chunk = 3 * 256 * 1024;
    // Sizes 0 to 3 cover every padding case, and the rows at and around one and two chunks cover
    // the joins, with remainders of 2, 0 and 1 after dividing by 3.
    for (const qint64 size : {qint64(0), qint64(1), qint64(2), qint64(3), chunk - 1, chunk, chunk + 1, 2 * chunk + 2})
        QTest::addRow("%lld bytes", static_cast<long long>(size)) << size;
}

void ClientsTest::uploadBodies()
{
    QFETCH(qint64, size);
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 251) & 0xff);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("fil.bin"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), size);
    file.close();

    // A name with a non-ASCII letter, quotes and a line break tests escaping, and the nulls show
    // that only content_base64 is filled while folder_id stays null.
    const Json fields{{"name", "Ærlig \"navn\"\n"}, {"content_base64", nullptr}, {"folder_id", nullptr}, {"n", 3}};
    Json whole = fields;
    whole["content_base64"] = bytes.toBase64().toStdString();
    // The expected text is json::compact of the finished object, so both upload paths must give
    // exactly what the ordinary JSON writer would.
    const QByteArray expected = json::compact(whole);
    // The in-memory path must match byte for byte.
    QCOMPARE(upload::jsonWithBase64(fields, "content_base64", bytes).text, expected);
    // The from-disk path reads the file in pieces, so a mistake at a chunk border would show up
    // here and not above.
    const PreparedJson read = await(upload::readJsonWithBase64(upload::Kind::JobDocument, path, fields, "content_base64", {}));
    QCOMPARE(read.text, expected);
}

// A file over its kind's limit, one that cannot be read, and a read that is stopped: each upload
// fails with its own text before any request, so the stand-in server sees nothing.
void ClientsTest::uploadsRefused_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("file"); // "large", "missing" or "stopped"
    QTest::addColumn<QString>("text");
    // Course and abra uploads share a 50 MB limit and text; documents have 100 MB.
    const QString course = QStringLiteral("Filen er større enn 50 MB og kan ikke lastes opp.");
    const QString missing = QStringLiteral("Kunne ikke lese filen borte.pdf.");
    for (const char *call : {"course", "admin course", "document", "abra"}) {
        const QString text = QLatin1String(call) == QLatin1String("document")
                                 ? QStringLiteral("Filen er større enn 100 MB og kan ikke lastes opp.")
                                 : course;
        // Three rows per kind of upload: a file one byte over the limit, a file that does not
        // exist, and a read that is stopped.
        QTest::addRow("%s over the limit", call) << call << "large" << text;
        QTest::addRow("%s missing", call) << call << "missing" << missing;
        // A stopped read shows no text; it raises UploadStopped instead, which the test checks
        // separately.
        QTest::addRow("%s stopped", call) << call << "stopped" << "";
    }
    // Files made in memory (a generated report, the copy of a moved document) under the same limits.
    QTest::newRow("document from memory over the limit")
        << "document bytes" << "large" << QStringLiteral("Filen er større enn 100 MB og kan ikke lastes opp.");
    QTest::newRow("abra from memory over the limit") << "abra bytes" << "large" << course;
}

void ClientsTest::uploadsRefused()
{
    QFETCH(QString, call);
    QFETCH(QString, file);
    QFETCH(QString, text);
    ServerFixture fx;
    fx.signIn(1);
    QTemporaryDir folder;
    // The limits in bytes: 104857600 for documents and 52428800 for the others; the large rows go
    // one byte over.
    const qint64 limit = call.startsWith(QLatin1String("document")) ? 100 * 1024 * 1024 : 50 * 1024 * 1024;
    QString path = folder.filePath(QStringLiteral("borte.pdf"));
    if (file != QLatin1String("missing")) {
        QFile sparse(path);
        QVERIFY(sparse.open(QIODevice::WriteOnly));
        // resize extends the file without writing its bytes, so the over-limit file is made
        // quickly; the other rows get a 10-byte file.
        QVERIFY(sparse.resize(file == QLatin1String("large") ? limit + 1 : 10));
    }
    // Set before the call for the stopped rows, so the upload is stopped before it could send
    // anything.
    const upload::StopFlag stop = upload::makeStopFlag();
    if (file == QLatin1String("stopped"))
        stop->store(true);

    QString shown;
    bool stopped = false;
    try {
        if (call == QLatin1String("course"))
            await(CoursesApi().createCurrentUserCourse(path, "application/pdf", "Kurs", path, stop));
        else if (call == QLatin1String("admin course"))
            await(CoursesApi().createAdminCourseAccepted(path, "application/pdf", "Kurs", path, 3, stop));
        else if (call == QLatin1String("document"))
            await(DocumentsApi().uploadDocumentFile(1, path, "application/pdf", "borte.pdf", std::nullopt, stop));
        else if (call == QLatin1String("document bytes"))
            await(DocumentsApi().uploadDocument(1, QByteArray(limit + 1, 'x'), "application/pdf", "borte.pdf", std::nullopt));
        else if (call == QLatin1String("abra bytes"))
            await(AbraApi().importSingleAbraFile(QStringLiteral("borte.docx"), QByteArray(limit + 1, 'x')));
        else
            await(AbraApi().importSingleAbraFileAt(path, QString(), stop));
        // Reached only if the await returned, that is if the upload was neither refused nor
        // stopped.
        QFAIL("the upload was sent");
    } catch (const upload::UploadRefused &refused) {
        shown = refused.message();
    } catch (const upload::UploadStopped &) {
        stopped = true;
    }
    // For a stopped row shown stays empty, which matches its empty expected text; for the other
    // rows stopped must stay false.
    QCOMPARE(shown, text);
    QCOMPARE(stopped, file == QLatin1String("stopped"));
    // Each refusal must come before any request is made.
    QVERIFY(fx.server.requests().isEmpty());
}

// How each client reads answers that the stand-in server is told to give.
void ClientsTest::answers_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("result");

    // A full course object with room for one more field: extra goes just before the closing brace
    // and so must start with a comma.
    const auto course = [](const char *extra) {
        return QByteArray(R"({"id":3,"user_name":"Ola","course_name":"Kurs","filename":"a.pdf","content_type":"x","created_at":"2024-03-01T10:00:00Z")")
               + extra + "}";
    };
    // The number 1 in the list is skipped and the one course object is read.
    QTest::newRow("course list skips non-objects")
        << "courses.list" << QByteArray("GET") << "/courses" << "[1," + course("") + "]" << "3|Ola|Kurs|a.pdf|x";
    // Per the row name: the id 7.9 is cut to 7, blanks around texts are removed, and missing
    // fields read as empty.
    QTest::newRow("course: twice mis-decoded ø, blanks, id 7.9")
        << "courses.list" << QByteArray("GET") << "/courses"
        << QByteArray("[{\"id\":7.9,\"course_name\":\" Kurs \xC3\x83\xC6\x92\xC3\x82\xC2\xB8 \",\"content_type\":\" a/b \"}]")
        << "7||Kurs ø||a/b";
    // A user_id given as text fails the whole list instead of being turned into a number.
    QTest::newRow("course: user_id of another kind fails")
        << "courses.list" << QByteArray("GET") << "/courses" << "[" + course(R"(,"user_id":"3")") + "]"
        << "JsonTypeError";
    QTest::newRow("course: course_name a number fails")
        << "courses.list" << QByteArray("GET") << "/courses" << QByteArray(R"([{"course_name":5}])") << "JsonTypeError";
    // An object where a list is expected fails with the client's own message, not with a type
    // error.
    QTest::newRow("course list answer not a list")
        << "courses.list" << QByteArray("GET") << "/courses" << QByteArray("{}")
        << "ApiException: Uventet svar fra serveren.";

    // Unlike courses, one non-object fails the whole instruction list.
    QTest::newRow("instruction list fails whole on a non-object")
        << "instructions.list" << QByteArray("GET") << "/instructions" << QByteArray(R"([1,{"id":1}])")
        << "JsonTypeError";
    QTest::newRow("instruction without id fails") << "instructions.list" << QByteArray("GET") << "/instructions"
                                                  << QByteArray(R"([{"title":"x"}])") << "JsonTypeError";
    // bu_code 12 is read as the text "12", null as empty, sort order 2.5 is cut to 2, and a
    // missing is_active reads as true.
    QTest::newRow("instruction: any as text, cut order, active by default")
        << "instructions.list" << QByteArray("GET") << "/instructions"
        << QByteArray(R"([{"id":4,"bu_code":12,"product_group":null,"title":"T","url":"u","sort_order":2.5}])")
        << "4|12||T|u|2|1";
    // An id written as 4.0 is refused, even though a sort order with a fraction is cut.
    QTest::newRow("instruction: id 4.0 is not an integer")
        << "instructions.list" << QByteArray("GET") << "/instructions" << QByteArray(R"([{"id":4.0}])")
        << "JsonTypeError";
    // A missing enabled flag reads as false.
    QTest::newRow("instruction access {} is false") << "instructions.access" << QByteArray("GET")
                                                    << "/instructions/access" << QByteArray("{}") << "0";
    QTest::newRow("instruction access of another kind fails")
        << "instructions.access" << QByteArray("GET") << "/instructions/access" << QByteArray(R"({"enabled":"yes"})")
        << "JsonTypeError";
    // -2.5 is cut toward zero, to -2, not rounded down to -3.
    QTest::newRow("module access rule: sort order cut")
        << "admin.moduleAccess.list" << QByteArray("GET") << "/admin/instruction-module-access"
        << QByteArray(R"([{"id":2,"bu_code":7,"sort_order":-2.5,"is_active":false}])") << "2|7||-2|0";

    // Useful links are stricter: a fractional sort order or a numeric bu_code fails instead of
    // being cut or turned into text.
    QTest::newRow("useful link: sort order 2.5 fails")
        << "links.list" << QByteArray("GET") << "/useful-links" << QByteArray(R"([{"id":1,"sort_order":2.5}])")
        << "JsonTypeError";
    QTest::newRow("useful link: bu_code a number fails")
        << "links.list" << QByteArray("GET") << "/useful-links" << QByteArray(R"([{"id":1,"bu_code":12}])")
        << "JsonTypeError";
    QTest::newRow("useful link list fails whole") << "links.list" << QByteArray("GET") << "/useful-links"
                                                  << QByteArray(R"([{"id":1},"x"])") << "JsonTypeError";

    // An empty answer reads as document 0, the PDF file name, no e-mail sent and no recipients.
    QTest::newRow("generation {}") << "report.pdf" << QByteArray("POST") << "/jobs/5/generate-report-pdf"
                                   << QByteArray("{}") << "0|Risikorapport.pdf|0||";
    // The docx call also falls back to the PDF name when the answer gives none.
    QTest::newRow("site report generation {} keeps the PDF name")
        << "report.docx" << QByteArray("POST") << "/jobs/5/generate-site-report-docx" << QByteArray("{}")
        << "0|Risikorapport.pdf|0||";
    // email_sent given as the text "true" reads as 0, and the number 1 in email_to becomes the
    // text "1".
    QTest::newRow("generation: sent as text, recipients turned into text")
        << "report.pdf" << QByteArray("POST") << "/jobs/5/generate-report-pdf"
        << QByteArray(R"({"document":null,"email_sent":"true","email_to":[1,"a@b.no"],"email_error":"SMTP nede"})")
        << "0|Risikorapport.pdf|0|1,a@b.no|SMTP nede";
    // A document that is not an object, an email_to that is not a list, or a document id given as
    // text each fail the whole result.
    QTest::newRow("generation: document of another kind fails")
        << "report.pdf" << QByteArray("POST") << "/jobs/5/generate-report-pdf" << QByteArray(R"({"document":"x"})")
        << "JsonTypeError";
    QTest::newRow("generation: email_to of another kind fails")
        << "report.pdf" << QByteArray("POST") << "/jobs/5/generate-report-pdf" << QByteArray(R"({"email_to":"a@b.no"})")
        << "JsonTypeError";
    QTest::newRow("generation: document id a text fails")
        << "report.pdf" << QByteArray("POST") << "/jobs/5/generate-report-pdf"
        << QByteArray(R"({"document":{"id":"4"}})") << "JsonTypeError";
    // A successful download is returned as the raw bytes of the answer.
    QTest::newRow("download: bytes of a 2xx answer") << "report.download" << QByteArray("GET")
                                                     << "/report-documents/7/download" << QByteArray("%PDF") << "%PDF";

    // A document_fields value that is not an object gives an empty object rather than an error.
    QTest::newRow("defaults: fields a list") << "generator.defaults" << QByteArray("GET")
                                             << "/vek-generator/document-defaults"
                                             << QByteArray(R"({"document_fields":[1]})") << "{}";
    QTest::newRow("defaults: fields a text") << "generator.defaults" << QByteArray("GET")
                                             << "/vek-generator/document-defaults"
                                             << QByteArray(R"({"document_fields":"x"})") << "{}";

    // The directory skips non-objects but fails as a whole on a profile with a bad field.
    QTest::newRow("directory skips non-objects") << "directory.all" << QByteArray("GET") << "/users/directory"
                                                 << QByteArray(R"([1,{"id":9}])") << "9";
    QTest::newRow("directory fails whole on a broken profile")
        << "directory.all" << QByteArray("GET") << "/users/directory" << QByteArray(R"([{"id":9},{"id":"x"}])")
        << "JsonTypeError";

    QTest::newRow("board preference of another kind fails")
        << "prefs.board" << QByteArray("GET") << "/users/me/preferences"
        << QByteArray(R"({"documents_show_vek_board":"yes"})") << "JsonTypeError";
    // A missing board preference reads as false.
    QTest::newRow("board preference absent is false")
        << "prefs.board" << QByteArray("GET") << "/users/me/preferences" << QByteArray("{}") << "0";
    // The saved state keeps the key order the server sent, b before a.
    QTest::newRow("generator state saved") << "prefs.state" << QByteArray("GET") << "/users/me/preferences"
                                           << QByteArray(R"({"vek_generator_state":{"b":1,"a":2}})")
                                           << R"({"b":1,"a":2})";
    // A state that is not an object reads as an empty object.
    QTest::newRow("generator state a list") << "prefs.state" << QByteArray("GET") << "/users/me/preferences"
                                            << QByteArray(R"({"vek_generator_state":[1]})") << "{}";
    // The write's answer body is not needed, so a list where an object might be expected still
    // counts as done.
    QTest::newRow("preference update answered with a list is done")
        << "prefs.setBoard" << QByteArray("PUT") << "/users/me/preferences" << QByteArray("[]") << "ok";
}

void ClientsTest::answers()
{
    QFETCH(QString, call);
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, answer);
    QFETCH(QString, result);

    ServerFixture fx;
    fx.signIn(1);
    // The scripted path carries no query, even where the call adds one, such as the module access
    // list's bu_code, so matching is by path alone.
    fx.server.script(method, path, StandinResponse::raw(answer, 200, "application/json"));
    QCOMPARE(clientOutcome([&] { return runCall(call); }), result);
}

// Generations may run longer than the usual 30 s (300 ms in tests); everything else may not.
void ClientsTest::longTimeouts_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("finishes");
    // Only the five generation calls get a longer limit; the download and the defaults read must
    // time out like any other request.
    QTest::newRow("risk report") << "report.pdf" << QByteArray("POST") << "/jobs/5/generate-report-pdf" << true;
    QTest::newRow("site report") << "report.docx" << QByteArray("POST") << "/jobs/5/generate-site-report-docx" << true;
    QTest::newRow("to documents") << "report.toDocuments" << QByteArray("POST")
                                  << "/jobs/5/generate-report-pdf-to-documents" << true;
    QTest::newRow("generate documents") << "generator.generate" << QByteArray("POST")
                                        << "/vek-generator/generate-documents" << true;
    QTest::newRow("generate into a job") << "generator.toJob" << QByteArray("POST")
                                         << "/vek-generator/generate-documents-to-job/5" << true;
    QTest::newRow("download") << "report.download" << QByteArray("GET") << "/report-documents/7/download" << false;
    QTest::newRow("defaults") << "generator.defaults" << QByteArray("GET") << "/vek-generator/document-defaults"
                              << false;
}

void ClientsTest::longTimeouts()
{
    QFETCH(QString, call);
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(bool, finishes);
    // 600 ms is past the default (300 ms here) and well within 240 s and 480 s (2.4 s, 4.8 s).
    TimeoutScale shortTimeouts(0.01);
    ServerFixture fx;
    fx.signIn(1);
    // A 200 with an empty object, held for 600 ms, which is twice the scaled 300 ms default.
    StandinResponse slow = StandinResponse::raw("{}", 200, "application/json");
    slow.delayMs = 600;
    fx.server.script(method, path, slow);
    const QString got = clientOutcome([&] { return runCall(call); });
    // Compared as a boolean: a call that finishes may still fail for another reason, such as an
    // empty object it cannot use, as long as the failure is not the time-out.
    QCOMPARE(got == QStringLiteral("ApiException: ") + ApiClient::timeoutText(), !finishes);
}

void ClientsTest::decodeCourseText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // Builds a string with one UTF-16 unit per code point; char16_t keeps only the low 16 bits,
    // which is enough because every point listed here is below 0x10000.
    const auto cp = [](std::initializer_list<char32_t> points) {
        QString s;
        for (char32_t p : points)
            s += QChar(char16_t(p));
        return s;
    };
    // Each row pairs a sequence of code points with the letter the repair must give back.
    QTest::newRow("1") << cp({0xC3, 0xA6}) << QStringLiteral("æ");
    QTest::newRow("2") << cp({0xC3, 0xB8}) << QStringLiteral("ø");
    QTest::newRow("3") << cp({0xC3, 0xA5}) << QStringLiteral("å");
    QTest::newRow("4") << cp({0xC3, 0x86}) << QStringLiteral("Æ");
    QTest::newRow("5") << cp({0xC3, 0x98}) << QStringLiteral("Ø");
    QTest::newRow("6") << cp({0xC3, 0x85}) << QStringLiteral("Å");
    QTest::newRow("7") << cp({0xC3, 0x192, 0xC2, 0xA6}) << QStringLiteral("æ");
    QTest::newRow("8") << cp({0xC3, 0x192, 0xC2, 0xB8}) << QStringLiteral("ø");
    QTest::newRow("9") << cp({0xC3, 0x192, 0xC2, 0xA5}) << QStringLiteral("å");
    QTest::newRow("10") << cp({0xC3, 0x192, 0xE2, 0x20AC, 0xA0}) << QStringLiteral("Æ");
    QTest::newRow("11, small tilde") << cp({0xC3, 0x192, 0x2DC, 0x153}) << QStringLiteral("Ø");
    // The same as row 11 but with one unit changed; it must come back untouched, so only exact
    // known sequences are replaced.
    QTest::newRow("11 with U+00CB stays") << cp({0xC3, 0x192, 0xCB, 0x153}) << cp({0xC3, 0x192, 0xCB, 0x153});
    QTest::newRow("12") << cp({0xC3, 0x192, 0xE2, 0x20AC, 0xA6}) << QStringLiteral("Å");
    // Besides the repaired letter, the blanks around the text are removed.
    QTest::newRow("in a word, trimmed") << QStringLiteral(" Sikkerhetsoppl") + cp({0xC3, 0xA6}) + QStringLiteral("ring ")
                                        << QStringLiteral("Sikkerhetsopplæring");
}

void ClientsTest::decodeCourseText()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(vek::decodeCourseText(text), expected);
}

void ClientsTest::courseWithoutTimeReadsNow()
{
    // The clock is read before and after parsing, so a time filled in from the clock must fall
    // between the two readings.
    const DateTime before = DateTime::nowLocal();
    const UserCourse missing = UserCourse::fromJson(Json::object());
    const UserCourse unreadable = UserCourse::fromJson(Json{{"created_at", "i går"}});
    const DateTime after = DateTime::nowLocal();
    for (const UserCourse &c : {missing, unreadable}) {
        // A missing or unreadable time gives local time, not UTC.
        QVERIFY(!c.createdAt.isUtc());
        QVERIFY(c.createdAt >= before && c.createdAt <= after);
    }
    // An explicit offset is applied and the result is held in UTC: 10:00 at +02:00 becomes 08:00Z,
    // written with milliseconds.
    const UserCourse zoned = UserCourse::fromJson(Json{{"created_at", "2024-03-01T10:00:00+02:00"}});
    QVERIFY(zoned.createdAt.isUtc());
    QCOMPARE(zoned.createdAt.toIso(), QStringLiteral("2024-03-01T08:00:00.000Z"));
}

void ClientsTest::usefulLinkWriter_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("written");
    // Missing fields are written with defaults in a fixed key order: audience internal, is_active
    // true, and the epoch as local time.
    QTest::newRow("defaults") << QByteArray(R"({"id":1})")
                              << QByteArray(R"({"id":1,"bu_code":"","product_group":"","audience":"internal","title":"","url":"","sort_order":0,"is_active":true,"created_at":"1970-01-01T01:00:00.000"})");
    // Keys given in another order come out in the writer's order, and six digits of fraction are
    // cut to three.
    QTest::newRow("UTC time, microseconds dropped")
        << QByteArray(R"({"created_at":"2024-05-06T07:08:09.123456Z","is_active":false,"id":2,"audience":"guest"})")
        << QByteArray(R"({"id":2,"bu_code":"","product_group":"","audience":"guest","title":"","url":"","sort_order":0,"is_active":false,"created_at":"2024-05-06T07:08:09.123Z"})");
    // A time with no zone and no seconds is read as local and written back without a Z.
    QTest::newRow("local time") << QByteArray(R"({"id":3,"created_at":"2024-05-06 07:08"})")
                                << QByteArray(R"({"id":3,"bu_code":"","product_group":"","audience":"internal","title":"","url":"","sort_order":0,"is_active":true,"created_at":"2024-05-06T07:08:00.000"})");
    // A number where a time is expected falls back to the epoch, as a missing time does.
    QTest::newRow("unreadable time") << QByteArray(R"({"id":4,"created_at":12})")
                                     << QByteArray(R"({"id":4,"bu_code":"","product_group":"","audience":"internal","title":"","url":"","sort_order":0,"is_active":true,"created_at":"1970-01-01T01:00:00.000"})");
}

void ClientsTest::usefulLinkWriter()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, written);
    // The epoch as local time depends on the zone: compare against the program's own form of it.
    written.replace("1970-01-01T01:00:00.000", DateTime::epochLocal().toIso().toUtf8());
    // The link is read and written back, so the comparison covers both fromJson and toJson in one
    // step.
    QCOMPARE(json::compact(UsefulLink::fromJson(json::parse(input)).toJson()), written);
}

// The success status of each site-report access operation decides: exactly 200 for a read, any 2xx for a write.
void ClientsTest::siteReportAccessStatus_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("result");

    // The same rule answers every write row, so each write reads back as "9|X|Y|1|1" whatever was
    // sent.
    const QByteArray rule = R"({"id":9,"bu_code":"X","product_group":"Y","sort_order":1,"is_active":true})";
    // A 200 with no enabled field reads as no access.
    QTest::newRow("access 200 {}") << "access.has" << QByteArray("GET") << "/site-report-access" << 200
                                   << QByteArray("{}") << "0";
    QTest::newRow("access enabled of another kind")
        << "access.has" << QByteArray("GET") << "/site-report-access" << 200 << QByteArray(R"({"enabled":"yes"})")
        << "JsonTypeError";
    // A 201 on a read counts as a failure, with the same fixed text as a 500.
    QTest::newRow("access 201") << "access.has" << QByteArray("GET") << "/site-report-access" << 201
                                << QByteArray(R"({"enabled":true})")
                                << "Error: Kunne ikke hente anleggsrapport-tilgang";
    // The server's detail is not shown; the message stays the fixed one.
    QTest::newRow("access 500 with detail is not read")
        << "access.has" << QByteArray("GET") << "/site-report-access" << 500 << QByteArray(R"({"detail":"Feil"})")
        << "Error: Kunne ikke hente anleggsrapport-tilgang";
    // A read that is refused gives its own fixed text for rules.
    QTest::newRow("rules 403") << "access.rules" << QByteArray("GET") << "/admin/site-report-access" << 403
                               << QByteArray() << "Error: Kunne ikke hente anleggsrapport-regler";
    // An object where a list of rules is expected fails as a type error, and so does a list
    // holding a non-object.
    QTest::newRow("rules answer an object") << "access.rules" << QByteArray("GET") << "/admin/site-report-access"
                                            << 200 << QByteArray("{}") << "JsonTypeError";
    QTest::newRow("rules list with a non-object") << "access.rules" << QByteArray("GET")
                                                  << "/admin/site-report-access" << 200 << "[" + rule + ",1]"
                                                  << "JsonTypeError";
    QTest::newRow("create 201") << "access.create" << QByteArray("POST") << "/admin/site-report-access" << 201 << rule
                                << "9|X|Y|1|1";
    // A write the server took succeeds with any 2xx; a read keeps its exact status.
    QTest::newRow("create 200") << "access.create" << QByteArray("POST") << "/admin/site-report-access" << 200 << rule
                                << "9|X|Y|1|1";
    QTest::newRow("update 200") << "access.update" << QByteArray("PUT") << "/admin/site-report-access/1" << 200 << rule
                                << "9|X|Y|1|1";
    QTest::newRow("update 201") << "access.update" << QByteArray("PUT") << "/admin/site-report-access/1" << 201 << rule
                                << "9|X|Y|1|1";
    // A delete succeeds with 204 and with 200 alike.
    QTest::newRow("delete 204") << "access.delete" << QByteArray("DELETE") << "/admin/site-report-access/1" << 204
                                << QByteArray() << "ok";
    QTest::newRow("delete 200") << "access.delete" << QByteArray("DELETE") << "/admin/site-report-access/1" << 200
                                << QByteArray() << "ok";
    // An HTML body fails while it is parsed, with an exception outside the client's own kinds, so
    // only the prefix is checked.
    QTest::newRow("not JSON") << "access.has" << QByteArray("GET") << "/site-report-access" << 200
                              << QByteArray("<html>") << "other";
}

void ClientsTest::siteReportAccessStatus()
{
    QFETCH(QString, call);
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(QByteArray, answer);
    QFETCH(QString, result);

    ServerFixture fx;
    fx.signIn(1);
    fx.server.script(method, path, StandinResponse::raw(answer, status, "application/json"));
    const QString got = clientOutcome([&] { return runCall(call); });
    // "other" rows are matched by prefix, since the message comes from the JSON parser and is not
    // fixed here.
    if (result == QLatin1String("other"))
        QVERIFY2(got.startsWith(QLatin1String("other: ")), qPrintable(got));
    else
        QCOMPARE(got, result);
}

// Own headers (no Accept) and the address rule: one trailing "/" of the server address removed.
void ClientsTest::siteReportAccessRequests()
{
    ServerFixture fx;
    fx.signIn(1);
    SiteReportAccessApi api;
    // The signed-in user has access in the demo data, so the call returns true and its request is
    // recorded.
    QVERIFY(await(api.fetchCurrentUserHasAccess()));
    const RecordedRequest first = fx.server.lastRequest();
    QCOMPARE(first.header("Content-Type"), std::optional<QByteArray>("application/json"));
    // The bearer token sent is the session's current one.
    QCOMPARE(first.header("Authorization"), std::optional<QByteArray>("Bearer " + AuthSession::token()->toUtf8()));
    // The absence of an Accept header is checked, not only the presence of the others.
    QVERIFY(!first.header("Accept"));

    // Signed in at the address with a trailing "/" (another address is another session).
    AuthSession::setBaseUrl(fx.server.baseUrl() + QStringLiteral("/"));
    fx.signIn(1);
    const SiteReportAccessApi slashed;
    QVERIFY(await(slashed.fetchCurrentUserHasAccess()));
    // With one trailing slash removed, the path joins with a single "/", so the recorded target is
    // the bare path.
    QCOMPARE(fx.server.lastRequest().target, QByteArray("/site-report-access"));

    // Only one "/" is removed (the network layer itself then folds the pair on the wire).
    AuthSession::setBaseUrl(QStringLiteral("https://vek.rezed.no//"));
    // Two trailing slashes leave one behind, so the built address has a doubled slash; uri is
    // checked directly, so nothing is sent to that host.
    QCOMPARE(SiteReportAccessApi::uri(QStringLiteral("/site-report-access")),
             QStringLiteral("https://vek.rezed.no//site-report-access"));
    // Without an address there is no fallback; taking the address away ends the session, and the
    // request fails before anything is sent.
    AuthSession::setBaseUrl(std::nullopt);
    // With no address set, uri gives the path alone.
    QCOMPARE(SiteReportAccessApi::uri(QStringLiteral("/site-report-access")), QStringLiteral("/site-report-access"));
    // The count before the call lets the next check prove that the failing call sent nothing.
    const qsizetype sent = fx.server.requests().size();
    QCOMPARE(clientOutcome([&] { return QString::number(await(slashed.fetchCurrentUserHasAccess())); }),
             QStringLiteral("Error: ") + SessionEndedException::text());
    QCOMPARE(fx.server.requests().size(), sent);
}

void ClientsTest::siteReportAccessWithoutToken()
{
    // The fixture is never signed in; the loop tries no token and then an empty one, and both must
    // be refused the same way.
    ServerFixture fx;
    for (const std::optional<QString> &token : {std::optional<QString>(), std::optional<QString>(QString())}) {
        AuthSession::setToken(token);
        // All five site report operations, reads and writes alike, give the same not-signed-in
        // text.
        for (const char *call : {"access.has", "access.rules", "access.create", "access.update", "access.delete"})
            QCOMPARE(clientOutcome([&] { return runCall(QString::fromLatin1(call)); }), QStringLiteral("Error: Ikke logget inn"));
    }
    // No request reached the server for any of the ten calls.
    QVERIFY(fx.server.requests().isEmpty());
}

// A stalled server ends the request after the usual time-out with a plain error.
void ClientsTest::siteReportAccessTimesOut()
{
    TimeoutScale shortTimeouts(0.01);
    ServerFixture fx;
    fx.signIn(1);
    // The answer itself would grant access; only its delay makes the call fail.
    StandinResponse slow = StandinResponse::json(Json{{"enabled", true}});
    slow.delayMs = 3000; // the 30 s time-out runs 300 ms here
    fx.server.script("GET", "/site-report-access", slow);
    // The time-out reaches the caller as an Error from this client, not as an ApiException.
    QCOMPARE(clientOutcome([] { return runCall(QStringLiteral("access.has")); }),
             QStringLiteral("Error: ") + ApiClient::timeoutText());
}

void ClientsTest::settingsFolder_data()
{
    QTest::addColumn<bool>("userProfile");
    QTest::addColumn<bool>("home");
    QTest::addColumn<QString>("expected");
    // USERPROFILE wins when it is set, even with HOME set as well.
    QTest::newRow("USERPROFILE") << true << true << "profile/.ruvik";
#ifndef Q_OS_WIN
    // Off Windows, HOME is used when USERPROFILE is empty; on Windows this row is not built.
    QTest::newRow("HOME stands in") << false << true << "home/.ruvik";
#endif
    // With neither variable set, the folder goes under the current working folder.
    QTest::newRow("working folder") << false << false << "work/.ruvik";
}

void ClientsTest::settingsFolder()
{
    QFETCH(bool, userProfile);
    QFETCH(bool, home);
    QFETCH(QString, expected);
    TempHome temp;
    for (const char *dir : {"home", "work"})
        QDir(temp.path()).mkpath(QString::fromLatin1(dir));
    // An empty value must be treated like a missing variable, whichever the platform does with an
    // empty qputenv.
    qputenv("USERPROFILE", userProfile ? temp.path("profile").toUtf8() : QByteArray());
    qputenv("HOME", home ? temp.path("home").toUtf8() : QByteArray());
    // The working folder is changed only around the call and put back at once, so a failing
    // comparison does not leave the rest of the run in the temporary folder.
    const QString oldCwd = QDir::currentPath();
    QDir::setCurrent(temp.path("work"));
    const QString folder = vek::settingsFolder();
    QDir::setCurrent(oldCwd);
    // Both paths are cleaned, so separators and "." parts do not decide the comparison.
    QCOMPARE(QDir::cleanPath(folder), QDir::cleanPath(temp.path(expected)));
}

void ClientsTest::emailValidity_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("valid");
    QTest::newRow("plain") << "ola@rezed.no" << true;
    // Dots in both the local part and the domain are allowed.
    QTest::newRow("subdomains") << "a.b@c.d.e" << true;
    QTest::newRow("no @") << "ola.rezed.no" << false;
    QTest::newRow("two @") << "a@b@c.no" << false;
    QTest::newRow("nothing before @") << "@rezed.no" << false;
    QTest::newRow("no dot after @") << "ola@rezed" << false;
    // The domain must have text before its first dot and after its last.
    QTest::newRow("dot right after @") << "ola@.no" << false;
    QTest::newRow("nothing after the dot") << "ola@rezed." << false;
    QTest::newRow("blank inside") << "ola nordmann@rezed.no" << false;
    // A no-break space counts as a blank.
    QTest::newRow("no-break space inside") << QString::fromUtf16(u"ola\u00A0n@rezed.no") << false;
    // A trailing line break makes the address invalid; no trimming happens here, unlike in the
    // history.
    QTest::newRow("final line break") << "ola@rezed.no\n" << false;
}

void ClientsTest::emailValidity()
{
    QFETCH(QString, address);
    QFETCH(bool, valid);
    QCOMPARE(CustomerEmailHistory::isValidEmail(address), valid);
}

namespace {
QByteArray historyFile()
{
    QFile file(CustomerEmailHistory::filePath());
    // "<missing>" cannot be mistaken for file content, since the history is always JSON.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}
void writeHistory(const QByteArray &bytes)
{
    // The settings folder is created first so the open below can succeed in a fresh home.
    QDir().mkpath(vek::settingsFolder());
    QFile file(CustomerEmailHistory::filePath());
    // A failed QVERIFY returns only from this helper; the failure is still recorded for the
    // calling test.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}
} // namespace

void ClientsTest::emailHistoryOrder()
{
    TempHome home;
    // The history file sits in the .ruvik folder under the profile path that TempHome provides.
    QCOMPARE(CustomerEmailHistory::filePath(),
             QDir(home.path("profile/.ruvik")).filePath(QStringLiteral("customer_email_history.json")));
    writeHistory(R"({"emails":["c@x.no"]})");
    // Each valid address is trimmed and lowercased, invalid ones are dropped, and each remembered
    // one moves to the front in turn, so the last one given comes first: e, then a, then the older
    // c.
    QCOMPARE(CustomerEmailHistory::rememberAll({"  A@Firma.NO ", "ugyldig", "e@x.no"}),
             QStringList({"e@x.no", "a@firma.no", "c@x.no"}));
    // An address already stored, in any case, moves to the front instead of being added twice.
    QCOMPARE(CustomerEmailHistory::rememberAll({"C@X.NO"}), QStringList({"c@x.no", "e@x.no", "a@firma.no"}));
    // The file holds just the one key, in compact form, in the same order as the returned list.
    QCOMPARE(historyFile(), QByteArray(R"({"emails":["c@x.no","e@x.no","a@firma.no"]})"));
    QCOMPARE(CustomerEmailHistory::load(), QStringList({"c@x.no", "e@x.no", "a@firma.no"}));
}

void ClientsTest::emailHistoryOnlyInvalid()
{
    TempHome home;
    // With nothing valid, nothing is written and no file is created.
    QCOMPARE(CustomerEmailHistory::rememberAll({"ola.rezed.no", "ola@rezed", "ola n@rezed.no"}), QStringList());
    QCOMPARE(historyFile(), QByteArray("<missing>"));
    writeHistory(R"({"emails":["C@X.NO"]})");
    // With nothing valid, the stored list is returned lowercased, while the file keeps its own
    // capitals.
    QCOMPARE(CustomerEmailHistory::rememberAll({"", "x"}), QStringList({"c@x.no"}));
    QCOMPARE(historyFile(), QByteArray(R"({"emails":["C@X.NO"]})"));
}

void ClientsTest::emailHistoryCap()
{
    TempHome home;
    QStringList stored;
    // 24 addresses, the most the history keeps.
    for (int i = 1; i <= 24; ++i)
        stored.append(QStringLiteral("a%1@x.no").arg(i));
    // Given in reverse, so the last one given, a1, ends up first and the stored order reads a1 to
    // a24.
    CustomerEmailHistory::rememberAll(QStringList(stored.crbegin(), stored.crend()));
    QCOMPARE(CustomerEmailHistory::load(), stored);
    // A 25th address goes in front and a24, the oldest, falls off, leaving a23 last.
    const QStringList after = CustomerEmailHistory::rememberAll({"ny@x.no"});
    QCOMPARE(after.size(), 24);
    QCOMPARE(after.first(), QStringLiteral("ny@x.no"));
    QCOMPARE(after.last(), QStringLiteral("a23@x.no"));
    QCOMPARE(CustomerEmailHistory::load(), after);

    // A longer file loads only its first 24 addresses.
    writeHistory(json::compact(Json{{"emails", json::fromVariant(QVariant(stored + QStringList{"b@x.no"}))}}));
    // Only the first 24 of the 25 in the file are loaded; b comes last, so it is the one cut.
    QCOMPARE(CustomerEmailHistory::load(), stored);
}

void ClientsTest::emailHistoryBrokenFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("loaded");
    // Each broken shape loads as an empty list instead of raising.
    QTest::newRow("top level a list") << QByteArray(R"(["a@x.no"])") << QStringList();
    QTest::newRow("emails a text") << QByteArray(R"({"emails":"a@x.no"})") << QStringList();
    QTest::newRow("not JSON") << QByteArray("{\"emails\":[") << QStringList();
    // A byte that is not UTF-8 makes the whole file read as empty, not only that one entry.
    QTest::newRow("not UTF-8") << QByteArray("{\"emails\":[\"\xFF@x.no\"]}") << QStringList();
    QTest::newRow("emails null") << QByteArray(R"({"emails":null})") << QStringList();
    // Entries are trimmed, lowercased and deduplicated keeping the first place, and numbers, nulls
    // and invalid addresses are dropped.
    QTest::newRow("capitals, blanks, repeats, invalid and other kinds")
        << QByteArray(R"({"emails":[" B@X.NO ","b@x.no",12,null,"ugyldig","a@x.no"]})")
        << QStringList({"b@x.no", "a@x.no"});
}

void ClientsTest::emailHistoryBrokenFile()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, loaded);
    TempHome home;
    writeHistory(content);
    // Loading a broken file must not raise.
    QCOMPARE(CustomerEmailHistory::load(), loaded);
    // Remembering over a broken file starts a fresh list.
    QCOMPARE(CustomerEmailHistory::rememberAll({"ny@x.no"}), QStringList({"ny@x.no"}) + loaded);
}

void ClientsTest::emailHistoryForget()
{
    TempHome home;
    // Forgetting with no file writes an empty list, so the file exists afterwards.
    QCOMPARE(CustomerEmailHistory::forget("a@x.no"), QStringList());
    QCOMPARE(historyFile(), QByteArray(R"({"emails":[]})"));
    CustomerEmailHistory::rememberAll({"b@x.no", "a@x.no"});
    // The address is trimmed and lowercased before it is matched.
    QCOMPARE(CustomerEmailHistory::forget("  A@X.NO "), QStringList({"b@x.no"}));
    QCOMPARE(historyFile(), QByteArray(R"({"emails":["b@x.no"]})"));
    // An unknown address leaves the list as it was.
    QCOMPARE(CustomerEmailHistory::forget("z@x.no"), QStringList({"b@x.no"}));
}

// A write that cannot happen raises; the file is never left half written.
void ClientsTest::emailHistoryWriteFailure()
{
    TempHome home;
    writeHistory(R"({"emails":["b@x.no"]})");
    // The file and then the folder are removed, so a plain file can take the folder's name and
    // every later write into the folder fails.
    QFile::remove(CustomerEmailHistory::filePath());
    QDir().rmdir(vek::settingsFolder());
    QFile blocker(vek::settingsFolder());
    QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    // thrownText gives the message of the exception; a non-empty text shows that both calls raise
    // with a message instead of failing quietly.
    QVERIFY(!thrownText<std::runtime_error>([] { CustomerEmailHistory::rememberAll({"a@x.no"}); }).isEmpty());
    QVERIFY(!thrownText<std::runtime_error>([] { CustomerEmailHistory::forget("a@x.no"); }).isEmpty());
    // load on the blocked path gives an empty list instead of raising.
    QCOMPARE(CustomerEmailHistory::load(), QStringList());
}

void ClientsTest::courseFileName_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::newRow("windows path") << "C:\\Users\\ola\\bevis.pdf" << "bevis.pdf";
    QTest::newRow("unix path") << "/home/ola/kurs/bevis.pdf" << "bevis.pdf";
    // Both separators count, whichever of them comes last.
    QTest::newRow("mixed") << "C:/a\\b/c.png" << "c.png";
    QTest::newRow("bare name") << "bevis.pdf" << "bevis.pdf";
}

void ClientsTest::courseFileName()
{
    QFETCH(QString, path);
    QFETCH(QString, name);
    QCOMPARE(CoursesApi::fileNameOf(path), name);
}

// The slots defined after this line still belong to the class declared above, so their place after
// the main macro does not matter.
VEK_TEST_MAIN(ClientsTest)
void ClientsTest::everyWriteTakesAnySuccess_data()
{
    // One row for each write and each success answer, made by addWriteRows.
    addWriteRows(WriteAnswer::Accepted);
}

// A write the server took is a success whatever the answer carries; the caller goes on with what
// it sent.
void ClientsTest::everyWriteTakesAnySuccess()
{
    QFETCH(int, call);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    ServerFixture fx;
    fx.signIn(1);
    TempHome home;
    // Fetched again by index, which holds only because writeCalls builds the same list in the same
    // order each time.
    const WriteCall write = writeCalls().at(call);
    // The offline sync needs the job available offline before it has anything to send; the
    // requests this setup makes are cleared next.
    if (write.name == "offline sync")
        await(OfflineJobStore().enableOfflineForJob(demoJob(fx.server, 1)));
    // Cleared after the setup, so only the write's own requests are counted.
    fx.server.clearRequests();
    fx.server.script(write.method, write.path, acceptedAnswer(status, body), -1);
    QCOMPARE(clientOutcome(write.run), QStringLiteral("ok"));
    // requestsTo counts only that method and path, so a second attempt at the same path fails the
    // row.
    QCOMPARE(fx.server.requestsTo(write.method, write.path).size(), 1);
}

void ClientsTest::noWriteFollowsAnotherOrigin_data()
{
    addWriteRows(WriteAnswer::RedirectElsewhere);
}

// A redirect to another address (here another host name and port) is not followed: the other
// server sees nothing, so neither the token nor the body, and the caller gets the text of a server
// it cannot reach.
void ClientsTest::noWriteFollowsAnotherOrigin()
{
    QFETCH(int, call);
    QFETCH(int, status);
    ServerFixture fx;
    fx.signIn(1);
    TempHome home;
    // A second server on another port, there to receive the redirect if it were followed.
    StandinServer elsewhere;
    QVERIFY(elsewhere.listen());
    const WriteCall write = writeCalls().at(call);
    if (write.name == "offline sync")
        await(OfflineJobStore().enableOfflineForJob(demoJob(fx.server, 1)));
    StandinResponse redirect = StandinResponse::empty(status);
    // An absolute Location with the other server's port and the same path, so only the origin
    // differs from the write's own address.
    redirect.headers.append({"Location", QStringLiteral("http://localhost:%1%2").arg(elsewhere.port()).arg(write.path).toUtf8()});
    fx.server.script(write.method, write.path, redirect, -1);
    const QString seen = clientOutcome(write.run);
    // The two writes that keep a local copy may report their own word instead of the unreachable
    // text.
    QVERIFY2(seen.endsWith(ApiClient::unreachableText()) || seen == "kept as draft" || seen == "pending",
             qPrintable(seen));
    // The deciding check: the other server must have seen no request at all.
    QVERIFY(elsewhere.requests().isEmpty());
}

// A file moves for as long as bytes keep moving: its time-out bounds silence, and a window that
// moves too little (net::kSlowWindow, net::kSlowWindowBytes), not the whole transfer. An upload's
// bytes count as the server takes them, not as the system does; through a proxy, as the proxy
// takes them; sent again on a new connection after a reset, as the server takes them there. A
// write whose 2xx status came is a success whatever follows. Every other request
// keeps its whole-exchange limit.
// Time-outs run at a tenth (the 30 s silence is 3 s, the 60 s window 6 s) and the server's pace at
// ten times its rate, so the rates meet the rules as they would at full time: 256 KB/s here is
// 25 KB/s, a byte every 2 s a byte every 20 s.
void ClientsTest::fileTransfersKeepTheirPace_data()
{
    QTest::addColumn<QString>("transfer");
    // Values other than "1" or "0" are the exact failure text the row expects.
    QTest::addColumn<QString>("expected"); // "1": whole, "0": a success without a record
    const QString timedOut = QStringLiteral("ApiException: ") + ApiClient::timeoutText();
    // 2 MB in 82 s: longer than the least-rate ceiling that cut it at 62 s.
    QTest::newRow("document download at 25 KB/s") << "download" << "1";
    // Per the settings below, the download falls silent after a third of the file, so the silence
    // limit must cut it.
    QTest::newRow("document download gone silent") << "download, silent" << timedOut;
    // A byte every 2 s here still moves, so only the slow-window rule can end it.
    QTest::newRow("document download dripping a byte every 20 s") << "download, dripping" << timedOut;
    // The system takes the body at once, the server reads it for 82 s, then its 201 comes: past
    // the ceiling recomputed at its headers.
    QTest::newRow("document upload at 25 KB/s") << "upload" << "1";
    // A proxy with small buffers passes the body on as the server reads it, for 82 s: the
    // upload's connection goes to the proxy, at a port nothing else here connects to, or at the
    // address's port.
    QTest::newRow("document upload at 25 KB/s through a proxy") << "upload through a proxy" << "1";
    // The same as the proxy row above, but with the proxy at the address's own port instead of the
    // default one.
    QTest::newRow("document upload at 25 KB/s through a proxy at the address's port")
        << "upload through a proxy at the address's port" << "1";
    // Its connection reset after 1 MB while the toolkit still hands the body over: the toolkit
    // sends it again on a new connection, read for 164 s.
    QTest::newRow("document upload reset midway, sent again at 25 KB/s") << "upload, reset midway" << "1";
    // The server reads part of the body at the line's pace and then stops taking bytes, so the
    // upload never arrives whole and is cut as a plain time-out, not as one whose outcome is
    // unknown.
    QTest::newRow("document upload no longer taken") << "upload, no longer taken" << timedOut;
    // The server has the whole body: it may have stored it, and the body's time at the onward
    // rate is allowed besides.
    QTest::newRow("document upload taken whole, never answered") << "upload, never answered"
                                                                 << QStringLiteral("OutcomeUnknown: ") + ApiClient::timeoutText();
    // The 201 arrives byte by byte, cut after ten bytes, or silent after ten; the status came
    // first, so each is a success, and "0" shows that no record was read from it.
    QTest::newRow("document upload's 201 dripping") << "upload, answer dripping" << "0";
    QTest::newRow("document upload's 201 cut short") << "upload, answer cut" << "0";
    QTest::newRow("document upload's 201 gone silent") << "upload, answer silent" << "0";
    // A list keeps its whole-exchange limit: a 2 MB answer that needs 82 s at full time must time
    // out even though its bytes keep moving.
    QTest::newRow("a list, slow and steady") << "list" << timedOut;
}

void ClientsTest::fileTransfersKeepTheirPace()
{
    QFETCH(QString, transfer);
    QFETCH(QString, expected);
    // Time-outs run at a tenth: the 30 s limit is 3 s and the 60 s window 6 s.
    TimeoutScale shortTimeouts(0.1);
    const auto limit = durations::scaledTimeout(ApiClient::kDefaultTimeout);
    const auto window = durations::scaledTimeout(net::kSlowWindow);
    ServerFixture fx;
    std::optional<ForwardingProxy> proxy;
    // Both proxy rows put a proxy with small buffers in front of the server.
    if (transfer.startsWith("upload through a proxy")) {
        proxy.emplace(fx.server.port(), ForwardingProxy::Buffers::Small);
        // A name the proxy goes to in the server's place, at a port nothing here connects to (80)
        // or at the proxy's own.
        const QString port = transfer.endsWith("address's port") ? QStringLiteral(":%1").arg(proxy->port()) : QString();
        // The .invalid name never resolves, so only the proxy, given the server's port when it was
        // made, can reach the server.
        AuthSession::setBaseUrl(QStringLiteral("http://standin.invalid") + port);
    }
    fx.signIn(1);
    // 2 MB of x with a letter every 997 bytes, so a download with bytes lost or out of place
    // cannot compare equal.
    QByteArray content(2 * 1024 * 1024, 'x');
    for (qsizetype i = 0; i < content.size(); i += 997)
        content[i] = char('a' + i % 26);
    const bool dripping = transfer.endsWith("dripping");
    const bool downloading = transfer.startsWith("download");
    const bool answering = transfer.startsWith("upload, answer");
    // The line at 25 KB/s both ways, but for the answers that keep a pace of their own.
    if (!answering)
        fx.server.throttle(scaledRate(25 * 1024));
    // Bytes per interval = rate × interval / 1000, so the server reads exactly as fast as the line
    // carries until the point where it stops.
    if (transfer.endsWith("no longer taken"))
        fx.server.setReadPace(scaledRate(25 * 1024) * StandinServer::kLineIntervalMs / 1000, StandinServer::kLineIntervalMs, 512 * 1024);
    // The connection is reset after 1 MB has passed, part way through the 4 MB body.
    if (transfer.endsWith("reset midway"))
        fx.server.resetAfter(1024 * 1024);
    // For the list, the whole content sits inside one JSON string, so the answer is still about 2
    // MB and parses as a one-item list.
    StandinResponse paced = transfer == "list" ? StandinResponse::raw("[\"" + content + "\"]", 200, "application/json")
                                               : StandinResponse::raw(content, downloading ? 200 : 201, "application/pdf");
    if (dripping) {
        // One byte every 2 s, 20 s at full time: bytes still move, but far too few for the window
        // rule.
        paced.pieceBytes = 1;
        paced.pieceIntervalMs = 2000;
    }
    if (transfer.endsWith("silent")) {
        paced.pieceBytes = 64 * 1024;
        // A download falls silent after a third of the file, an upload's answer after its first 10
        // bytes.
        paced.silentAfter = downloading ? content.size() / 3 : 10;
    }
    if (transfer.endsWith("answer cut")) { // 10 bytes of the announced length, then the connection ends
        // A Content-Length for the full size while only 10 bytes are sent.
        paced.headers.append({QByteArray("Content-Length"), QByteArray::number(content.size())});
        paced.body.truncate(10);
    }
    // The same paced answer is scripted for the download and for the list, so one StandinResponse
    // serves whichever row runs.
    fx.server.script("GET", "/job-documents/7/download", paced);
    fx.server.script("GET", "/jobs/5/documents", paced);
    // Rows that pace the answer reuse it as the upload's reply; the others get a 201 with id 9 and
    // a 2 KB pad.
    StandinResponse accepted = answering ? paced : StandinResponse::json(Json{{"id", 9}, {"pad", std::string(2048, 'p')}}, 201);
    // A held answer is never sent, so the server takes the whole body and stays silent.
    accepted.held = transfer.endsWith("never answered");
    // Every upload row posts to this one path.
    fx.server.script("POST", "/jobs/5/documents/upload", accepted);
    // 1.5 MB of file, 2 MB as Base64; one reset midway 4 MB as sent, more than the system takes
    // at once, so the toolkit still hands it over as its connection is reset.
    const QByteArray file(transfer.endsWith("reset midway") ? 3 * 1024 * 1024 : 1536 * 1024, 'p');

    QElapsedTimer clock;
    clock.start();
    const QString seen = clientOutcome([&] {
        DocumentsApi documents;
        // A download compares as "1" only when every byte matches the content.
        if (downloading)
            return QString::number(await(documents.downloadDocument(7)) == content);
        if (transfer == "list")
            return QString::number(await(documents.fetchDocuments(5)).documents.size());
        const PreparedJson body = upload::jsonWithBase64(Json{{"content_base64", nullptr}}, "content_base64", file);
        // has_value is "1" when the accepted write gave a record back and "0" when it succeeded
        // without one.
        return QString::number(await(ApiClient().postJsonAccepted(QStringLiteral("/jobs/5/documents/upload"), body)).has_value());
    });
    const qint64 took = clock.elapsed();
    // What the old least-rate ceiling (64 KB/s) gave 2 MB: its 3 s and 3.2 s.
    const qint64 oldCeiling = limit.count() + 3200;
    QCOMPARE(seen, expected);
    // A completed transfer must outlast 6.2 s, 3 s plus 3.2 s at this scale; paced at 25 KB/s it
    // takes about 8.2 s here, so a cap on the whole transfer would have cut it.
    if (transfer == "download" || (transfer.startsWith("upload") && expected == "1"))
        QVERIFY2(took > oldCeiling, qPrintable(QString::number(took)));
    // Every upload row in which the server was not stopped must have recorded the body once with
    // the exact Base64, even after a reset and a resend.
    if (!downloading && transfer != "list" && !transfer.endsWith("no longer taken")) { // the server had it whole, once
        const QList<RecordedRequest> posts = fx.server.requestsTo("POST", "/jobs/5/documents/upload");
        QCOMPARE(posts.size(), 1);
        QVERIFY(posts.constFirst().json().value("content_base64", std::string()) == file.toBase64().toStdString());
    }
    // Only rows that end in a time-out go on to the timing checks.
    if (!expected.endsWith(ApiClient::timeoutText()))
        return;
    // No time-out may come before the limit, counted from the start.
    QVERIFY(took >= limit.count());
    if (dripping) { // within two minutes, bytes still coming
        // A dripping transfer is cut by the window, so it ends between one window, 6 s, and two
        // windows.
        QVERIFY2(took >= window.count() && took < 2 * window.count(), qPrintable(QString::number(took)));
        return;
    }
    // The limit ends the exchange once it has passed, and not much later: counted from the last
    // bytes that moved for a silent transfer, from the start for a list that keeps moving. Two
    // seconds allow for a loaded machine. The server's system takes an upload's last bytes a few
    // of the line's pieces before the server reads them.
    // A body the server has whole may still be on its way beyond this computer: its time at the
    // onward rate comes on top.
    const qint64 measured = transfer == "list" ? took : fx.server.msSincePacedBytes();
    // Uploads may be seen up to 250 ms early; downloads and the list must not be early at all.
    const qint64 early = downloading || transfer == "list" ? 0 : 250;
    // Only a body the server took whole gets the onward time, worked out for the 2097152 Base64
    // bytes of 1.5 MB of file.
    const qint64 onward = transfer.endsWith("never answered") ? onwardTime(file.size() * 4 / 3) : 0;
    // So the cut must fall within [limit + onward − early, limit + onward + 2 s): for a silent
    // download, between 3000 and 4999 ms after the last bytes moved.
    QVERIFY2(measured >= limit.count() + onward - early && measured < limit.count() + onward + 2'000,
             qPrintable(QStringLiteral("the limit of %1 ms ended the exchange %2 ms after the last bytes moved")
                            .arg(limit.count() + onward).arg(measured)));
}

// Two uploads to one server at once, one of them read whole by the server and never answered:
// that one is cut within its own bound while the other still moves and then gets its answer. No
// upload is kept alive by another's bytes: each is measured by the connection it opened, and where
// two opened theirs in one instant neither can tell its own, so the dead one's silence after its
// last byte is lengthened at most by what the system could hold of its small body at 1 KB/s.
void ClientsTest::deadUploadBesideAnother()
{
    TimeoutScale shortTimeouts(0.1);
    // The limit at this scale, 3 s, which the dead upload must reach before it is cut.
    const auto limit = durations::scaledTimeout(ApiClient::kDefaultTimeout);
    ServerFixture fx;
    fx.signIn(1);
    fx.server.throttle(scaledRate(25 * 1024));
    // Held, so the small upload is taken whole and never answered.
    StandinResponse never = StandinResponse::json(Json{{"id", 8}}, 201);
    never.held = true;
    fx.server.script("POST", "/jobs/5/documents/upload", never);
    fx.server.script("POST", "/jobs/6/documents/upload", StandinResponse::json(Json{{"id", 9}}, 201));
    const Json fields{{"content_base64", nullptr}};
    // 3 KB of file, 4 KB as Base64: a body small enough to be sent in one go.
    const PreparedJson small = upload::jsonWithBase64(fields, "content_base64", QByteArray(3 * 1024, 's'));
    // 2 MB as Base64: 82 s at the line's rate.
    const PreparedJson large = upload::jsonWithBase64(fields, "content_base64", QByteArray(1536 * 1024, 'l'));
    const ApiClient movingClient;
    const ApiClient deadClient;
    // Held here and awaited only at the end, so the large upload is under way while the small one
    // is awaited.
    QCoro::Task<std::optional<Json>> moving = movingClient.postJsonAccepted(QStringLiteral("/jobs/6/documents/upload"), large);

    QElapsedTimer clock;
    clock.start();
    const QString seen = clientOutcome([&] {
        return QString::number(await(deadClient.postJsonAccepted(QStringLiteral("/jobs/5/documents/upload"), small)).has_value());
    });
    const qint64 took = clock.elapsed();
    // Read right after the dead upload fails: no record for /jobs/6 yet means the large upload was
    // still moving during the whole wait.
    const bool otherStillMoving = fx.server.requestsTo("POST", QStringLiteral("/jobs/6/documents/upload")).isEmpty();
    QCOMPARE(seen, QStringLiteral("OutcomeUnknown: ") + ApiClient::timeoutText());
    QCOMPARE(fx.server.requestsTo("POST", QStringLiteral("/jobs/5/documents/upload")).size(), 1);
    QVERIFY2(otherStillMoving, qPrintable(QString::number(took)));
    // The slack: the small body's time at the slow window's least rate, scaled, plus its onward
    // time; the dead upload must end after the limit and before limit + slack + 2 s.
    const qint64 lengthened = durations::scaledTimeout(std::chrono::milliseconds(small.text.size() * net::kSlowWindow.count() / net::kSlowWindowBytes)).count()
                              + onwardTime(small.text.size());
    QVERIFY2(took >= limit.count() && took < limit.count() + lengthened + 2'000, qPrintable(QString::number(took)));
    // The large upload then finishes with a record and is stored once.
    QVERIFY(await(std::move(moving)).has_value());
    QCOMPARE(fx.server.requestsTo("POST", QStringLiteral("/jobs/6/documents/upload")).size(), 1);
}

// An upload after a list read or an upload, whose connection stays open beside the upload's, by
// the same client or another, straight to the server, through a proxy, or through something on the
// way the program is not told of (a port forward, a relay): the upload is measured by the
// connection it opened, so one whose line stops taking bytes midway is cut by the silence rule,
// and one the server reads at 25 KB/s is not cut. Once that connection has emptied, whatever holds
// the body beyond (a proxy or relay with ordinary buffers takes this one at once, one may take
// whole bodies before it passes any on) may still pass it on: silence is then allowed as long as
// the body takes at net::kOnwardRate besides, so a dead server is told within that, and not
// before the body could have crossed. Time-outs and the line's rate are scaled as in
// fileTransfersKeepTheirPace.
void ClientsTest::uploadAfterAnotherRequest_data()
{
    // The route's first word picks a proxy the client is told of or a relay it connects to as if
    // it were the server; the suffix picks the buffers or what happens when the client leaves.
    QTest::addColumn<QString>("route");   // "direct"; "proxy" or "relay" (unseen), ", small", ", whole body", ", drops"
    QTest::addColumn<QString>("before");  // "a list read", "another client's list read", "an upload"
    QTest::addColumn<QString>("server");  // "reads at 25 KB/s", "never answers", "stops reading"
    QTest::addColumn<QString>("expected");
    const QString timedOut = QStringLiteral("ApiException: ") + ApiClient::timeoutText();
    const QString mayHaveLanded = QStringLiteral("OutcomeUnknown: ") + ApiClient::timeoutText();
    // A proxy or relay has ordinary buffers where the row does not say otherwise.
    QTest::newRow("never answered, the same client's list read") << "direct" << "a list read" << "never answers" << mayHaveLanded;
    // Never-answered rows must all end as outcome unknown, whatever sits on the way.
    QTest::newRow("never answered, another client's list read") << "direct" << "another client's list read" << "never answers" << mayHaveLanded;
    QTest::newRow("never answered, the same client's upload") << "direct" << "an upload" << "never answers" << mayHaveLanded;
    QTest::newRow("never answered through a proxy, the same client's list read") << "proxy" << "a list read" << "never answers" << mayHaveLanded;
    QTest::newRow("never answered through a proxy, another client's list read") << "proxy" << "another client's list read" << "never answers" << mayHaveLanded;
    QTest::newRow("never answered through a proxy that takes the whole body") << "proxy, whole body" << "a list read" << "never answers" << mayHaveLanded;
    QTest::newRow("never answered behind an unseen proxy") << "relay" << "a list read" << "never answers" << mayHaveLanded;
    QTest::newRow("never answered behind an unseen proxy that takes the whole body") << "relay, whole body" << "another client's list read" << "never answers" << mayHaveLanded;
    // A server that stops reading must end in a plain time-out, as the body never arrived whole.
    QTest::newRow("no longer taken midway") << "direct" << "a list read" << "stops reading" << timedOut;
    // Small buffers, so that the connection to the proxy fills as the server stops.
    QTest::newRow("no longer taken midway through a proxy") << "proxy, small" << "another client's list read" << "stops reading" << timedOut;
    // Rows read at the line's pace must complete, with or without something in between.
    QTest::newRow("at 25 KB/s") << "direct" << "a list read" << "reads at 25 KB/s" << "1";
    QTest::newRow("at 25 KB/s through a proxy") << "proxy" << "another client's list read" << "reads at 25 KB/s" << "1";
    QTest::newRow("at 25 KB/s through a proxy that takes the whole body") << "proxy, whole body" << "another client's list read" << "reads at 25 KB/s" << "1";
    QTest::newRow("unseen proxy, ordinary buffers") << "relay" << "a list read" << "reads at 25 KB/s" << "1";
    QTest::newRow("unseen proxy that takes the whole body") << "relay, whole body" << "a list read" << "reads at 25 KB/s" << "1";
    QTest::newRow("unseen proxy that drops the server side when the client leaves") << "relay, drops" << "another client's list read" << "reads at 25 KB/s" << "1";
}

void ClientsTest::uploadAfterAnotherRequest()
{
    QFETCH(QString, route);
    QFETCH(QString, before);
    QFETCH(QString, server);
    QFETCH(QString, expected);
    TimeoutScale shortTimeouts(0.1);
    const auto limit = durations::scaledTimeout(ApiClient::kDefaultTimeout);
    ServerFixture fx;
    std::optional<ForwardingProxy> holder;
    if (route != "direct") {
        // Small buffers fill as soon as the server stops; whole-body buffers take everything
        // before passing any of it on.
        const auto buffers = route.endsWith("small")        ? ForwardingProxy::Buffers::Small
                             : route.endsWith("whole body") ? ForwardingProxy::Buffers::WholeBody
                                                            : ForwardingProxy::Buffers::Ordinary;
        // A proxy row gives the client an unresolvable name, so it must go through the proxy; a
        // relay row gives the relay's own address, so the client cannot tell anything stands
        // between.
        const bool named = route.startsWith("proxy");
        holder.emplace(fx.server.port(), buffers, named ? ForwardingProxy::Seen::Named : ForwardingProxy::Seen::Unseen,
                       route.endsWith("drops") ? ForwardingProxy::Gone::Drop : ForwardingProxy::Gone::PassRest);
        AuthSession::setBaseUrl(named ? QStringLiteral("http://standin.invalid") : holder->baseUrl());
    }
    fx.signIn(1);
    fx.server.throttle(scaledRate(25 * 1024));
    // The server reads at the line's pace and then stops taking bytes, for the rows where it stops
    // reading.
    if (server == "stops reading")
        fx.server.setReadPace(scaledRate(25 * 1024) * StandinServer::kLineIntervalMs / 1000, StandinServer::kLineIntervalMs, 128 * 1024);
    // The earlier list read and the earlier upload have answers of their own, so they finish
    // before the timed upload starts.
    fx.server.script("GET", "/jobs/5/documents", StandinResponse::json(Json::array(), 200));
    fx.server.script("POST", "/jobs/6/documents/upload", StandinResponse::json(Json{{"id", 8}}, 201));
    StandinResponse accepted = StandinResponse::json(Json{{"id", 9}}, 201);
    accepted.held = server == "never answers";
    fx.server.script("POST", "/jobs/5/documents/upload", accepted);
    // 1.5 MB of file (2 MB as Base64, 82 s at the line's rate) for the upload that moves, and for
    // one that stops behind a proxy, more than the proxy's and the server's buffers hold between
    // them; 300 KB for the others that stop, which the system takes whole beside what the server
    // reads.
    const bool large = server == "reads at 25 KB/s" || (server == "stops reading" && route != "direct");
    // 300 KB gives 400 KB as Base64; 1.5 MB gives 2 MB, 82 s at full time.
    const QByteArray file(large ? 1536 * 1024 : 300 * 1024, 'p');
    const Json fields{{"content_base64", nullptr}};
    const PreparedJson body = upload::jsonWithBase64(fields, "content_base64", file);

    const ApiClient earlier;
    const ApiClient other;
    // The timed upload uses the same client as the earlier request, or a second one for the
    // "another client's" rows.
    const ApiClient &uploader = before.startsWith("another") ? other : earlier;
    // The earlier upload is a 1 KB file that must be accepted with a record.
    if (before == "an upload")
        QVERIFY(await(earlier.postJsonAccepted(QStringLiteral("/jobs/6/documents/upload"),
                                               upload::jsonWithBase64(fields, "content_base64", QByteArray(1024, 'e'))))
                    .has_value());
    else
        QVERIFY(await(earlier.getList(QStringLiteral("/jobs/5/documents"))) == Json::array());
    QElapsedTimer clock;
    clock.start();
    const QString seen = clientOutcome([&] {
        return QString::number(await(uploader.postJsonAccepted(QStringLiteral("/jobs/5/documents/upload"), body)).has_value());
    });
    const qint64 took = clock.elapsed();
    QCOMPARE(seen, expected);
    // A server that stops reading never has the whole body, so nothing is recorded; in the other
    // rows exactly one.
    QCOMPARE(fx.server.requestsTo("POST", "/jobs/5/documents/upload").size(), server == "stops reading" ? 0 : 1);
    if (server == "reads at 25 KB/s") { // longer than the silence rule, twice over
        // Over 6 s here, so a cut made from the wrong connection's silence would have shown up
        // well before this.
        QVERIFY2(took > 2 * limit.count(), qPrintable(QString::number(took)));
        return;
    }
    // Cut once the silence after the last bytes the server took has passed, and not much later:
    // two seconds allow for a loaded machine.
    const qint64 measured = fx.server.msSincePacedBytes();
    // Both times are kept in the failure text, so a row that fails shows which bound it missed.
    const QString when = QStringLiteral("cut %1 ms after the start, %2 ms after the last bytes moved").arg(took).arg(measured);
    if (server != "never answers") {
        // The whole wait must reach the limit, and the time since the server last took bytes must
        // stay under limit + 2 s.
        QVERIFY2(took >= limit.count() && measured < limit.count() + 2'000, qPrintable(when));
        return;
    }
    // The server read the whole body and never answered: the silence after the upload's connection
    // emptied, lengthened by the body's time at the onward rate. Straight to the server, the
    // connection empties as the server takes the last bytes (its system a few of the line's pieces
    // before the server reads them). A proxy or relay took the body before the server had it and
    // passed it on no faster than the line, so the cut is not before the silence after the
    // server's last read, and not after that silence and the body's time beside it.
    const qint64 onward = onwardTime(body.text.size());
    // Direct, the cut comes at least limit + onward − 250 ms after the server's last read; through
    // a proxy or relay only limit − 250 ms is sure, since the holder emptied the client's
    // connection before the server had read everything.
    const qint64 earliest = route == "direct" ? limit.count() + onward - 250 : limit.count() - 250;
    QVERIFY2(measured >= earliest && measured < limit.count() + onward + 2'000, qPrintable(when));
}

// A body sent again by the toolkit after its connection was reset midway, before it could have
// been taken whole: measured as a new upload from its first byte, on its own new connection, also
// while a second upload moves beside it (whose connection is as new as its own), straight to the
// server and through a proxy (small buffers, so that its connection to the proxy still holds bytes
// as the server resets). Each completes, one file stored each. 2 MB as sent goes at 25 KB/s, 8 MB
// at 100 KB/s: either is read for 80 s after the resend, longer than the silence rule, and 2 MB is
// a body the system takes at once. One sent again whose server then never answers is told within
// the silence after its connection emptied and the body's time at the onward rate, so its own
// connection was found, not another upload's. Time-outs and the line's rate are scaled as in
// fileTransfersKeepTheirPace.
void ClientsTest::uploadSentAgainAfterAReset_data()
{
    QTest::addColumn<int>("megabytes"); // as sent
    QTest::addColumn<bool>("proxy");
    QTest::addColumn<bool>("beside");
    QTest::addColumn<bool>("answered");
    for (const int megabytes : {2, 8}) {
        for (const bool proxy : {false, true}) {
            for (const bool beside : {false, true}) {
                // Eight rows: 2 or 8 MB, direct or through a proxy, alone or beside a second
                // upload, all answered.
                const QString name = QStringLiteral("%1 MB%2%3").arg(megabytes).arg(proxy ? ", through a proxy" : "")
                                         .arg(beside ? ", beside a second upload" : "");
                QTest::newRow(qPrintable(name)) << megabytes << proxy << beside << true;
            }
        }
    }
    // Only the 2 MB beside-another case is also run unanswered.
    QTest::newRow("2 MB, beside a second upload, never answered") << 2 << false << true << false;
}

void ClientsTest::uploadSentAgainAfterAReset()
{
    QFETCH(int, megabytes);
    QFETCH(bool, proxy);
    QFETCH(bool, beside);
    QFETCH(bool, answered);
    TimeoutScale shortTimeouts(0.1);
    ServerFixture fx;
    std::optional<ForwardingProxy> forwarding;
    if (proxy) {
        // Small buffers, so the connection to the proxy still holds bytes when the server resets.
        forwarding.emplace(fx.server.port(), ForwardingProxy::Buffers::Small);
        AuthSession::setBaseUrl(QStringLiteral("http://standin.invalid"));
    }
    fx.signIn(1);
    // The rate makes each body take 80 s at full time: 2 MB / 80 ≈ 26214 B/s and 8 MB / 80 ≈
    // 104857 B/s, before scaling.
    fx.server.throttle(scaledRate(megabytes * 1024 * 1024 / 80));
    // Only this path is reset, after 512 KB, so the second upload is never reset.
    fx.server.resetAfter(512 * 1024, "/jobs/5/documents/upload");
    StandinResponse stored = StandinResponse::json(Json{{"id", 9}}, 201);
    stored.held = !answered;
    fx.server.script("POST", "/jobs/5/documents/upload", stored);
    fx.server.script("POST", "/jobs/6/documents/upload", StandinResponse::json(Json{{"id", 8}}, 201));
    const Json fields{{"content_base64", nullptr}};
    // 768 KB of file per megabyte sent, since Base64 grows it by 4/3: 2 gives 1.5 MB of file.
    QByteArray file(megabytes * 768 * 1024, 'r');
    for (qsizetype i = 0; i < file.size(); i += 997)
        file[i] = char('a' + i % 26);
    const PreparedJson body = upload::jsonWithBase64(fields, "content_base64", file);
    const ApiClient client;
    // The first upload's task is kept and awaited further down, so a second one can start beside
    // it.
    QCoro::Task<std::optional<Json>> first = client.postJsonAccepted(QStringLiteral("/jobs/5/documents/upload"), body);
    // The second opens its connection once the first has its own, and moves while the first is
    // sent again.
    std::optional<QCoro::Task<std::optional<Json>>> second;
    if (beside) {
        // 128 KB taken shows the first upload's connection is open and moving; its reset at 512 KB
        // comes later.
        QTRY_VERIFY(fx.server.pacedBytesTaken() >= 128 * 1024);
        // A body of the same size, so the second moves for as long as the first.
        second.emplace(client.postJsonAccepted(QStringLiteral("/jobs/6/documents/upload"),
                                               upload::jsonWithBase64(fields, "content_base64", QByteArray(file.size(), 's'))));
    }
    if (!answered) {
        // Waits until the server has the resent body whole; the clock starts there.
        QTRY_COMPARE(fx.server.requestsTo("POST", "/jobs/5/documents/upload").size(), 1);
        QElapsedTimer sinceWhole;
        sinceWhole.start();
        const QString seen = clientOutcome([&] { return QString::number(await(std::move(first)).has_value()); });
        QCOMPARE(seen, QStringLiteral("OutcomeUnknown: ") + ApiClient::timeoutText());
        // Its connection emptied a few of the line's pieces before the server had the last bytes.
        const qint64 bound = durations::scaledTimeout(ApiClient::kDefaultTimeout).count() + onwardTime(body.text.size());
        // Within 250 ms early and 2 s late of limit + onward, so the emptied connection of this
        // upload, not the second upload's moving one, decided the cut.
        QVERIFY2(sinceWhole.elapsed() >= bound - 250 && sinceWhole.elapsed() < bound + 2'000, qPrintable(QString::number(sinceWhole.elapsed())));
        return;
    }
    // The answered rows must finish with a record once the reset body has been sent again.
    QCOMPARE(clientOutcome([&] { return QString::number(await(std::move(first)).has_value()); }), QStringLiteral("1"));
    if (second) {
        QCOMPARE(clientOutcome([&] { return QString::number(await(std::move(*second)).has_value()); }), QStringLiteral("1"));
        QCOMPARE(fx.server.requestsTo("POST", "/jobs/6/documents/upload").size(), 1);
    }
    const QList<RecordedRequest> posts = fx.server.requestsTo("POST", "/jobs/5/documents/upload");
    QCOMPARE(posts.size(), 1);
    // One post with the exact Base64: the reset part and the resend did not make two files.
    QVERIFY(posts.constFirst().json().value("content_base64", std::string()) == file.toBase64().toStdString());
}

// The server takes the whole body and the connection closes before its answer: the body may have
// been stored, so it is never sent again. The write fails as one whose outcome is not known,
// straight to the server and behind something on the way that took the body first.
void ClientsTest::uploadTakenThenDropped_data()
{
    QTest::addColumn<QString>("route");
    QTest::newRow("direct") << "direct";
    QTest::newRow("behind an unseen proxy") << "relay";
    QTest::newRow("through a proxy") << "proxy";
}

void ClientsTest::uploadTakenThenDropped()
{
    QFETCH(QString, route);
    ServerFixture fx;
    std::optional<ForwardingProxy> holder;
    if (route != "direct") {
        const bool named = route == "proxy";
        // Ordinary buffers: the holder takes this 300 KB body at once.
        holder.emplace(fx.server.port(), ForwardingProxy::Buffers::Ordinary,
                       named ? ForwardingProxy::Seen::Named : ForwardingProxy::Seen::Unseen);
        // The named proxy gets an unresolvable name; the relay is given as the server's own
        // address.
        AuthSession::setBaseUrl(named ? QStringLiteral("http://standin.invalid") : holder->baseUrl());
    }
    fx.signIn(1);
    // StandinResponse::dropped: the server takes the body and closes the connection without an
    // answer.
    fx.server.script("POST", "/jobs/5/documents/upload", StandinResponse::dropped(), -1);
    const PreparedJson body = upload::jsonWithBase64(Json{{"content_base64", nullptr}}, "content_base64", QByteArray(300 * 1024, 'd'));
    const QString seen = clientOutcome([&] {
        return QString::number(await(ApiClient().postJsonAccepted(QStringLiteral("/jobs/5/documents/upload"), body)).has_value());
    });
    // The unreachable text, but reported as outcome unknown, because the body had been taken.
    QCOMPARE(seen, QStringLiteral("OutcomeUnknown: ") + ApiClient::unreachableText());
    // Recorded once: the client must not send it again.
    QCOMPARE(fx.server.requestsTo("POST", "/jobs/5/documents/upload").size(), 1);
}

// A file is asked for as it is stored (no compression), and comes whole or not at all: an answer
// cut short fails.
void ClientsTest::fileAnswersAreWhole_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("expected");
    // "whole" here means the client did not offer deflate, so it got the whole plain file instead
    // of the cut compressed one.
    QTest::newRow("compresses when allowed, cut short") << "compressing, cut" << "whole";
    // Half of a plain body under its full length must fail rather than give a short file.
    QTest::newRow("plain, cut short") << "plain, cut" << QString(QStringLiteral("ApiException: ") + ApiClient::unreachableText());
    // Compressed although asked for plain: unpacked whole by the seam (net::exchange).
    QTest::newRow("compresses whatever was asked") << "always compressing" << "whole";
}

void ClientsTest::fileAnswersAreWhole()
{
    QFETCH(QString, server);
    QFETCH(QString, expected);
    ServerFixture fx;
    fx.signIn(1);
    QByteArray content;
    // About 4 MB of varied numbers, so the text compresses but is not just one repeated byte.
    for (qint64 i = 0; content.size() < 4 * 1024 * 1024; ++i)
        content += QByteArray::number(i * 7919 % 100003) + ' ';
    // Decided per request, so the answer can depend on the Accept-Encoding the client sent.
    fx.server.route("GET", "/job-documents/7/download", [&](StandinServer &, const RecordedRequest &request, const auto &) {
        const bool compressing = server == "always compressing"
                                 || (server == "compressing, cut" && request.header("Accept-Encoding").value_or("").contains("deflate"));
        // Neither compressing nor a plain cut: the whole plain file, with no Content-Encoding.
        if (!compressing && server != "plain, cut")
            return StandinResponse::raw(content, 200, "application/pdf");
        // qCompress gives a zlib stream (the "deflate" coding) after four bytes of length.
        QByteArray body = compressing ? qCompress(content).mid(4) : content;
        StandinResponse answer = StandinResponse::raw(body, 200, "application/pdf");
        if (compressing)
            answer.headers.append({QByteArray("Content-Encoding"), QByteArray("deflate")});
        // Only the "always compressing" row keeps its body whole and sends no Content-Length.
        if (server != "always compressing") {
            // The announced length is the whole body's, but only half of it comes.
            answer.headers.append({QByteArray("Content-Length"), QByteArray::number(body.size())});
            // Half of the body comes while the announced length is the whole, so the client must
            // see the answer as cut short.
            answer.body = body.left(body.size() / 2);
        }
        return answer;
    });
    const QString seen = clientOutcome([] { return QString::number(await(DocumentsApi().downloadDocument(7)).size()); });
    // A "whole" row must give the size of the unpacked content.
    QCOMPARE(seen, expected == "whole" ? QString::number(content.size()) : expected);
}

// A file on its way to disk while the disk does not take it: the server's bytes wait in the
// network, which is not silence; a write that never returns holds the transfer only for
// net::kDiskStall, then fails as the disk's fault, not the server's, and nothing waits for it after
// the cut.
void ClientsTest::slowDiskHoldsNoTransfer_data()
{
    QTest::addColumn<int>("diskMs"); // -1: until the transfer has ended
    QTest::addColumn<QString>("expected");
    // 1.5 s with the disk blocked is five times the 300 ms silence, yet the transfer must survive
    // it.
    QTest::newRow("disk slower than the silence") << 1500 << "whole";
    // A disk that never returns here must fail with the disk's own text.
    QTest::newRow("disk that never returns") << -1 << QStringLiteral("ApiException: Filen kan ikke skrives til disken på denne maskinen.");
}

void ClientsTest::slowDiskHoldsNoTransfer()
{
    QFETCH(int, diskMs);
    QFETCH(QString, expected);
    // Silence 300 ms; the disk's stall 6 s.
    TimeoutScale shortTimeouts(0.01);
    ServerFixture fx;
    fx.signIn(1);
    QTemporaryDir folder;
    // 24 MB sent in 1 MB pieces.
    const QByteArray content(24 * 1024 * 1024, 'd');
    StandinResponse file = StandinResponse::raw(content, 200, "application/pdf");
    file.pieceBytes = 1024 * 1024;
    fx.server.script("GET", "/job-documents/7/download", file);
    auto writer = std::make_shared<net::FileWriter>(folder.filePath(QStringLiteral("doc.pdf")));
    // The gate blocks file writes while it exists; resetting the optional opens it.
    std::optional<WriterLaneGate> disk;
    disk.emplace();
    QTimer opening;
    opening.setSingleShot(true);
    QObject::connect(&opening, &QTimer::timeout, [&] { disk.reset(); });
    // -1 keeps it shut for 20 s, longer than the 15 s the failing row may take.
    opening.start(diskMs >= 0 ? diskMs : 20'000);
    QElapsedTimer clock;
    clock.start();
    const QString seen = clientOutcome([&] {
        return QString::number(await(ApiClient().getFile(QStringLiteral("/job-documents/7/download"), writer)));
    });
    const qint64 took = clock.elapsed();
    // Opened after the call in every row, so the writer can be discarded without waiting on the
    // gate.
    disk.reset();
    // The partly written file is discarded, so nothing is left in the temporary folder when it is
    // removed.
    await(writer->discard());
    if (expected == "whole") {
        QCOMPARE(seen, QString::number(content.size()));
    } else {
        QCOMPARE(seen, expected);
        // The stall must end the call well before the gate would have opened at 20 s.
        QVERIFY2(took < 15'000, qPrintable(QString::number(took)));
    }
}

// Every reader busy (pictures decoded, pages read for long): a write goes to disk all the same,
// whether a file fetched to disk, a document saved where the user chose or a kept edit.
void ClientsTest::writesNeverWaitForReaders_data()
{
    QTest::addColumn<QString>("write");
    QTest::newRow("a file fetched to disk") << QStringLiteral("fetched");
    QTest::newRow("a document saved where the user chose") << QStringLiteral("saved");
    QTest::newRow("a kept edit") << QStringLiteral("kept");
}

void ClientsTest::writesNeverWaitForReaders()
{
    QFETCH(QString, write);
    QTemporaryDir folder;
    AppFolders::setSupport(folder.filePath(QStringLiteral("support")));
    // The support folder is reset even if a check below fails and leaves the test early.
    const auto platformFolder = qScopeGuard([] { AppFolders::setSupport(QString()); });
    ServerFixture fx;
    fx.signIn(1);
    const QByteArray content(3 * 1024 * 1024, 'w');
    fx.server.script("GET", "/job-documents/7/download", StandinResponse::raw(content, 200, "application/pdf"));
    const QString account = AppFolders::currentAccount();
    // A kept edit goes under the account's unsent_saves folder; the other two writes go to the
    // temporary folder.
    const QString path = write == u"kept" ? QDir(account).filePath(QStringLiteral("unsent_saves/job_1_state.json"))
                                          : folder.filePath(QStringLiteral("Tegning.pdf"));
    // Takes its arguments by value, so the coroutine frame holds its own copies for as long as it
    // runs.
    const auto writing = [](QString write, QString account, QString path, QByteArray content) -> QCoro::Task<> {
        if (write == u"fetched") {
            auto writer = std::make_shared<net::FileWriter>(path);
            const ApiClient api;
            // Each step's task is held in a variable and then awaited, so the file is fetched
            // before the writer is finished.
            QCoro::Task<qint64> fetching = api.getFile(QStringLiteral("/job-documents/7/download"), writer);
            co_await std::move(fetching);
            QCoro::Task<> closing = writer->finish(true);
            co_await std::move(closing);
        } else if (write == u"saved") {
            QCoro::Task<> saving = privatefiles::writeWholeFileOffThread(path, content);
            co_await std::move(saving);
        } else {
            QCoro::Task<> keeping = KeptSaves::keepState(account, 1, Json{{"sja_description", "Skrevet"}}, std::nullopt, {});
            co_await std::move(keeping);
        }
    };
    std::optional<QCoro::Task<>> running;
    {
        // Every reader is kept busy within this block only; the write must be ready before the
        // block ends, which shows it used none of them.
        ReaderPoolGate readers;
        running.emplace(writing(write, account, path, content));
        QTRY_VERIFY(running->isReady());
    }
    // Awaited after the gate is gone, to pick up any exception the write raised.
    await(std::move(*running));
    // A fetched file is checked at the path partPathOf gives for it; the other writes are checked
    // at their target.
    QVERIFY(QFile::exists(write == u"fetched" ? net::FileWriter::partPathOf(path) : path));
    // The kept saves are forgotten, so the kept edit does not carry into the next row.
    KeptSaves::instance().forget();
}

// Of an answer that is not a success only its start is kept, what its message needs; the rest is
// dropped as it arrives, to memory or on its way to disk alike.
void ClientsTest::errorAnswersAreKeptInPart_data()
{
    QTest::addColumn<bool>("toDisk");
    QTest::newRow("a file held in memory") << false;
    QTest::newRow("a file on its way to disk") << true;
}

void ClientsTest::errorAnswersAreKeptInPart()
{
    QFETCH(bool, toDisk);
    // Skipped under sanitizers, since freed memory stays counted there and the peak check would
    // fail.
    if (kSanitizerAllocator)
        QSKIP("the sanitizers' allocator keeps freed memory");
    // Full time-outs, so the 96 MB answer is not cut by a time-out before all of it arrives.
    const TimeoutScale unhurried(1.0);
    ServerFixture fx;
    fx.signIn(1);
    QTemporaryDir folder;
    // A 96 MB 404 answer sent in 1 MB pieces.
    StandinResponse failed = StandinResponse::raw(QByteArray(96 * 1024 * 1024, 'x'), 404, "text/plain");
    failed.pieceBytes = 1024 * 1024;
    fx.server.script("GET", "/job-documents/7/download", failed);
    // The local response is emptied before the peak is reset.
    failed = {};
    // Reset just before the call, so VmHWM, the process's peak resident size, reflects only this
    // download.
    resetPeakMemory();
    const qint64 startKb = statusKb("VmHWM:");
    const QString seen = clientOutcome([&] {
        if (!toDisk)
            return QString::number(await(DocumentsApi().downloadDocument(7)).size());
        auto writer = std::make_shared<net::FileWriter>(folder.filePath(QStringLiteral("doc.pdf")));
        return QString::number(await(ApiClient().getFile(QStringLiteral("/job-documents/7/download"), writer)));
    });
    const qint64 grewKb = statusKb("VmHWM:") - startKb;
    // Only 220 characters of the body, followed by "...", end up in the message.
    QCOMPARE(seen, QStringLiteral("ApiException: ") + QString(220, 'x') + QStringLiteral("..."));
    // Growth under 32 MB, a third of the body, shows that the rest was dropped as it arrived.
    QVERIFY2(grewKb < 32 * 1024, qPrintable(QStringLiteral("the peak grew by %1 MB").arg(grewKb / 1024)));
}

#include "tst_clients.moc"
