// The report exports against the stand-in server: the recipient rules of both dialogs, the site
// report's Word deliveries (file on disk, documents, e-mail) with their failures, the risk report
// dialog, the wait until a stored report is listed, and where the program goes afterwards.

#include "DemoData.h"
#include "FakePlatformServices.h"
#include "GenerateRiskReportDialogState.h"
#include "GenerateSiteReportDialogState.h"
#include "Navigator.h"
#include "PageHarness.h"
#include "ReportRecipients.h"
#include "RiskReportExporter.h"
#include "SiteReportScreenState.h"
#include "TestSupport.h"

#include "models/Job.h"
#include "services/auth/AuthSession.h"
#include "services/reports/CustomerEmailHistory.h"
#include "services/documents/DocumentsApi.h"
#include "services/jobs/JobsApi.h"
#include "services/jobs/OfflineJobStore.h"
#include "services/reports/ReportApi.h"
#include "services/saves/PendingSaves.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <stdexcept>

using namespace vek;
using namespace vek::test;

namespace {

// Builds a directory entry with only the name and address set; every other profile field keeps its
// default, which is all the recipient filters in these tests read.
UserProfile user(const QString &name, const QString &email)
{
    UserProfile profile;
    profile.fullName = name;
    profile.email = email;
    return profile;
}

// Keeps the list order, so a QCOMPARE against an address list checks which users were returned and
// also their order.
QStringList emailsOf(const QList<UserProfile> &users)
{
    QStringList emails;
    for (const UserProfile &u : users)
        emails.append(u.email);
    return emails;
}

// Yields an empty array when the file cannot be opened, so a missing output file fails the later
// comparison instead of throwing.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An empty listing of a job's root folder.
StandinResponse emptyListing()
{
    // Root folder (null current folder) with no breadcrumbs, folders or documents; scripted ahead
    // of the real listing, it makes a lookup for a stored report miss.
    return StandinResponse::json(Json{{"current_folder", nullptr},
                                      {"breadcrumbs", Json::array()},
                                      {"folders", Json::array()},
                                      {"documents", Json::array()}});
}

// Writes the file record straight into the server's data with an id from its own counter and a
// null folder, meaning the root. Callers that need a folder overwrite folder_id on back() right
// after, so the record must be the last one appended.
void addRootDocument(StandinServer &server, std::int64_t jobId, const std::string &filename)
{
    server.data()["documents"]["files"].push_back(
        Json{{"id", server.nextId("job_documents")}, {"job_id", jobId}, {"folder_id", nullptr},
             {"filename", filename}, {"content_type", "application/pdf"}, {"file_extension", ".pdf"},
             {"size_bytes", 10}, {"created_at", "2024-03-01T10:00:00Z"}, {"uploaded_by_name", "Ola Nordmann"}});
}

// Route names in the order stack() returns them; expectations such as "/jobs" then "/documents"
// put the bottom page first.
QStringList routeNames(Navigator *navigator)
{
    QStringList names;
    for (const RouteEntry *entry : navigator->stack())
        names.append(entry->name());
    return names;
}

// Own address of the user init signs in; rows put it first wherever the own copy leads the
// recipient list.
const QString kOwn = QStringLiteral("ola@rezed.no");

} // namespace

// Every test gets a new temporary home, server fixture and platform services object from init, and
// cleanup drops them again, so no file, request log or remembered address carries over between
// tests or data rows.
class ReportExportTest : public QObject
{
    Q_OBJECT

private:
    // Temporary home; m_home->path() gives paths under it, used for the files the save dialog is
    // told to pick.
    std::unique_ptr<TempHome> m_home;
    // Server fixture whose server() holds the scripted answers, the recorded requests and the data
    // behind the listings.
    std::unique_ptr<ServerFixture> m_fx;
    // Platform services object whose savePaths queue answers save dialogs and whose saveCalls list
    // records them; with the queue empty a save dialog returns no path.
    std::unique_ptr<FakePlatformServices> m_platform;

    StandinServer &server() { return m_fx->server; }

    // Pictures for review, taken when VEK_REPORT_SHOTS names a folder (run under xcb).
    static void shot(PageHarness &h, const QString &name)
    {
        // Without the variable the function returns before the 400 ms wait, so normal runs pay
        // nothing for the screenshot calls.
        const QString folder = qEnvironmentVariable("VEK_REPORT_SHOTS");
        if (folder.isEmpty())
            return;
        // VEK_REPORT_SHOT_SIZE (e.g. 480x800) shows the dialogs in a small window.
        const QStringList size = qEnvironmentVariable("VEK_REPORT_SHOT_SIZE").split(u'x');
        // Only a value with exactly two parts around the x resizes the window; any other form
        // leaves the size as it is.
        if (size.size() == 2)
            h.window()->resize(size.at(0).toInt(), size.at(1).toInt());
        // Processes events for 400 ms before grabbing so the resize and any pending painting are
        // in the picture.
        QTest::qWait(400);
        h.window()->grabWindow().save(QDir(folder).filePath(name + QStringLiteral(".png")));
    }
    // POSTs the server recorded to one path, in arrival order; tests index them as first and
    // second request.
    QList<RecordedRequest> posts(const QString &path) { return server().requestsTo("POST", path); }

    template<typename State>
    static bool directoryLoaded(State &state)
    {
        // Returns false after 8000 ms if the directory never finishes loading, so callers wrap it
        // in QVERIFY rather than hang.
        return QTest::qWaitFor([&state] { return !state.recipients()->loadingDirectory(); }, 8000);
    }

    // A site dialog state whose save step only counts.
    std::unique_ptr<GenerateSiteReportDialogState> siteDialog(int *saves = nullptr)
    {
        // Dialog for job 1 whose save step is a coroutine that only bumps *saves; with a null
        // pointer it does nothing and returns at once.
        auto state = std::make_unique<GenerateSiteReportDialogState>();
        state->setJob(QVariant::fromValue(listedJob(1)));
        state->setSaveCallback([saves]() -> QCoro::Task<> {
            if (saves)
                ++*saves;
            co_return;
        });
        return state;
    }
    std::unique_ptr<GenerateRiskReportDialogState> riskDialog()
    {
        // Risk dialog for the same job; unlike siteDialog it gets no save callback.
        auto state = std::make_unique<GenerateRiskReportDialogState>();
        state->setJob(QVariant::fromValue(listedJob(1)));
        return state;
    }

private slots:
    void init()
    {
        // Clears any session left by the previous test before signIn(1) makes user 1 current,
        // whose address is kOwn.
        AuthSession::reset();
        m_home = std::make_unique<TempHome>();
        m_fx = std::make_unique<ServerFixture>();
        m_fx->signIn(1);
        // Created last, after sign-in; cleanup destroys the members in reverse order of creation.
        m_platform = std::make_unique<FakePlatformServices>();
    }
    void cleanup()
    {
        m_platform.reset();
        m_fx.reset();
        m_home.reset();
        // Reset again after the fixture is gone so the next test, or another test class, starts
        // signed out.
        AuthSession::reset();
    }

    // ---- recipient rules -----------------------------------------------------------------------

    void searchResults_data()
    {
        // search is the raw text typed; extra the addresses already chosen; siteDialog picks the
        // own-address mode; expected the addresses returned, in order.
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<bool>("siteDialog");
        QTest::addColumn<QStringList>("expected");

        // Text that is only spaces counts as no search and returns nobody, not the whole
        // directory.
        QTest::newRow("blank search") << "   " << QStringList() << true << QStringList();
        QTest::newRow("name in any case") << " KARI " << QStringList() << true << QStringList{"kari@rezed.no"};
        // The search matches the address regardless of case, but the result keeps the address
        // exactly as stored in the directory.
        QTest::newRow("address in any case, listed as stored")
            << "kunde.NO" << QStringList() << true << QStringList{"Anne@Kunde.no"};
        // In the site dialog the own address is shown on its own chip, so it is left out of the
        // results; the own address is passed in another case than the directory holds, so that
        // exclusion ignores case.
        QTest::newRow("own address left out of the site dialog")
            << "rezed" << QStringList() << true << QStringList{"kari@rezed.no", "per@rezed.no"};
        QTest::newRow("own address listed in the risk dialog")
            << "rezed" << QStringList() << false << QStringList{"ola@rezed.no", "kari@rezed.no", "per@rezed.no"};
        // A chosen address in upper case with a trailing space still removes the matching
        // directory user, so the comparison trims and ignores case.
        QTest::newRow("chosen address left out")
            << "rezed" << QStringList{"KARI@rezed.no "} << false << QStringList{"ola@rezed.no", "per@rezed.no"};
        // All eight numbered users match, but only the first six are returned, in directory order.
        QTest::newRow("first six in directory order")
            << "bruker" << QStringList() << true
            << QStringList{"b1@x.no", "b2@x.no", "b3@x.no", "b4@x.no", "b5@x.no", "b6@x.no"};
    }
    void searchResults()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, extra);
        QFETCH(bool, siteDialog);
        QFETCH(QStringList, expected);
        // Four named users plus eight numbered ones appended below: twelve entries, with the
        // numbered block last so the six-result cap can be seen.
        QList<UserProfile> directory{user("Ola Nordmann", "ola@rezed.no"), user("Kari Prosjekt", "kari@rezed.no"),
                                     user("Per Arbeider", "per@rezed.no"), user("Anne Berg", "Anne@Kunde.no")};
        for (int i = 1; i <= 8; ++i)
            directory.append(user(QStringLiteral("Bruker %1").arg(i), QStringLiteral("b%1@x.no").arg(i)));
        // Separate for the site dialog (own address kept apart), Listed for the risk dialog (own
        // address searchable like anyone).
        const auto mode = siteDialog ? recipients::OwnAddress::Separate : recipients::OwnAddress::Listed;
        // The own address is passed with capitals that the directory entry does not have, so every
        // row also tests case handling.
        QCOMPARE(emailsOf(recipients::filteredUsers(directory, search, extra, QStringLiteral("Ola@rezed.no"), mode)),
                 expected);
    }

    void recentAndAllRecipients_data()
    {
        // recent is the remembered list, extra the chosen addresses, own the signed-in address;
        // available is what the recent chips may show and sent the final recipient list.
        QTest::addColumn<QStringList>("recent");
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<QString>("own"); // "" for no signed-in address
        QTest::addColumn<QStringList>("available");
        QTest::addColumn<QStringList>("sent");

        // Ten remembered addresses, two more than the recent chips show.
        QStringList ten;
        for (int i = 1; i <= 10; ++i)
            ten.append(QStringLiteral("k%1@kunde.no").arg(i));
        // Own address first, then the chosen ones exactly in the order they were chosen; no
        // sorting happens.
        QTest::newRow("own address first, then the extra ones in order")
            << QStringList() << QStringList{"b@kunde.no", "a@kunde.no"} << kOwn << QStringList()
            << QStringList{kOwn, "b@kunde.no", "a@kunde.no"};
        // An exact duplicate of the own address among the chosen ones is sent only once.
        QTest::newRow("own address also chosen exactly: sent once")
            << QStringList() << QStringList{"ola@rezed.no"} << kOwn << QStringList() << QStringList{kOwn};
        // allRecipientEmails removes duplicates by exact text: the same address in another case is
        // sent twice, unlike the case-insensitive filtering of recent chips below.
        QTest::newRow("own address in another case: both kept")
            << QStringList() << QStringList{"ola@rezed.no"} << "Ola@Rezed.no" << QStringList()
            << QStringList{"Ola@Rezed.no", "ola@rezed.no"};
        // No signed-in address and nothing chosen gives an empty recipient list.
        QTest::newRow("no own address and nobody chosen") << QStringList() << QStringList() << "" << QStringList()
                                                          << QStringList();
        // Recent chips drop the own address and already chosen ones regardless of case, leaving
        // only the third remembered address; the sent list keeps each address as typed.
        QTest::newRow("recent: own address (any case) and chosen ones left out")
            << QStringList{"ola@rezed.no", "a@kunde.no", "b@kunde.no"} << QStringList{"A@kunde.no"} << "Ola@Rezed.no"
            << QStringList{"b@kunde.no"} << QStringList{"Ola@Rezed.no", "A@kunde.no"};
        // Ten remembered, none excluded: only the first eight, ten.mid(0, 8), become chips.
        QTest::newRow("recent: first eight") << ten << QStringList() << "" << ten.mid(0, 8) << QStringList();
    }
    void recentAndAllRecipients()
    {
        QFETCH(QStringList, recent);
        QFETCH(QStringList, extra);
        QFETCH(QString, own);
        QFETCH(QStringList, available);
        QFETCH(QStringList, sent);
        // An empty own column means nobody is signed in, passed on as nullopt.
        const std::optional<QString> ownAddress = own.isEmpty() ? std::nullopt : std::optional<QString>(own);
        QCOMPARE(recipients::availableRecentEmails(recent, extra, ownAddress), available);
        QCOMPARE(recipients::allRecipientEmails(ownAddress, extra), sent);
    }

    // The pane's actions in both dialogs, against the demo directory and a remembered address.
    void recipientActions_data()
    {
        // Each step is "kind:value"; the columns after it are the chosen addresses, the sent list,
        // the stored history, the recent chips shown, the last error and the text left in the
        // manual field.
        QTest::addColumn<bool>("siteDialog");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QStringList>("remembered");
        QTest::addColumn<QStringList>("recentShown");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("manualLeft");

        // Taken from recipients so the rows follow whatever text the recipient code reports for a
        // bad address.
        const QString invalid = recipients::invalidEmailText();
        // The single address recipientActions puts in the history before each row.
        const QStringList old{"gammel@kunde.no"};
        // The space after the colon is part of the value: the address is trimmed and lower-cased
        // before it is added, and the new address goes in front of the older one in the history.
        QTest::newRow("typed: trimmed, lower-cased, remembered")
            << true << QStringList{"type: Ny@Kunde.NO "} << QStringList{"ny@kunde.no"}
            << QStringList{kOwn, "ny@kunde.no"} << QStringList{"ny@kunde.no", "gammel@kunde.no"} << old << ""
            << "";
        // The same address again in other letters adds nothing and raises no error; only the field
        // is cleared.
        QTest::newRow("typed again: only the field is cleared")
            << true << QStringList{"type:ny@kunde.no", "type:NY@kunde.no "} << QStringList{"ny@kunde.no"}
            << QStringList{kOwn, "ny@kunde.no"} << QStringList{"ny@kunde.no", "gammel@kunde.no"} << old << ""
            << "";
        // One character before the @, between the @ and the dot, and after the dot, is accepted.
        QTest::newRow("one letter around the @ and the dot is enough")
            << true << QStringList{"type:a@b.c"} << QStringList{"a@b.c"} << QStringList{kOwn, "a@b.c"}
            << QStringList{"a@b.c", "gammel@kunde.no"} << old << "" << "";
        // A rejected address adds nothing, is not remembered, shows the error and stays in the
        // field for correction.
        QTest::newRow("no dot after the @") << true << QStringList{"type:ny@kunde"} << QStringList() << QStringList{kOwn}
                                            << old << old << invalid << "ny@kunde";
        QTest::newRow("second @") << false << QStringList{"type:ny@@kunde.no"} << QStringList() << QStringList{kOwn}
                                  << old << old << invalid << "ny@@kunde.no";
        QTest::newRow("space inside") << true << QStringList{"type:ny kunde@firma.no"} << QStringList()
                                      << QStringList{kOwn} << old << old << invalid << "ny kunde@firma.no";
        // The bad entry sets the error; the valid entry after it both adds its address and clears
        // that error.
        QTest::newRow("the next addition clears the error")
            << true << QStringList{"type:feil", "type:ok@kunde.no"} << QStringList{"ok@kunde.no"}
            << QStringList{kOwn, "ok@kunde.no"} << QStringList{"ok@kunde.no", "gammel@kunde.no"} << old << "" << "";
        // In the site dialog typing the own address, in any case, is dropped silently: no error,
        // not added, and the field is cleared.
        QTest::newRow("site: own address typed is dropped")
            << true << QStringList{"type:OLA@rezed.no"} << QStringList() << QStringList{kOwn} << old << old << ""
            << "";
        // In the risk dialog the typed own address is added lower-cased but kept out of the
        // history, and the sent list holds it once because it matches the own address exactly
        // after lower-casing.
        QTest::newRow("risk: own address typed is added, not remembered, sent once")
            << false << QStringList{"type:OLA@rezed.no "} << QStringList{"ola@rezed.no"} << QStringList{kOwn} << old
            << old << "" << "";
        // Picking from the directory lower-cases the address but does not remember it, unlike
        // typing.
        QTest::newRow("directory user: lower-cased, not remembered")
            << true << QStringList{"search:kari", "dir:kari@rezed.no"} << QStringList{"kari@rezed.no"}
            << QStringList{kOwn, "kari@rezed.no"} << old << old << "" << "";
        // The site dialog refuses the own address from the directory without an error.
        QTest::newRow("site: own address from the directory refused")
            << true << QStringList{"dir:ola@rezed.no"} << QStringList() << QStringList{kOwn} << old << old << "" << "";
        QTest::newRow("risk: own address from the directory added")
            << false << QStringList{"dir:ola@rezed.no"} << QStringList{"ola@rezed.no"} << QStringList{kOwn} << old
            << old << "" << "";
        // Choosing a recent chip moves the address into the chosen list and removes it from the
        // chips.
        QTest::newRow("recent chip chosen: gone from the chips")
            << true << QStringList{"recent:gammel@kunde.no"} << QStringList{"gammel@kunde.no"}
            << QStringList{kOwn, "gammel@kunde.no"} << old << QStringList() << "" << "";
        // Removing a chosen address that is still remembered puts it back among the recent chips.
        QTest::newRow("removed: back among the chips")
            << true << QStringList{"recent:gammel@kunde.no", "remove:gammel@kunde.no"} << QStringList()
            << QStringList{kOwn} << old << old << "" << "";
        // Forgetting, in another case, empties the history but leaves the address chosen and sent.
        QTest::newRow("forgotten while chosen: stays chosen")
            << false << QStringList{"recent:gammel@kunde.no", "forget:GAMMEL@kunde.no"}
            << QStringList{"gammel@kunde.no"} << QStringList{kOwn, "gammel@kunde.no"} << QStringList()
            << QStringList() << "" << "";
    }
    void recipientActions()
    {
        QFETCH(bool, siteDialog);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, extra);
        QFETCH(QStringList, sent);
        QFETCH(QStringList, remembered);
        QFETCH(QStringList, recentShown);
        QFETCH(QString, error);
        QFETCH(QString, manualLeft);

        // Written before the state exists, so start() reads it as the remembered history.
        CustomerEmailHistory::rememberAll({QStringLiteral("gammel@kunde.no")});
        // Same mode mapping as in searchResults: site is Separate, risk is Listed.
        ReportRecipientsState state(siteDialog ? recipients::OwnAddress::Separate : recipients::OwnAddress::Listed);
        QString shownError;
        // Keeps only the last error reported; a step that clears the error must report an empty
        // text for the row to see "".
        connect(&state, &ReportRecipientsState::errorReported, this, [&](const QString &text) { shownError = text; });
        // start() loads the directory and the remembered addresses asynchronously; the steps must
        // wait until both have finished.
        state.start();
        QTRY_VERIFY(!state.loadingDirectory() && !state.loadingRecent());
        // The demo directory gives three users, which the directory steps below rely on.
        QCOMPARE(state.directoryUsers().size(), 3); // the active workers; guests are not listed

        for (const QString &step : steps) {
            // section(u':', 1) takes everything after the first colon, leading space included,
            // which is how the "type: " row feeds an untrimmed value.
            const QString kind = step.section(u':', 0, 0);
            const QString value = step.section(u':', 1);
            if (kind == QLatin1String("type")) {
                state.setManualText(value);
                state.addManualEmail();
            } else if (kind == QLatin1String("search")) {
                state.setSearchText(value);
                // The search must narrow the directory to exactly one user before the next dir
                // step picks it.
                QCOMPARE(state.searchResults().size(), 1);
            } else if (kind == QLatin1String("dir")) {
                // Adds only an exact address match; an address in another case would add nothing
                // and the row would fail on extra.
                for (const UserProfile &u : state.directoryUsers()) {
                    if (u.email == value)
                        state.addDirectoryUser(u);
                }
                // Choosing a directory user clears the search text.
                QCOMPARE(state.searchText(), QString());
            } else if (kind == QLatin1String("recent")) {
                state.addRecentCustomerEmail(value);
            } else if (kind == QLatin1String("remove")) {
                state.removeEmail(value);
            } else if (kind == QLatin1String("forget")) {
                state.forgetCustomerEmail(value);
            }
        }
        // The chosen list, the sent list, the stored history and its in-memory copy, the chips,
        // the error and the field are all compared after the last step.
        QCOMPARE(state.extraEmails(), extra);
        QCOMPARE(state.allRecipientEmails(), sent);
        QCOMPARE(CustomerEmailHistory::load(), remembered);
        QCOMPARE(state.rememberedEmails(), remembered);
        QCOMPARE(state.recentEmails(), recentShown);
        QCOMPARE(shownError, error);
        QCOMPARE(state.manualText(), manualLeft);
    }

    void recipientsWithoutDirectory()
    {
        // The directory request fails with status 500; loading still has to finish, and searching
        // then finds nobody instead of reporting an error.
        server().script("GET", QStringLiteral("/users/directory"), StandinResponse::detail(QStringLiteral("Nede"), 500));
        ReportRecipientsState state(recipients::OwnAddress::Listed);
        state.start();
        QTRY_VERIFY(!state.loadingDirectory());
        state.setSearchText(QStringLiteral("kari"));
        QVERIFY(state.searchResults().isEmpty());
    }

    // ---- site report Word export ---------------------------------------------------------------

    void wordFilename_data()
    {
        // The file name from the server and the Word name made from it.
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("expected");
        // An existing .docx ending is kept in any case; other endings are not replaced, so a .pdf
        // name gets .docx added after it.
        QTest::newRow("docx in capitals kept") << "Rapport.DOCX" << "Rapport.DOCX";
        QTest::newRow("no extension") << "Rapport" << "Rapport.docx";
        // Blank after trimming falls back to the default Word name.
        QTest::newRow("blank") << "   " << "Anleggsrapport.docx";
        QTest::newRow("pdf kept, docx added") << "Rapport.pdf" << "Rapport.pdf.docx";
        QTest::newRow("trimmed") << " Rapport.docx " << "Rapport.docx";
        // A name shorter than ".docx" still gets the ending added, e.g. "a" becomes "a.docx".
        QTest::newRow("shorter than the extension") << "a" << "a.docx";
    }
    void wordFilename()
    {
        QFETCH(QString, server);
        QFETCH(QString, expected);
        QCOMPARE(sitereportexport::wordFilename(server), expected);
    }

    // The save dialog never starts in a folder the server's name points at.
    void suggestedSaveName_data()
    {
        // Only the last path part is offered to the save dialog, with either kind of separator,
        // e.g. a name with two parent folders and one subfolder becomes just the file's own name.
        QTest::addColumn<QString>("wordName");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "Anlegg 12.docx" << "Anlegg 12.docx";
        QTest::newRow("folders") << "../../Oppstart/Rapport.docx" << "Rapport.docx";
        QTest::newRow("Windows folders") << "C:\\Temp\\Rapport.docx" << "Rapport.docx";
        // When stripping the folders leaves only ".docx", the default Word name is used.
        QTest::newRow("nothing left but the extension") << "rapporter/.docx" << "Anleggsrapport.docx";
    }
    void suggestedSaveName()
    {
        QFETCH(QString, wordName);
        QFETCH(QString, expected);
        QCOMPARE(sitereportexport::suggestedSaveName(wordName), expected);
    }

    void siteOutcomeTexts_data()
    {
        // mode is cast to sitereportexport::DeliveryMode: 0 save locally, 1 documents, 2 e-mail,
        // matching the selectDeliveryMode arguments elsewhere.
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QString>("emailError");
        QTest::addColumn<QString>("expected");
        QTest::newRow("download") << 0 << false << "" << "Word-rapporten er klar for lokal lagring.";
        QTest::newRow("documents") << 1 << false << "" << "Word-rapporten er lagret i Dokumenter: Rapport.docx";
        // When emailSent is true, the error text is ignored.
        QTest::newRow("sent") << 2 << true << "ignorert" << "Word-rapporten er sendt på e-post.";
        // A non-blank error is trimmed and appended after a colon; a blank one leaves the sentence
        // without a colon.
        QTest::newRow("not sent, server's error trimmed")
            << 2 << false << " SMTP nede " << "Word-rapporten ble generert, men e-postsendingen feilet: SMTP nede";
        QTest::newRow("not sent, blank error") << 2 << false << "  "
                                               << "Word-rapporten ble generert, men e-postsendingen feilet.";
    }
    void siteOutcomeTexts()
    {
        QFETCH(int, mode);
        QFETCH(bool, sent);
        QFETCH(QString, emailError);
        QFETCH(QString, expected);
        // Only filename, emailSent and emailError are set; the documents text shows the filename.
        ReportGenerateResult result;
        result.filename = QStringLiteral("Rapport.docx");
        result.emailSent = sent;
        result.emailError = emailError;
        QCOMPARE(sitereportexport::outcomeText(result, sitereportexport::DeliveryMode(mode)), expected);
    }

    // Save locally: the page saves first, the generated bytes replace the chosen file.
    void siteDownload()
    {
        // saves counts the page's save step, which must run before the report is generated.
        int saves = 0;
        auto state = siteDialog(&saves);
        QSignalSpy completed(state.get(), &GenerateSiteReportDialogState::completed);
        const QString path = m_home->path(QStringLiteral("ut/Rapport.docx"));
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // The old content is longer than the new file, so equality below shows the file was
        // replaced, not written over in place.
        old.write("gammelt innhold som er lengre enn den nye filen kunne vaere");
        old.close();
        // The next save dialog answers with this path.
        m_platform->savePaths.enqueue(path);

        state->submit();
        // The label switches to the busy text synchronously on submit, before any request
        // finishes.
        QCOMPARE(state->actionLabel(), QStringLiteral("Lagrer..."));
        QVERIFY(state->busy());
        QTRY_COMPARE(completed.size(), 1);
        QCOMPARE(completed.at(0).at(0).toString(), QStringLiteral("Word-rapporten er klar for lokal lagring."));
        QCOMPARE(saves, 1);
        const QList<RecordedRequest> generations = posts(QStringLiteral("/jobs/1/generate-site-report-docx"));
        QCOMPARE(generations.size(), 1);
        // Saving locally sends the generation request with an empty recipient list.
        QCOMPARE(generations.at(0).body, QByteArray(R"({"email_to":[]})"));
        // The expected bytes are the server's document for the id in the result, fetched again
        // through ReportApi.
        const QByteArray expected = await(ReportApi().downloadReportDocument(state->result()->documentId));
        // Begins with the ZIP local-file header that every .docx starts with, so an empty or wrong
        // download fails here.
        QVERIFY(expected.startsWith("PK\x03\x04"));
        QCOMPARE(readAll(path), expected);
        QCOMPARE(m_platform->saveCalls.size(), 1);
        // The suggested name is the Word name from the server's answer, and the dialog offers only
        // the Word filter.
        QCOMPARE(m_platform->saveCalls.at(0).suggestedName, QStringLiteral("Anleggsrapport.docx"));
        QCOMPARE(m_platform->saveCalls.at(0).nameFilters, QStringList{QStringLiteral("Word-dokument (*.docx)")});
    }

    void siteDownloadCancelled()
    {
        // No path is queued, so the save dialog returns none, which counts as a cancel: no
        // completion, no error, and the dialog is back in download mode with its normal label.
        auto state = siteDialog();
        QSignalSpy completed(state.get(), &GenerateSiteReportDialogState::completed);
        state->submit();
        QTRY_VERIFY(!state->busy());
        QCOMPARE(m_platform->saveCalls.size(), 1);
        QCOMPARE(completed.size(), 0);
        QCOMPARE(state->errorText(), QString());
        QCOMPARE(state->deliveryMode(), sitereportexport::DeliveryMode::Download);
        QCOMPARE(state->actionLabel(), QStringLiteral("Lagre Word lokalt"));
    }

    // Store among the documents: the Word bytes go to the root folder under the Word name.
    void siteToDocuments_data()
    {
        // answer is the generation answer scripted for the request; empty keeps the server's own.
        // storedName is the name the upload must carry.
        QTest::addColumn<QByteArray>("answer"); // empty: the stand-in server's own answer
        QTest::addColumn<QString>("storedName");
        QTest::newRow("server's Word name") << QByteArray() << "Anleggsrapport.docx";
        // Document 77 with a PDF name: the Word name keeps it and adds .docx.
        QTest::newRow("name of another kind gets .docx")
            << QByteArray(R"({"document":{"id":77,"filename":"Anlegg 12.pdf"},"email_sent":false})")
            << "Anlegg 12.pdf.docx";
        // Without a filename the Word default is used, not the PDF default.
        QTest::newRow("no name: the Word default, not the PDF one")
            << QByteArray(R"({"document":{"id":77},"email_sent":false})") << "Anleggsrapport.docx";
    }
    void siteToDocuments()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, storedName);
        // Both scripts are needed together: the answer names document 77, so its download must
        // exist for the upload to get bytes.
        if (!answer.isEmpty()) {
            server().script("POST", QStringLiteral("/jobs/1/generate-site-report-docx"),
                            StandinResponse::raw(answer, 200, "application/json"));
            server().script("GET", QStringLiteral("/report-documents/77/download"),
                            StandinResponse::raw("PK\x03\x04 word", 200, "application/octet-stream"));
        }
        auto state = siteDialog();
        QSignalSpy completed(state.get(), &GenerateSiteReportDialogState::completed);
        // Mode 1 stores in the documents; the label follows the mode at once.
        state->selectDeliveryMode(1);
        QCOMPARE(state->actionLabel(), QStringLiteral("Lagre i Dokumenter"));
        state->submit();
        QTRY_COMPARE(completed.size(), 1);
        QCOMPARE(completed.at(0).at(0).toString(), QStringLiteral("Word-rapporten er lagret i Dokumenter: ") + storedName);

        // One upload of the Word bytes: Word name, Word content type, null folder for the root,
        // base64 content starting with the ZIP header.
        const QList<RecordedRequest> uploads = posts(QStringLiteral("/jobs/1/documents/upload"));
        QCOMPARE(uploads.size(), 1);
        const Json body = uploads.at(0).json();
        QCOMPARE(json::toQString(body.value("filename", "")), storedName);
        QCOMPARE(json::toQString(body.value("content_type", "")), sitereportexport::wordContentType());
        QVERIFY(body.value("folder_id", Json()).is_null());
        QVERIFY(QByteArray::fromBase64(QByteArray::fromStdString(body.value("content_base64", ""))).startsWith("PK\x03\x04"));
        bool listed = false;
        // A listing fetched after completion must include the stored name, showing the upload
        // reached the job's documents.
        for (const JobDocumentFile &file : await(DocumentsApi().fetchDocuments(1)).documents)
            listed = listed || file.filename == storedName;
        QVERIFY(listed);
    }

    void siteEmail_data()
    {
        // signedInUser false clears the session so no own copy exists; typed addresses are added
        // through the manual field; body is the exact JSON sent.
        QTest::addColumn<bool>("signedInUser");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("snack");
        // Own copy first, then the typed customer.
        QTest::newRow("own copy and a customer")
            << true << QStringList{"kunde@firma.no"} << QByteArray(R"({"email_to":["ola@rezed.no","kunde@firma.no"]})")
            << "Word-rapporten er sendt på e-post.";
        // The server refuses this address and its error text ends up after the colon in the
        // outcome.
        QTest::newRow("mail server refuses")
            << true << QStringList{"kunde@firma.invalid"}
            << QByteArray(R"({"email_to":["ola@rezed.no","kunde@firma.invalid"]})")
            << "Word-rapporten ble generert, men e-postsendingen feilet: SMTP: mottaker avvist";
        // Nobody signed in and nobody chosen: the request still goes out with an empty list, and
        // the outcome falls to the failure text without detail.
        QTest::newRow("nobody at all: sent as it stands")
            << false << QStringList() << QByteArray(R"({"email_to":[]})")
            << "Word-rapporten ble generert, men e-postsendingen feilet.";
    }
    void siteEmail()
    {
        QFETCH(bool, signedInUser);
        QFETCH(QStringList, typed);
        QFETCH(QByteArray, body);
        QFETCH(QString, snack);
        if (!signedInUser)
            AuthSession::setCurrentUser(std::nullopt);
        auto state = siteDialog();
        QSignalSpy completed(state.get(), &GenerateSiteReportDialogState::completed);
        state->selectDeliveryMode(2);
        for (const QString &address : typed) {
            state->recipients()->setManualText(address);
            state->recipients()->addManualEmail();
        }
        QCOMPARE(state->actionLabel(), QStringLiteral("Send Word-rapport"));
        state->submit();
        // The busy label for e-mail differs from the one used when saving locally.
        QCOMPARE(state->actionLabel(), QStringLiteral("Sender..."));
        QTRY_COMPARE(completed.size(), 1);
        QCOMPARE(completed.at(0).at(0).toString(), snack);
        // Compared byte for byte, so the recipient order matters.
        QCOMPARE(posts(QStringLiteral("/jobs/1/generate-site-report-docx")).at(0).body, body);
    }

    // A failed delivery shows its text, clears its busy flag and keeps the mode; a change of mode
    // clears the text.
    void siteFailures_data()
    {
        // failAt is the step made to fail; error "*" accepts any non-empty text; generations is
        // how many generation requests must have been sent.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("failAt"); // "save", "generate", "download", "upload", "write"
        QTest::addColumn<QString>("error");  // "*": any text
        QTest::addColumn<int>("generations");
        // The save step throws before generating, so no generation request is sent.
        QTest::newRow("report not on the server (offline job)")
            << 2 << "save" << SiteReportScreenState::notSavedToServerText() << 0;
        // The server's "Exception: " prefix is removed from the shown text.
        QTest::newRow("generation fails, wrapper prefix removed") << 0 << "generate" << "Generering feilet" << 1;
        // The answer names document 999, whose download does not exist.
        QTest::newRow("download fails") << 1 << "download" << "Dokumentet finnes ikke." << 1;
        QTest::newRow("upload fails") << 1 << "upload" << "Mappen er full" << 1;
        // The save dialog answers with a path in folders that do not exist, so writing fails; the
        // message text is not fixed.
        QTest::newRow("file cannot be written") << 0 << "write" << "*" << 1;
    }
    void siteFailures()
    {
        QFETCH(int, mode);
        QFETCH(QString, failAt);
        QFETCH(QString, error);
        QFETCH(int, generations);
        auto state = std::make_unique<GenerateSiteReportDialogState>();
        state->setJob(QVariant::fromValue(listedJob(1)));
        // Unlike siteDialog, this save callback throws the page's not-saved text for the save row.
        state->setSaveCallback([failAt]() -> QCoro::Task<> {
            if (failAt == QLatin1String("save"))
                throw std::runtime_error(SiteReportScreenState::notSavedToServerText().toStdString());
            co_return;
        });
        if (failAt == QLatin1String("generate"))
            server().script("POST", QStringLiteral("/jobs/1/generate-site-report-docx"),
                            StandinResponse::detail(QStringLiteral("Exception: Generering feilet"), 500));
        if (failAt == QLatin1String("download"))
            server().script("POST", QStringLiteral("/jobs/1/generate-site-report-docx"),
                            StandinResponse::json(Json{{"document", Json{{"id", 999}}}}));
        if (failAt == QLatin1String("upload"))
            server().script("POST", QStringLiteral("/jobs/1/documents/upload"),
                            StandinResponse::detail(QStringLiteral("Mappen er full"), 507));
        // The home directory does not contain these folders, so the write fails.
        if (failAt == QLatin1String("write"))
            m_platform->savePaths.enqueue(m_home->path(QStringLiteral("finnes/ikke/Rapport.docx")));
        QSignalSpy completed(state.get(), &GenerateSiteReportDialogState::completed);
        state->selectDeliveryMode(mode);
        // A recipient is chosen before submitting so the check below can show it survives the
        // failure.
        state->recipients()->setManualText(QStringLiteral("kunde@firma.no"));
        state->recipients()->addManualEmail();
        state->submit();
        QTRY_VERIFY(!state->busy());
        if (error == QLatin1String("*"))
            QVERIFY(!state->errorText().isEmpty());
        else
            QCOMPARE(state->errorText(), error);
        QCOMPARE(completed.size(), 0);
        // A failure keeps the mode the user chose.
        QCOMPARE(state->deliveryModeValue(), mode);
        QCOMPARE(state->recipients()->extraEmails(), QStringList{QStringLiteral("kunde@firma.no")});
        QCOMPARE(posts(QStringLiteral("/jobs/1/generate-site-report-docx")).size(), generations);
        // Choosing the same mode again still clears the error; the text goes on any mode
        // selection.
        state->selectDeliveryMode(mode);
        QCOMPARE(state->errorText(), QString());
    }

    // For a job held offline the page's own save keeps the report on this computer: every
    // delivery stops with its message before the server is asked for a document.
    void siteOfflineJob_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("save locally") << 0;
        QTest::newRow("documents") << 1;
        QTest::newRow("e-mail") << 2;
    }
    void siteOfflineJob()
    {
        QFETCH(int, mode);
        // Job 1 held offline first, so the page's save keeps the report locally and the dialog
        // must stop with the not-saved text.
        await(OfflineJobStore().enableOfflineForJob(listedJob(1)));
        PageHarness h;
        h.navigator()->openNamed(QStringLiteral("/site-report"), QVariant::fromValue(listedJob(1)));
        QVERIFY(h.waitForPage(QStringLiteral("SiteReportScreen")));
        auto *page = h.currentPage()->findChild<SiteReportScreenState *>();
        QTRY_VERIFY(page->canSave());
        GenerateSiteReportDialogState state;
        state.setJob(QVariant::fromValue(listedJob(1)));
        // With the page state attached, the dialog's save step is the page's own save rather than
        // a callback.
        state.setReportState(page);
        state.selectDeliveryMode(mode);
        state.submit();
        QTRY_COMPARE(state.errorText(), SiteReportScreenState::notSavedToServerText());
        QVERIFY(!state.busy());
        // No result and no generation request: the delivery stopped before the server was asked.
        QVERIFY(!state.result());
        QCOMPARE(posts(QStringLiteral("/jobs/1/generate-site-report-docx")).size(), 0);
        // Even for mode 0 the save dialog was never shown, since saving came first and failed.
        QCOMPARE(m_platform->saveCalls.size(), 0);
    }

    // Marked closed while its request runs: nothing changes on the dialog.
    void closedWhileRunning_data()
    {
        QTest::addColumn<bool>("siteDialog");
        QTest::addColumn<bool>("fails");
        QTest::newRow("site, answer") << true << false;
        QTest::newRow("site, failure") << true << true;
        QTest::newRow("risk, answer") << false << false;
        QTest::newRow("risk, failure") << false << true;
    }
    void closedWhileRunning()
    {
        QFETCH(bool, siteDialog);
        QFETCH(bool, fails);
        // Site deliveries post to the Word route, risk ones to the PDF route.
        const QString path = siteDialog ? QStringLiteral("/jobs/1/generate-site-report-docx")
                                        : QStringLiteral("/jobs/1/generate-report-pdf");
        StandinResponse answer = fails ? StandinResponse::detail(QStringLiteral("Feil"), 500)
                                       : StandinResponse::json(Json{{"document", Json{{"id", 5}}}});
        // The answer comes 200 ms late, so markClosed runs while the request is still in flight.
        answer.delayMs = 200;
        server().script("POST", path, answer);
        std::unique_ptr<QObject> state;
        std::unique_ptr<QSignalSpy> completed;
        if (siteDialog) {
            auto site = this->siteDialog();
            completed = std::make_unique<QSignalSpy>(site.get(), &GenerateSiteReportDialogState::completed);
            site->selectDeliveryMode(2);
            site->submit();
            // Closed right after submit, before the delayed answer can arrive.
            site->markClosed();
            state = std::move(site);
        } else {
            auto risk = riskDialog();
            completed = std::make_unique<QSignalSpy>(risk.get(), &GenerateRiskReportDialogState::completed);
            risk->onSelectGenerate();
            risk->markClosed();
            state = std::move(risk);
        }
        // The request must still reach the server: closing does not cancel it.
        QTRY_COMPARE(posts(path).size(), 1);
        // The delivery's end (its answer in, its hold gone): what follows checks that it changed nothing.
        QTRY_COMPARE(PendingSaves::instance().count(), 0);
        // Another 400 ms for any late signal or property change before the checks.
        QTest::qWait(400);
        QCOMPARE(completed->size(), 0);
        QCOMPARE(state->property("errorText").toString(), QString());
        // busy stays true: the closed dialog keeps the state it had when it was closed, even after
        // the answer.
        QVERIFY(state->property("busy").toBool()); // nothing changes on a closed dialog
    }

    // The site report page opens the dialog from "Generer rapport", saves before generating and
    // shows the outcome in its snack bar without leaving.
    void sitePageExport()
    {
        PageHarness h;
        h.navigator()->openNamed(QStringLiteral("/site-report"), QVariant::fromValue(listedJob(1)));
        QVERIFY(h.waitForPage(QStringLiteral("SiteReportScreen")));
        auto *page = h.currentPage()->findChild<SiteReportScreenState *>();
        QTRY_VERIFY(page->canSave());
        // Waits 40 ms before clicking the button.
        QTest::qWait(40);
        h.click(QStringLiteral("generateReportButton"));
        QObject *dialog = nullptr;
        QTRY_VERIFY((dialog = h.currentPage()->findChild<QObject *>(QStringLiteral("generateSiteReportDialog")))
                    && dialog->property("opened").toBool());
        auto *state = dialog->findChild<GenerateSiteReportDialogState *>();
        QTRY_VERIFY(!state->recipients()->loadingDirectory());
        // In the default save-locally mode the manual address field is hidden; it shows after
        // choosing e-mail.
        QVERIFY(!h.find(QStringLiteral("recipientManualField"), false)->isVisible());
        shot(h, QStringLiteral("site-download"));
        h.click(QStringLiteral("deliveryEmail"));
        QTRY_VERIFY(h.find(QStringLiteral("recipientManualField"), false)->isVisible());
        QVERIFY(h.waitForFrame());
        QVERIFY(h.find(QStringLiteral("ownEmailChip"), false)->isVisible());
        // The own address has its own chip with a copy label, apart from the chosen recipients.
        QCOMPARE(h.find(QStringLiteral("ownEmailChip"), false)->property("label").toString(),
                 QStringLiteral("ola@rezed.no (kopi til deg)"));

        h.typeInto(QStringLiteral("recipientSearchField"), QStringLiteral("kari"));
        // Search results are items named by the user's address, so the test can find and click
        // one.
        QTRY_VERIFY(h.find(QStringLiteral("searchResult_kari@rezed.no"), false));
        QVERIFY(h.waitForFrame());
        shot(h, QStringLiteral("site-email-search"));
        h.click(QStringLiteral("searchResult_kari@rezed.no"));
        QTRY_VERIFY(h.find(QStringLiteral("recipientChip_kari@rezed.no"), false));
        // Choosing a result clears the search field.
        QCOMPARE(h.text(QStringLiteral("recipientSearchField")), QString());

        // In a short window the error line stays in sight, outside the scrolling part.
        h.window()->resize(480, 560);
        QVERIFY(h.waitForFrame());
        // An address without a dot after the @, which the add button rejects.
        h.typeInto(QStringLiteral("recipientManualField"), QStringLiteral("kunde@firma"));
        h.click(QStringLiteral("recipientAddButton"));
        QTRY_COMPARE(h.text(QStringLiteral("generateErrorText")), recipients::invalidEmailText());
        QQuickItem *errorLine = h.find(QStringLiteral("generateErrorText"), false);
        QVERIFY(errorLine->isVisible());
        // No ancestor of the error line is a QQuickFlickable, so the line cannot scroll out of
        // view.
        for (QQuickItem *item = errorLine->parentItem(); item; item = item->parentItem())
            QVERIFY(!item->inherits("QQuickFlickable"));
        // The line's bottom edge, mapped to the scene, must lie within the window's height.
        QTRY_VERIFY(errorLine->mapToScene(QPointF(0, errorLine->height())).y() <= h.window()->height());
        shot(h, QStringLiteral("site-email-error"));
        // The rejected text stays in the field for correction.
        QCOMPARE(h.text(QStringLiteral("recipientManualField")), QStringLiteral("kunde@firma"));
        h.typeInto(QStringLiteral("recipientManualField"), QString());
        QTest::keyClick(h.window(), Qt::Key_End);
        // Key presses carrying only text, with Qt::Key_unknown, type ".no" at the cursor; End puts
        // the cursor after the kept text, turning it into a valid address.
        for (QChar ch : QStringLiteral(".no")) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QGuiApplication::sendEvent(h.window(), &press);
        }
        // Return adds the field's address like the add button; the chosen list then holds the
        // directory user first and the typed address second.
        QTest::keyClick(h.window(), Qt::Key_Return);
        QCOMPARE(state->recipients()->extraEmails(), (QStringList{"kari@rezed.no", "kunde@firma.no"}));
        QTRY_VERIFY(!h.find(QStringLiteral("generateErrorText"), false)->isVisible());
        // A directory user is not remembered, so removing it brings no recent chip back.
        h.click(QStringLiteral("removeRecipient_kari@rezed.no"));
        QTRY_VERIFY(!h.find(QStringLiteral("recipientChip_kari@rezed.no"), false));
        QVERIFY(h.waitForFrame());
        shot(h, QStringLiteral("site-email-chosen"));
        // The typed address was remembered: removed, it comes back as a recent chip.
        h.click(QStringLiteral("removeRecipient_kunde@firma.no"));
        QTRY_VERIFY(h.find(QStringLiteral("recentChip_kunde@firma.no"), false));
        QVERIFY(h.waitForFrame());
        shot(h, QStringLiteral("site-email-recent"));
        // Choosing the recent chip makes it a recipient again and removes the chip.
        h.click(QStringLiteral("recentChip_kunde@firma.no"));
        QTRY_VERIFY(h.find(QStringLiteral("recipientChip_kunde@firma.no"), false));
        QVERIFY(!h.find(QStringLiteral("recentChip_kunde@firma.no"), false));
        QVERIFY(h.waitForFrame());
        // Clears the log so the order check below sees only the requests from the action button.
        server().clearRequests();
        h.click(QStringLiteral("generateActionButton"));
        QTRY_COMPARE(h.snackBarText(), QStringLiteral("Word-rapporten er sendt på e-post."));
        // After a successful delivery the dialog closes and the page stays.
        QTRY_VERIFY(!h.currentPage()->findChild<QObject *>(QStringLiteral("generateSiteReportDialog")));
        QCOMPARE(h.currentPage()->objectName(), QStringLiteral("SiteReportScreen"));
        // The report reaches the server before the server builds the document from it.
        QStringList order;
        for (const RecordedRequest &request : server().requests())
            order.append(QString::fromLatin1(request.method + ' ' + request.rawPath));
        // Exactly two requests: the report PUT before the generation POST.
        QCOMPARE(order, (QStringList{"PUT /jobs/1/site-report", "POST /jobs/1/generate-site-report-docx"}));
        // Own copy first, then the typed address; the removed directory user is gone.
        QCOMPARE(server().lastRequest().body, QByteArray(R"({"email_to":["ola@rezed.no","kunde@firma.no"]})"));
    }

    // "Lagre i Dokumenter" from the site report page, the window closed while the report is
    // generated, fetched or stored: the window waits until the report is among the documents.
    void sitePageToDocumentsAtClose_data()
    {
        // The request whose answer is held when the window is closed; the fetch is a path prefix
        // because the document id is part of its path.
        QTest::addColumn<QString>("stage"); // the request under way when the window is closed
        QTest::newRow("while it is generated") << "/jobs/1/generate-site-report-docx";
        QTest::newRow("while it is fetched") << "/report-documents/";
        QTest::newRow("while it is stored") << "/jobs/1/documents/upload";
    }
    void sitePageToDocumentsAtClose()
    {
        QFETCH(QString, stage);
        PageHarness h;
        h.navigator()->openNamed(QStringLiteral("/site-report"), QVariant::fromValue(listedJob(1)));
        QVERIFY(h.waitForPage(QStringLiteral("SiteReportScreen")));
        auto *page = h.currentPage()->findChild<SiteReportScreenState *>();
        QTRY_VERIFY(page->canSave());
        h.click(QStringLiteral("generateReportButton"));
        QObject *dialog = nullptr;
        QTRY_VERIFY((dialog = h.currentPage()->findChild<QObject *>(QStringLiteral("generateSiteReportDialog")))
                    && dialog->property("opened").toBool());
        QTRY_VERIFY(!dialog->findChild<GenerateSiteReportDialogState *>()->recipients()->loadingDirectory());
        h.click(QStringLiteral("deliveryDocuments"));
        // Clears the log so heldCount and the last-request check see only this delivery.
        server().clearRequests();
        // That step's answer is kept back until the window has been closed, however slow the machine.
        server().holdAnswersTo({}, stage);
        // Nothing may be held yet, before the action starts.
        QVERIFY(h.nothingHeld());
        h.click(QStringLiteral("generateActionButton"));
        // Exactly one answer held: the delivery is stopped at the chosen step.
        QTRY_COMPARE(server().heldCount(), 1);
        // The last request is the one being held, so the window closes during that step.
        QVERIFY(server().requests().constLast().path().startsWith(stage));
        // Closes the window during the delivery; the callback stops holding answers. The upload
        // path and the count of 1 are passed along, and an empty returned string is the pass
        // condition.
        QCOMPARE(h.closeDuringAction(server(), "POST", QStringLiteral("/jobs/1/documents/upload"), 1, [this] {
            server().holdAnswers(false);
        }), QString());
        // The report the server made is what was stored, under its name.
        const Json made = server().data()["reports"]["documents"];
        // The server made exactly one report document for this delivery.
        QCOMPARE(made.size(), std::size_t(1));
        const Json stored = posts(QStringLiteral("/jobs/1/documents/upload")).first().json();
        // The stored upload carries the same name and the same decoded bytes as the report the
        // server made.
        QCOMPARE(json::toQString(stored.value("filename", "")), json::toQString(made.begin()->value("filename", "")));
        QCOMPARE(QByteArray::fromBase64(QByteArray::fromStdString(stored.value("content_base64", ""))),
                 QByteArray::fromBase64(QByteArray::fromStdString(made.begin()->value("content_base64", ""))));
        // Not empty, so the equal contents above cannot be two empty strings.
        QVERIFY(!stored.value("content_base64", "").empty());
    }

    // A delivery to the documents or by e-mail, with Escape pressed, a tap outside the dialog or
    // the page gone while it runs: the dialog stays open until the delivery has ended (unless its
    // page went), every step reaches the server, and the outcome shows on the page shown then.
    void deliveryRunsToItsEnd_data()
    {
        QTest::addColumn<bool>("site");
        QTest::addColumn<bool>("toDocuments");
        QTest::addColumn<QString>("leave"); // "escape", "outside" or "page"
        QTest::addColumn<QString>("snack");
        // Three ways of leaving times four dialog and delivery pairs make twelve rows.
        for (const char *leave : {"escape", "outside", "page"}) {
            const QString how = QString::fromLatin1(leave);
            QTest::addRow("site, documents, %s", leave)
                << true << true << how << "Word-rapporten er lagret i Dokumenter: Anleggsrapport.docx";
            QTest::addRow("site, e-mail, %s", leave) << true << false << how << "Word-rapporten er sendt på e-post.";
            QTest::addRow("risk, documents, %s", leave)
                << false << true << how << "Rapport lagret under Dokumenter: Risikorapport.pdf";
            QTest::addRow("risk, e-mail, %s", leave)
                << false << false << how << "Rapport generert og sendt: Risikorapport.pdf";
        }
    }
    void deliveryRunsToItsEnd()
    {
        QFETCH(bool, site);
        QFETCH(bool, toDocuments);
        QFETCH(QString, leave);
        QFETCH(QString, snack);
        const Job job = listedJob(1);
        PageHarness h;
        // The job list sits under the report page, so popping in the page rows lands on
        // JobsScreen.
        h.navigator()->replaceNamed(QStringLiteral("/jobs"));
        QVERIFY(h.waitForPage(QStringLiteral("JobsScreen")));
        h.navigator()->openNamed(site ? QStringLiteral("/site-report") : QStringLiteral("/report/risk"),
                                 QVariant::fromValue(job));
        QVERIFY(h.waitForPage(site ? QStringLiteral("SiteReportScreen") : QStringLiteral("RiskReportScreen")));
        // The site dialog saves the page first, so the page must be able to save before the dialog
        // opens.
        if (site)
            QTRY_VERIFY(h.currentPage()->findChild<SiteReportScreenState *>()->canSave());
        h.click(site ? QStringLiteral("generateReportButton") : QStringLiteral("generatePdfButton"));
        QPointer<QObject> dialog;
        const QString dialogName = site ? QStringLiteral("generateSiteReportDialog") : QStringLiteral("generateRiskReportDialog");
        QTRY_VERIFY((dialog = h.currentPage()->findChild<QObject *>(dialogName)) && dialog->property("opened").toBool());
        // The dialog's state object, read through its property rather than findChild.
        QObject *exportState = dialog->property("exportState").value<QObject *>();
        QTRY_VERIFY(!exportState->property("recipients").value<ReportRecipientsState *>()->loadingDirectory());
        QVERIFY(h.waitForFrame());
        // Only the site dialog has a mode choice; the risk dialog picks its action by which button
        // is pressed.
        if (site) {
            h.click(toDocuments ? QStringLiteral("deliveryDocuments") : QStringLiteral("deliveryEmail"));
            QVERIFY(h.waitForFrame());
        }
        server().clearRequests();
        const QString generation =
            site ? QStringLiteral("/jobs/1/generate-site-report-docx") : QStringLiteral("/jobs/1/generate-report-pdf");
        // The generation's answer is kept back until the dialog has been left, however slow the
        // machine: the delivery is under way throughout.
        server().holdAnswersTo("POST", generation);
        if (site)
            h.click(QStringLiteral("generateActionButton"));
        else
            h.click(toDocuments ? QStringLiteral("riskSaveButton") : QStringLiteral("riskGenerateButton"));
        QTRY_COMPARE(server().heldCount(), 1);
        QCOMPARE(posts(generation).size(), 1);
        // busy is true while the answer is held.
        QVERIFY(exportState->property("busy").toBool());
        if (leave == QLatin1String("escape")) {
            QTest::keyClick(h.window(), Qt::Key_Escape);
        } else if (leave == QLatin1String("outside")) {
            // A tap near the window's top-left corner, outside the dialog.
            h.tapAt(QPointF(5, 5));
        } else {
            // Popping removes the report page; the QPointer turns null when the dialog goes with
            // it.
            h.navigator()->pop();
            QVERIFY(h.waitForPage(QStringLiteral("JobsScreen")));
            QTRY_VERIFY(!dialog);
        }
        // For Escape and an outside tap the dialog is still open 100 ms later, because a running
        // delivery keeps it open.
        if (dialog) {
            QTest::qWait(100);
            QVERIFY(dialog && dialog->property("opened").toBool());
        }
        // Once released, the delivery finishes and its text shows on whichever page is current.
        server().holdAnswers(false);
        QTRY_COMPARE(h.snackBarText(), snack);
        QTRY_VERIFY(!dialog);
        // Still one generation: leaving did not repeat the request.
        QCOMPARE(posts(generation).size(), 1);
        // The Word document is uploaded by the client, the risk PDF goes through a separate
        // to-documents request, and e-mail sends only the own copy.
        if (site && toDocuments) {
            const QList<RecordedRequest> uploads = posts(QStringLiteral("/jobs/1/documents/upload"));
            QCOMPARE(uploads.size(), 1);
            const Json body = uploads.at(0).json();
            QCOMPARE(json::toQString(body.value("filename", "")), QStringLiteral("Anleggsrapport.docx"));
            QVERIFY(QByteArray::fromBase64(QByteArray::fromStdString(body.value("content_base64", ""))).startsWith("PK\x03\x04"));
        } else if (toDocuments) {
            QCOMPARE(posts(QStringLiteral("/jobs/1/generate-report-pdf-to-documents")).size(), 1);
        } else {
            QCOMPARE(posts(generation).at(0).body, QByteArray(R"({"email_to":["ola@rezed.no"]})"));
        }
        // No pending save remains once the delivery has ended.
        QTRY_COMPARE(PendingSaves::instance().count(), 0);
    }

    // ---- risk report PDF export ----------------------------------------------------------------

    void riskGeneratedTexts_data()
    {
        // answer is the server's JSON; expected the text made from it.
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("expected");
        // With no recipients the plain generated text is shown even though the answer has an
        // e-mail error.
        QTest::newRow("no recipients, even with an e-mail error")
            << QByteArray(R"({"document":{"id":1,"filename":"R.pdf"},"email_to":[],"email_error":"SMTP"})")
            << "Rapport generert: R.pdf";
        QTest::newRow("sent")
            << QByteArray(R"({"document":{"id":1,"filename":"R.pdf"},"email_sent":true,"email_to":["a@b.no"]})")
            << "Rapport generert og sendt: R.pdf";
        QTest::newRow("not sent, with the server's error")
            << QByteArray(R"({"document":{"id":1,"filename":"R.pdf"},"email_to":["a@b.no"],"email_error":"SMTP nede"})")
            << "Rapport generert, men e-post feilet: SMTP nede";
        // Recipients without emailSent and without an error also give the plain text.
        QTest::newRow("not sent, no error") << QByteArray(R"({"document":{"id":1,"filename":"R.pdf"},"email_to":["a@b.no"]})")
                                            << "Rapport generert: R.pdf";
        // A document without a filename uses the default PDF name.
        QTest::newRow("no file name") << QByteArray(R"({"document":{"id":1},"email_to":[]})")
                                      << "Rapport generert: Risikorapport.pdf";
    }
    void riskGeneratedTexts()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, expected);
        // Parses the JSON into a result, as the dialog does, before the text is built.
        QCOMPARE(riskreportexport::generatedText(ReportGenerateResult::fromJson(Json::parse(answer.toStdString()))),
                 expected);
    }

    // "Generer rapport" on the start pane sends at once; after a failed "Lagre i Dokumenter" its
    // first press only brings the recipients back.
    void riskDialogActions()
    {
        auto state = riskDialog();
        QVERIFY(directoryLoaded(*state));
        QSignalSpy completed(state.get(), &GenerateRiskReportDialogState::completed);
        const QString path = QStringLiteral("/jobs/1/generate-report-pdf");

        // The first generation fails, so the store attempt ends with the server's text.
        server().script("POST", path, StandinResponse::detail(QStringLiteral("Serveren er nede"), 500));
        // Choosing store submits at once: selected and submit action are both 1.
        state->onSelectSaveToDocuments();
        QCOMPARE(state->selectedActionValue(), 1);
        QCOMPARE(state->submitActionValue(), 1);
        // A generate press while the request runs is ignored; the request count below stays at 1.
        state->onSelectGenerate(); // ignored while the request runs
        QTRY_VERIFY(!state->busy());
        QCOMPARE(state->errorText(), QStringLiteral("Serveren er nede"));
        QCOMPARE(posts(path).size(), 1);
        // Storing sends an empty recipient list.
        QCOMPARE(posts(path).at(0).body, QByteArray(R"({"email_to":[]})"));

        // After the failed store, the first generate press only switches back to the recipients
        // (selected 0) and clears the error; nothing is posted.
        state->onSelectGenerate();
        QCOMPARE(state->selectedActionValue(), 0);
        QCOMPARE(state->errorText(), QString());
        QCOMPARE(posts(path).size(), 1);

        state->recipients()->setManualText(QStringLiteral("kunde@firma.no"));
        state->recipients()->addManualEmail();
        // The second press submits with the chosen address; completed carries the submit action, 0
        // for generate.
        state->onSelectGenerate();
        QCOMPARE(state->submitActionValue(), 0);
        QTRY_COMPARE(completed.size(), 1);
        QCOMPARE(completed.at(0).at(0).toInt(), 0);
        QCOMPARE(posts(path).size(), 2);
        // The second request has the own address first, and the result echoes the same list.
        QCOMPARE(posts(path).at(1).body, QByteArray(R"({"email_to":["ola@rezed.no","kunde@firma.no"]})"));
        QCOMPARE(state->result()->emailTo, (QStringList{"ola@rezed.no", "kunde@firma.no"}));
    }

    // The dialog on the page: its panes, a failure in its red line, the recipients row with the
    // own address first.
    void riskDialogOnPage()
    {
        PageHarness h;
        h.navigator()->openNamed(QStringLiteral("/report/risk"), QVariant::fromValue(listedJob(1)));
        QVERIFY(h.waitForPage(QStringLiteral("RiskReportScreen")));
        h.click(QStringLiteral("generatePdfButton"));
        QObject *dialog = nullptr;
        QTRY_VERIFY((dialog = h.currentPage()->findChild<QObject *>(QStringLiteral("generateRiskReportDialog")))
                    && dialog->property("opened").toBool());
        auto *state = dialog->findChild<GenerateRiskReportDialogState *>();
        QVERIFY(directoryLoaded(*state));
        QVERIFY(h.waitForFrame());
        // The own address is in the recipient row, and its remove button is hidden.
        QVERIFY(h.find(QStringLiteral("recipientChip_ola@rezed.no"), false));
        QVERIFY(!h.find(QStringLiteral("removeRecipient_ola@rezed.no"), false)->isVisible());
        h.typeInto(QStringLiteral("recipientSearchField"), QStringLiteral("o"));
        // In the risk dialog the own address is searchable like any other user.
        QTRY_VERIFY(h.find(QStringLiteral("searchResult_ola@rezed.no"), false)); // listed like anyone
        QVERIFY(h.waitForFrame());
        shot(h, QStringLiteral("risk-generate"));

        // Status 504 with the server's text, which the dialog shows as it stands.
        server().script("POST", QStringLiteral("/jobs/1/generate-report-pdf"),
                        StandinResponse::detail(QStringLiteral("Serveren bruker for lang tid. Prøv igjen om et lite øyeblikk."), 504));
        h.click(QStringLiteral("riskSaveButton"));
        QTRY_COMPARE(h.text(QStringLiteral("riskErrorText")),
                     QStringLiteral("Serveren bruker for lang tid. Prøv igjen om et lite øyeblikk."));
        // After the failure the save button is enabled again and the dialog stays on the save
        // pane.
        QTRY_VERIFY(h.find(QStringLiteral("riskSaveButton"), false)->isEnabled());
        QTRY_VERIFY(!h.find(QStringLiteral("riskRecipientsPane"), false)->isVisible());
        QVERIFY(h.find(QStringLiteral("riskSavePane"), false)->isVisible());
        shot(h, QStringLiteral("risk-save-error"));

        // Generate after the failure only brings back the recipients and hides the error; the
        // count of 1 shows nothing was posted.
        h.click(QStringLiteral("riskGenerateButton"));
        QTRY_VERIFY(h.find(QStringLiteral("riskRecipientsPane"), false)->isVisible());
        QVERIFY(!h.find(QStringLiteral("riskErrorText"), false)->isVisible());
        QCOMPARE(posts(QStringLiteral("/jobs/1/generate-report-pdf")).size(), 1);

        // Closing the dialog leaves the user on the risk report page.
        h.click(QStringLiteral("riskCloseButton"));
        QTRY_VERIFY(!h.currentPage()->findChild<QObject *>(QStringLiteral("generateRiskReportDialog")));
        QCOMPARE(h.currentPage()->objectName(), QStringLiteral("RiskReportScreen"));
    }

    // The stored report is looked for in its folder's listing up to four times, with growing
    // waits; a miss or a failing read only ends the wait (the report is stored either way).
    void documentVisibleWait_data()
    {
        // Columns: scripted misses, the stored name, a folder flag, a failing read, the waits
        // asked for, the returned flag and the number of listing reads.
        QTest::addColumn<int>("misses");       // listings scripted without the file first
        QTest::addColumn<QString>("listedAs"); // "" when the file is never stored
        QTest::addColumn<bool>("inFolder");    // stored in folder 4, not the root
        QTest::addColumn<bool>("readFails");
        QTest::addColumn<QList<qint64>>("waits");
        QTest::addColumn<bool>("listed");
        QTest::addColumn<int>("reads");
        // Waits grow by 350 ms and never come before the first read, so a file found on read 1
        // costs no wait.
        QTest::newRow("found on read 1") << 0 << "Risikorapport.pdf" << false << false << QList<qint64>() << true << 1;
        // Two misses: read 1 misses, wait 350; read 2 misses, wait 700; read 3 finds it.
        QTest::newRow("found on read 3") << 2 << "Risikorapport.pdf" << false << false << QList<qint64>{350, 700} << true
                                         << 3;
        QTest::newRow("found on read 4") << 3 << "Risikorapport.pdf" << false << false << QList<qint64>{350, 700, 1050}
                                         << true << 4;
        // Four reads, and a 1400 ms wait follows even the fourth miss before false is returned.
        QTest::newRow("never") << 0 << "" << false << false << QList<qint64>{350, 700, 1050, 1400} << false << 4;
        // The name must match including case; a lower-case listing counts as never found.
        QTest::newRow("other letter case does not count")
            << 0 << "risikorapport.PDF" << false << false << QList<qint64>{350, 700, 1050, 1400} << false << 4;
        // A failing read ends the wait at once: false after one read and no wait.
        QTest::newRow("failing read ends it") << 0 << "Risikorapport.pdf" << false << true << QList<qint64>() << false
                                              << 1;
        // A folder argument makes the listing ask for folder 4, where the file is found on the
        // first read.
        QTest::newRow("found in its folder") << 0 << "Risikorapport.pdf" << true << false << QList<qint64>() << true << 1;
    }
    void documentVisibleWait()
    {
        QFETCH(int, misses);
        QFETCH(QString, listedAs);
        QFETCH(bool, inFolder);
        QFETCH(bool, readFails);
        QFETCH(QList<qint64>, waits);
        QFETCH(bool, listed);
        QFETCH(int, reads);
        const QString path = QStringLiteral("/jobs/1/documents");
        if (!listedAs.isEmpty())
            addRootDocument(server(), 1, listedAs.toStdString());
        // Moves the record just added into folder 4.
        if (inFolder)
            server().data()["documents"]["files"].back()["folder_id"] = 4;
        // The scripted empty listing answers the first misses reads, after which the server's real
        // listing is used.
        if (misses > 0)
            server().script("GET", path, emptyListing(), misses);
        if (readFails)
            server().script("GET", path, StandinResponse::detail(QStringLiteral("Liste feilet"), 500));
        // Records the waits the helper asks for; the check compares them in milliseconds.
        WaitRecorder recorder;
        DocumentsApi documents;
        const std::optional<std::int64_t> folder = inFolder ? std::optional<std::int64_t>(4) : std::nullopt;
        QCOMPARE(await(riskreportexport::ensureDocumentVisibleInList(documents, 1, QStringLiteral("Risikorapport.pdf"), folder)),
                 listed);
        QCOMPARE(recorder.waits, waits);
        const QList<RecordedRequest> listings = server().requestsTo("GET", path);
        QCOMPARE(listings.size(), reads);
        // Every listing read carries folder_id=4 exactly when the file is in a folder.
        for (const RecordedRequest &listing : listings)
            QCOMPARE(listing.target.contains("folder_id=4"), inFolder);
    }

    // After the dialog: the snack bar, then the job's page or its documents, keeping the history
    // up to the job list (or none of it when there is no job list below).
    void riskExportNavigation_data()
    {
        // saveOnly stores instead of generating; jobListBelow opens the job list and report menu
        // first; leaveWhileStoring moves the user while the store wait runs; routes is the stack
        // expected at the end.
        QTest::addColumn<bool>("saveOnly");
        QTest::addColumn<bool>("jobListBelow");
        QTest::addColumn<QString>("leaveWhileStoring"); // "", "back" (to the menu) or "on" (a page above)
        QTest::addColumn<QString>("snack");
        QTest::addColumn<QStringList>("routes");
        // Generating ends on the job's detail page and storing on its documents, with the job list
        // kept below.
        QTest::newRow("generate") << false << true << "" << "Rapport generert og sendt: Risikorapport.pdf"
                                  << QStringList{"/jobs", "/job-detail"};
        QTest::newRow("store") << true << true << "" << "Rapport lagret under Dokumenter: Risikorapport.pdf"
                               << QStringList{"/jobs", "/documents"};
        // Without a job list below, only the target page is left.
        QTest::newRow("generate, no job list below")
            << false << false << "" << "Rapport generert og sendt: Risikorapport.pdf" << QStringList{"/job-detail"};
        QTest::newRow("store, no job list below")
            << true << false << "" << "Rapport lagret under Dokumenter: Risikorapport.pdf"
            << QStringList{"/documents"};
        // The user's pages stay; the report is still announced.
        QTest::newRow("store, back to the menu meanwhile")
            << true << true << "back" << "Rapport lagret under Dokumenter: Risikorapport.pdf"
            << QStringList{"/jobs", "/report"};
        // The user's pages above stay as they were; the site report opened on top is not replaced.
        QTest::newRow("store, another page opened meanwhile")
            << true << true << "on" << "Rapport lagret under Dokumenter: Risikorapport.pdf"
            << QStringList{"/jobs", "/report", "/report/risk", "/site-report"};
    }
    void riskExportNavigation()
    {
        QFETCH(bool, saveOnly);
        QFETCH(bool, jobListBelow);
        QFETCH(QString, leaveWhileStoring);
        QFETCH(QString, snack);
        QFETCH(QStringList, routes);
        const Job job = listedJob(1);
        const QString listing = QStringLiteral("/jobs/1/documents");
        if (!leaveWhileStoring.isEmpty()) {
            // Kept back until the user has left, however slow the machine.
            StandinResponse slowMiss = emptyListing();
            // The held empty listing keeps the store's lookup waiting while the test moves the
            // user.
            slowMiss.held = true;
            server().script("GET", listing, slowMiss);
        }
        PageHarness h;
        if (jobListBelow) {
            h.navigator()->replaceNamed(QStringLiteral("/jobs"));
            QVERIFY(h.waitForPage(QStringLiteral("JobsScreen")));
            // The report menu sits between the job list and the risk report, which "back" returns
            // to.
            h.navigator()->openNamed(QStringLiteral("/report"), QVariant::fromValue(job));
            QVERIFY(h.settle());
        }
        h.navigator()->openNamed(QStringLiteral("/report/risk"), QVariant::fromValue(job));
        QVERIFY(h.waitForPage(QStringLiteral("RiskReportScreen")));
        h.click(QStringLiteral("generatePdfButton"));
        QObject *dialog = nullptr;
        QTRY_VERIFY((dialog = h.currentPage()->findChild<QObject *>(QStringLiteral("generateRiskReportDialog")))
                    && dialog->property("opened").toBool());
        QVERIFY(directoryLoaded(*dialog->findChild<GenerateRiskReportDialogState *>()));
        QVERIFY(h.waitForFrame());
        h.click(saveOnly ? QStringLiteral("riskSaveButton") : QStringLiteral("riskGenerateButton"));
        if (!leaveWhileStoring.isEmpty()) {
            // The held listing is the store's first lookup, and nothing else has read the listing
            // yet.
            QTRY_COMPARE(server().heldCount(), 1);
            QCOMPARE(server().requestsTo("GET", listing).size(), 1);
            if (leaveWhileStoring == QLatin1String("back")) {
                h.navigator()->pop();
                QVERIFY(h.waitForPage(QStringLiteral("ReportScreen")));
            } else {
                h.navigator()->openNamed(QStringLiteral("/site-report"), QVariant::fromValue(job));
                QVERIFY(h.waitForPage(QStringLiteral("SiteReportScreen")));
            }
            // Lets the wait go on after the user has moved.
            server().releaseHeld();
        }
        QTRY_COMPARE(h.snackBarText(), snack);
        QTRY_COMPARE(routeNames(h.navigator()), routes);
        QVERIFY(h.settle());
        if (!leaveWhileStoring.isEmpty()) {
            // Another 200 ms to catch a late navigation.
            QTest::qWait(200); // and nothing moves later
            QCOMPARE(routeNames(h.navigator()), routes);
        }
        // The page left on top carries job 1.
        QCOMPARE(h.navigator()->current()->argument().value<Job>().id, job.id);
        if (saveOnly) {
            // Storing generates with an empty recipient list and then sends one to-documents
            // request; generating sends the own copy and stores nothing.
            QCOMPARE(posts(QStringLiteral("/jobs/1/generate-report-pdf")).at(0).body, QByteArray(R"({"email_to":[]})"));
            QCOMPARE(posts(QStringLiteral("/jobs/1/generate-report-pdf-to-documents")).size(), 1);
        } else {
            QCOMPARE(posts(QStringLiteral("/jobs/1/generate-report-pdf")).at(0).body,
                     QByteArray(R"({"email_to":["ola@rezed.no"]})"));
            QCOMPARE(posts(QStringLiteral("/jobs/1/generate-report-pdf-to-documents")).size(), 0);
        }
    }

    // A store the server accepts without naming the document: stored, so the documents open at
    // once (no wait for a document without a name).
    void riskStoreAcceptedWithoutRecord_data() { addAcceptedAnswerRows(); }
    void riskStoreAcceptedWithoutRecord()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        // Answers the store with the row's status and body from acceptedAnswer.
        server().script("POST", QStringLiteral("/jobs/1/generate-report-pdf-to-documents"), acceptedAnswer(status, body));
        PageHarness h;
        h.navigator()->replaceNamed(QStringLiteral("/jobs"));
        QVERIFY(h.waitForPage(QStringLiteral("JobsScreen")));
        h.navigator()->openNamed(QStringLiteral("/report/risk"), QVariant::fromValue(listedJob(1)));
        QVERIFY(h.waitForPage(QStringLiteral("RiskReportScreen")));
        auto *exporter = h.currentPage()->findChild<RiskReportExporter *>();
        // Records each snack bar the exporter shows.
        QSignalSpy shown(exporter, &RiskReportExporter::snackBarShown);
        h.click(QStringLiteral("generatePdfButton"));
        QTRY_VERIFY(h.isShown(QStringLiteral("riskSaveButton"), false));
        QVERIFY(h.waitForFrame());
        h.click(QStringLiteral("riskSaveButton"));
        QTRY_COMPARE(shown.size(), 1);
        QCOMPARE(shown.at(0).at(0).toString(), QStringLiteral("Rapport lagret under Dokumenter: Risikorapport.pdf"));
        // Storing counts as done: the documents open over the job list.
        QTRY_COMPARE(routeNames(h.navigator()), (QStringList{"/jobs", "/documents"}));
    }

    // A report the server answered with its record is stored, whatever the documents listing
    // shows meanwhile: it lags, its read fails, or the report was filed in a folder. Told once as
    // stored, the documents open, and the server got one request to store it.
    void riskStoreRecordCountsAsStored_data()
    {
        // listing is how the documents listing behaves; reads is the number of listings the wait
        // reads.
        QTest::addColumn<QString>("listing"); // "lags", "fails" or "folder"
        QTest::addColumn<int>("reads");       // listings read by the wait
        // Four scripted empty listings: every lookup misses.
        QTest::newRow("listing lags") << "lags" << 4;
        QTest::newRow("listing read fails") << "fails" << 1;
        QTest::newRow("filed in a folder") << "folder" << 1;
    }
    void riskStoreRecordCountsAsStored()
    {
        QFETCH(QString, listing);
        QFETCH(int, reads);
        const QString store = QStringLiteral("/jobs/1/generate-report-pdf-to-documents");
        const QString documents = QStringLiteral("/jobs/1/documents");
        if (listing == QLatin1String("lags")) {
            server().script("GET", documents, emptyListing(), reads);
        } else if (listing == QLatin1String("fails")) {
            server().script("GET", documents, StandinResponse::detail(QStringLiteral("Liste feilet"), 500));
        } else {
            // The store answer is this record, filed in folder 4.
            addRootDocument(server(), 1, "Risikorapport.pdf");
            Json &filed = server().data()["documents"]["files"].back();
            filed["folder_id"] = 4;
            server().script("POST", store, StandinResponse::json(filed));
        }
        PageHarness h;
        h.navigator()->replaceNamed(QStringLiteral("/jobs"));
        QVERIFY(h.waitForPage(QStringLiteral("JobsScreen")));
        h.navigator()->openNamed(QStringLiteral("/report/risk"), QVariant::fromValue(listedJob(1)));
        QVERIFY(h.waitForPage(QStringLiteral("RiskReportScreen")));
        auto *exporter = h.currentPage()->findChild<RiskReportExporter *>();
        QSignalSpy shown(exporter, &RiskReportExporter::snackBarShown);
        QSignalSpy messages(h.navigator(), &Navigator::snackBarRequested);
        h.click(QStringLiteral("generatePdfButton"));
        QTRY_VERIFY(h.isShown(QStringLiteral("riskSaveButton"), false));
        QVERIFY(h.waitForFrame());
        // Counts listings read before the press, so only the wait's reads are checked below.
        const qsizetype listingsBefore = server().requestsTo("GET", documents).size();
        h.click(QStringLiteral("riskSaveButton"));
        // Up to 10 s, since the lagging listing costs four waits: 350 + 700 + 1050 + 1400 = 3500
        // ms.
        QTRY_COMPARE_WITH_TIMEOUT(routeNames(h.navigator()), (QStringList{"/jobs", "/documents"}), 10'000);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.at(0).at(0).toString(), QStringLiteral("Rapport lagret under Dokumenter: Risikorapport.pdf"));
        // The navigator got one snack request and the server one store request: no repeat after a
        // missed lookup.
        QCOMPARE(messages.size(), 1);
        QCOMPARE(posts(store).size(), 1);
        const QList<RecordedRequest> read = server().requestsTo("GET", documents).mid(listingsBefore, reads);
        QCOMPARE(read.size(), reads);
        // The wait's first read asks for folder 4 only when the report was filed there.
        QCOMPARE(read.first().target.contains("folder_id=4"), listing == QLatin1String("folder"));
    }

    // A failure after the dialog: its text in the snack bar, and the page stays; once the user has
    // left the risk report, it shows on the page shown then and nobody is moved.
    void riskStoreFailureStays_data()
    {
        // storeFails is true in both rows; leaveWhileStoring pops the risk report while the
        // failing store answer is held.
        QTest::addColumn<bool>("storeFails");
        QTest::addColumn<bool>("leaveWhileStoring");
        QTest::addColumn<QString>("snack");
        QTest::newRow("storing fails") << true << false << "Kunne ikke lagre rapporten i Dokumenter: Lagring feilet";
        QTest::newRow("storing fails after the risk report was left")
            << true << true << "Kunne ikke lagre rapporten i Dokumenter: Lagring feilet";
    }
    void riskStoreFailureStays()
    {
        QFETCH(bool, storeFails);
        QFETCH(bool, leaveWhileStoring);
        QFETCH(QString, snack);
        const QString store = QStringLiteral("/jobs/1/generate-report-pdf-to-documents");
        QVERIFY(storeFails);
        // "Exception: " is removed from the server's text before it is shown after the snack
        // prefix.
        StandinResponse failure = StandinResponse::detail(QStringLiteral("Exception: Lagring feilet"), 500);
        // Held only in the leaving row, so the failure arrives after the user has gone back.
        failure.held = leaveWhileStoring; // until the user has left, however slow the machine
        server().script("POST", store, failure);
        PageHarness h;
        h.navigator()->openNamed(QStringLiteral("/report"), QVariant::fromValue(listedJob(1)));
        QVERIFY(h.waitForPage(QStringLiteral("ReportScreen")));
        h.navigator()->openNamed(QStringLiteral("/report/risk"), QVariant::fromValue(listedJob(1)));
        QVERIFY(h.waitForPage(QStringLiteral("RiskReportScreen")));
        // Depth with the risk report on top, compared after the failure.
        const int depth = h.navigator()->depth();
        auto *exporter = h.currentPage()->findChild<RiskReportExporter *>();
        QSignalSpy shown(exporter, &RiskReportExporter::snackBarShown);
        h.click(QStringLiteral("generatePdfButton"));
        QTRY_VERIFY(h.find(QStringLiteral("riskSaveButton"), false));
        QVERIFY(h.waitForFrame());
        h.click(QStringLiteral("riskSaveButton"));
        if (leaveWhileStoring) {
            QTRY_COMPARE(server().heldCount(), 1);
            QCOMPARE(posts(store).size(), 1);
            h.navigator()->pop();
            QVERIFY(h.waitForPage(QStringLiteral("ReportScreen")));
            server().releaseHeld();
            // Told on the page shown, which stays.
            QTRY_COMPARE(h.snackBarText(), snack);
            // One less than before because of the user's own pop; the failure moved nobody
            // further.
            QCOMPARE(h.navigator()->depth(), depth - 1);
            QCOMPARE(h.currentPage()->objectName(), QStringLiteral("ReportScreen"));
            return;
        }
        // Without leaving, the exporter shows the failure and the risk report page stays at the
        // same depth.
        QTRY_COMPARE(shown.size(), 1);
        QCOMPARE(shown.at(0).at(0).toString(), snack);
        QCOMPARE(h.navigator()->depth(), depth);
        QCOMPARE(h.currentPage()->objectName(), QStringLiteral("RiskReportScreen"));
    }
};

// The moc include after it is needed because the class declares Q_OBJECT inside this .cpp file.
VEK_TEST_MAIN(ReportExportTest)
#include "tst_report_export.moc"
