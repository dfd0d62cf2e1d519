// The real desktop services, which every page test replaces with a double: Qt's own file dialogs
// driven as a user drives them, the opener handed URLs and files (a recording stand-in for
// xdg-open on PATH), and the credential store against a secret service on a bus of the test's own.

#include "TestSupport.h"

#include "DesktopPlatformServices.h"
#include "QuitGuard.h"
#include "services/saves/PendingSaves.h"
#include "platform/CredentialStore.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDeadlineTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QWindow>

#include <cstdlib>
#include <memory>
#include <optional>

#include <signal.h>
#include <sys/prctl.h>

#if VEK_HAVE_XCB
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#endif

using namespace vek;
using namespace vek::test;

namespace {

constexpr int kWaitMs = 15000;

// A task's value once it has finished, or nullopt when it has not finished within the wait: a
// dialog whose answer never reaches its caller fails the test instead of hanging it. An exception
// of the task is thrown here.
template<typename T>
std::optional<T> awaitWithin(QCoro::Task<T> task, int ms = kWaitMs)
{
    struct State
    {
        std::optional<T> value;
        std::exception_ptr error;
        bool done = false;
    };
    auto state = std::make_shared<State>();
    [](QCoro::Task<T> task, std::shared_ptr<State> state) -> QCoro::Task<> {
        try {
            state->value.emplace(co_await std::move(task));
        } catch (...) {
            state->error = std::current_exception();
        }
        state->done = true;
    }(std::move(task), state);
    if (!QTest::qWaitFor([&] { return state->done; }, ms))
        return std::nullopt;
    if (state->error)
        std::rethrow_exception(state->error);
    return state->value;
}

QCoro::Task<bool> finished(QCoro::Task<> task)
{
    co_await std::move(task);
    co_return true;
}

// Whether the task ended within the wait.
bool endsInTime(QCoro::Task<> task)
{
    return awaitWithin(finished(std::move(task))).has_value();
}

// The entry's text, "<none>" when there is none, "<no answer>" when the store did not answer.
QString readBack(CredentialStore &store, const QString &key)
{
    const auto value = awaitWithin(store.read(key));
    return value ? value->value_or(QStringLiteral("<none>")) : QStringLiteral("<no answer>");
}

// What the user chose in an open ("open", "open several") or save ("save") dialog.
QCoro::Task<QStringList> choose(DesktopPlatformServices &services, QString kind, QStringList filters)
{
    if (kind == QLatin1String("save")) {
        const QString path = co_await services.pickSaveFile(QStringLiteral("Lagre rapport"),
                                                            QStringLiteral("Rapport 12.docx"), filters);
        co_return path.isEmpty() ? QStringList() : QStringList{path};
    }
    co_return co_await services.pickFiles(QStringLiteral("Velg fil"), filters, kind == QLatin1String("open several"));
}

QFileDialog *openFileDialog()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<QFileDialog *>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

bool anyFileDialogLeft()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QFileDialog *>(widget))
            return true;
    }
    return false;
}

void writeFile(const QString &path, const QByteArray &content = "x")
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// A window standing for the program's: counts the presses that reach it.
class MainWindow : public QWindow
{
public:
    MainWindow()
    {
        resize(400, 300);
        show();
    }
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        ++presses;
        event->accept();
    }
};

// The window manager's close of the window, as an X11 window manager sends it.
bool askWindowManagerClose(QWindow &window)
{
#if VEK_HAVE_XCB
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return false;
    const auto atom = [&](const char *name) {
        const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, uint16_t(qstrlen(name)), name);
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
        return value;
    };
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = xcb_window_t(window.winId());
    event.type = atom("WM_PROTOCOLS");
    event.data.data32[0] = atom("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection, 0, event.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&event));
    xcb_flush(connection);
    return true;
#else
    Q_UNUSED(window);
    return false;
#endif
}

// Ends the child when this process ends, however it ends.
void endWithParent(QProcess &process)
{
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

// A process of the test's own, ended (and waited for) when the test ends.
struct ChildProcess
{
    ChildProcess() { endWithParent(process); }
    ~ChildProcess()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    QProcess process;
};

} // namespace

class PlatformTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void fileDialogsDeliverWhatTheUserChose_data();
    void fileDialogsDeliverWhatTheUserChose();
    void dialogBlocksTheWindowWhileItShows();
    void saveDialogOpensInAFolderThatExists_data();
    void saveDialogOpensInAFolderThatExists();
    void closingTheWindowCancelsTheDialog_data();
    void closingTheWindowCancelsTheDialog();
    void dialogEndedTwiceAnswersOnce();
    void urlsAndFilesReachTheOpenerAsOneArgument_data();
    void urlsAndFilesReachTheOpenerAsOneArgument();
    void credentialStoreKeepsEntriesInTheSecretService();

private:
    std::unique_ptr<TempHome> m_home;
    QTemporaryDir m_files;
    QTemporaryDir m_launcher;
};

void PlatformTest::initTestCase()
{
    // Qt's own dialog, whatever desktop the test runs on.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    m_home = std::make_unique<TempHome>();
    qputenv("XDG_CONFIG_HOME", m_home->path(QStringLiteral("profile/.config")).toUtf8());
    qputenv("XDG_DATA_HOME", m_home->path(QStringLiteral("profile/.local/share")).toUtf8());
    QVERIFY(m_files.isValid());
    QVERIFY(m_launcher.isValid());

    // A stand-in for the desktop's opener that records its arguments, one line per call and each
    // argument in brackets. First on PATH: the platform looks for it once and keeps its path.
    const QString script = m_launcher.filePath(QStringLiteral("xdg-open"));
    QFile file(script);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done >> \"$0.log\"\necho >> \"$0.log\"\n");
    file.close();
    QVERIFY(file.setPermissions(file.permissions() | QFile::ExeOwner));
    qputenv("PATH", m_launcher.path().toUtf8() + ':' + qgetenv("PATH"));
}

void PlatformTest::fileDialogsDeliverWhatTheUserChose_data()
{
    QTest::addColumn<QString>("kind"); // "open", "open several" or "save"
    QTest::addColumn<QString>("typed"); // the file name line's text; "<keep>" leaves it as offered
    QTest::addColumn<int>("key"); // Return accepts, Escape cancels
    QTest::addColumn<QStringList>("expected"); // relative to the test's folder of files

    QTest::newRow("one photo") << "open" << "@/skilt 1.jpg" << int(Qt::Key_Return) << QStringList{"skilt 1.jpg"};
    QTest::newRow("several documents") << "open several" << "\"@/Tårn Ø.pdf\" \"@/skilt 1.jpg\""
                                       << int(Qt::Key_Return) << QStringList{"Tårn Ø.pdf", "skilt 1.jpg"};
    QTest::newRow("open cancelled") << "open" << "@/skilt 1.jpg" << int(Qt::Key_Escape) << QStringList{};
    QTest::newRow("save as a typed name") << "save" << "@/Rapport ny.docx" << int(Qt::Key_Return)
                                          << QStringList{"Rapport ny.docx"};
    QTest::newRow("save as the offered name") << "save" << "<keep>" << int(Qt::Key_Return)
                                              << QStringList{"<downloads>/Rapport 12.docx"};
    QTest::newRow("save cancelled") << "save" << "@/Rapport ny.docx" << int(Qt::Key_Escape) << QStringList{};
}

void PlatformTest::fileDialogsDeliverWhatTheUserChose()
{
    QFETCH(QString, kind);
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(QStringList, expected);

    writeFile(m_files.filePath(QStringLiteral("skilt 1.jpg")));
    writeFile(m_files.filePath(QStringLiteral("Tårn Ø.pdf")));
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    QVERIFY(QDir().mkpath(downloads));
    QStringList expectedPaths;
    for (const QString &name : expected) {
        expectedPaths << (name.startsWith(QStringLiteral("<downloads>/"))
                              ? QDir(downloads).filePath(name.mid(12))
                              : m_files.filePath(name));
    }

    DesktopPlatformServices services;
    const QStringList filters{QStringLiteral("Bilder og dokumenter (*.jpg *.pdf *.docx)")};
    QCoro::Task<QStringList> task = choose(services, kind, filters);

    QFileDialog *dialog = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((dialog = openFileDialog()) != nullptr, kWaitMs);
    QCOMPARE(QApplication::activeModalWidget(), dialog);
    QCOMPARE(dialog->windowTitle(), kind == QLatin1String("save") ? QStringLiteral("Lagre rapport") : QStringLiteral("Velg fil"));
    QCOMPARE(dialog->nameFilters(), filters);
    auto *fileName = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    QVERIFY(fileName);
    if (typed != QLatin1String("<keep>"))
        fileName->setText(QString(typed).replace(QLatin1Char('@'), m_files.path()));
    QTest::keyClick(fileName, Qt::Key(key));

    const std::optional<QStringList> chosen = awaitWithin(std::move(task));
    QVERIFY2(chosen, "the dialog closed but its answer never reached the caller");
    QCOMPARE(*chosen, expectedPaths);
    QTRY_VERIFY_WITH_TIMEOUT(!anyFileDialogLeft(), kWaitMs);
}

// The dialog is application-modal and stays above the program's window: a press on the window
// does not reach it while the dialog shows, and does again once it is answered.
void PlatformTest::dialogBlocksTheWindowWhileItShows()
{
    MainWindow window;
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    DesktopPlatformServices services;
    services.setWindow(&window);
    QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(20, 20));
    QCOMPARE(window.presses, 1);

    QCoro::Task<QStringList> task = choose(services, QStringLiteral("open"), {});
    QFileDialog *dialog = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((dialog = openFileDialog()) != nullptr, kWaitMs);
    QCOMPARE(dialog->windowModality(), Qt::ApplicationModal);
    QVERIFY(dialog->windowHandle());
    QCOMPARE(dialog->windowHandle()->transientParent(), &window);
    QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(20, 20));
    QTest::qWait(50);
    QCOMPARE(window.presses, 1);

    QTest::keyClick(dialog, Qt::Key_Escape);
    const std::optional<QStringList> chosen = awaitWithin(std::move(task));
    QVERIFY(chosen && chosen->isEmpty());
    QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(20, 20));
    QTRY_COMPARE(window.presses, 2);
}

// The save dialog opens in the first of Downloads, Documents and the home folder that exists,
// with the bare name offered, so taking the offer saves.
void PlatformTest::saveDialogOpensInAFolderThatExists_data()
{
    QTest::addColumn<QStringList>("folders"); // under the home folder, made before the dialog
    QTest::addColumn<QString>("expected");
    QTest::newRow("downloads") << QStringList{"Downloads", "Documents"} << "Downloads";
    QTest::newRow("no downloads") << QStringList{"Documents"} << "Documents";
    QTest::newRow("neither") << QStringList{} << "";
}
void PlatformTest::saveDialogOpensInAFolderThatExists()
{
    QFETCH(QStringList, folders);
    QFETCH(QString, expected);
    const QDir home(QDir::homePath());
    for (const QString folder : {QStringLiteral("Downloads"), QStringLiteral("Documents")})
        QVERIFY(QDir(home.filePath(folder)).removeRecursively());
    for (const QString &folder : folders)
        QVERIFY(home.mkpath(folder));

    DesktopPlatformServices services;
    QCoro::Task<QString> task = services.pickSaveFile(QStringLiteral("Lagre kursbevis"),
                                                      QStringLiteral("Kurs/Varme arbeider.pdf"), {});
    QFileDialog *dialog = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((dialog = openFileDialog()) != nullptr, kWaitMs);
    auto *fileName = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    QVERIFY(fileName);
    QCOMPARE(fileName->text(), QStringLiteral("Varme arbeider.pdf"));
    QTest::keyClick(fileName, Qt::Key_Return);
    const std::optional<QString> chosen = awaitWithin(std::move(task));
    QVERIFY2(chosen, "the dialog closed but its answer never reached the caller");
    const QString target = QDir(expected.isEmpty() ? home.path() : home.filePath(expected)).filePath(QStringLiteral("Varme arbeider.pdf"));
    QCOMPARE(QFileInfo(*chosen).absoluteFilePath(), QFileInfo(target).absoluteFilePath());
    QFile file(*chosen);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.errorString()));
    QTRY_VERIFY_WITH_TIMEOUT(!anyFileDialogLeft(), kWaitMs);
}

// Closing the program's window while a dialog shows closes the dialog, answered as cancelled, and
// the window with it; also the window manager's close, which Qt refuses for a blocked window.
// The window's close cancels an open dialog, also while an action that began before the dialog
// holds the close (an upload's begins at its button): the action then ends, and the window closes
// at once, not at the quit bound.
void PlatformTest::closingTheWindowCancelsTheDialog_data()
{
    QTest::addColumn<bool>("byWindowManager");
    QTest::addColumn<bool>("held");
    QTest::newRow("closed by the program") << false << false;
    QTest::newRow("closed by the window manager") << true << false;
    QTest::newRow("closed by the program, an action held across the dialog") << false << true;
    QTest::newRow("closed by the window manager, an action held across the dialog") << true << true;
}
void PlatformTest::closingTheWindowCancelsTheDialog()
{
    QFETCH(bool, byWindowManager);
    QFETCH(bool, held);
    if (byWindowManager && QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("the window manager's close is an X11 message; this runs again on a display of its own");
    // The quit bound far beyond the wait below: a close that waits for it fails.
    const TimeoutScale unhurried(10.0);
    MainWindow window;
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // As the program does: the guard first, then the services on the window.
    new QuitGuard(&window);
    DesktopPlatformServices services;
    services.setWindow(&window);
    QCoro::Task<QString> task = [](DesktopPlatformServices &services, bool held) -> QCoro::Task<QString> {
        const PendingSaves::Hold action = held ? PendingSaves::action() : PendingSaves::Hold();
        co_return co_await services.pickSaveFile(QStringLiteral("Lagre rapport"), QStringLiteral("Rapport.docx"), {});
    }(services, held);
    QTRY_VERIFY_WITH_TIMEOUT(openFileDialog() != nullptr, kWaitMs);
    QCOMPARE(PendingSaves::instance().count(), held ? 1 : 0);

    if (byWindowManager)
        QVERIFY(askWindowManagerClose(window));
    else
        window.close();
    const std::optional<QString> chosen = awaitWithin(std::move(task));
    QVERIFY2(chosen, "the dialog was still open");
    QCOMPARE(*chosen, QString());
    QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!anyFileDialogLeft(), kWaitMs);
}

// A dialog that ends twice in one turn (the user's pick, and the window's close cancelling the
// dialog before its answer has reached the caller) signals its end twice: the caller has its
// answer once, the pick, and the second signal finds nothing waiting (in the sanitizer build it
// does not read the caller's freed frame).
void PlatformTest::dialogEndedTwiceAnswersOnce()
{
    writeFile(m_files.filePath(QStringLiteral("tegning.pdf")));
    DesktopPlatformServices services;
    QCoro::Task<QStringList> task = choose(services, QStringLiteral("open"), {});
    QFileDialog *dialog = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((dialog = openFileDialog()) != nullptr, kWaitMs);
    dialog->selectFile(m_files.filePath(QStringLiteral("tegning.pdf")));
    static_cast<QDialog *>(dialog)->accept(); // as the user's "Open"
    dialog->reject();
    const std::optional<QStringList> chosen = awaitWithin(std::move(task));
    QVERIFY2(chosen, "the dialog closed but its answer never reached the caller");
    QCOMPARE(*chosen, QStringList{m_files.filePath(QStringLiteral("tegning.pdf"))});
    QTRY_VERIFY_WITH_TIMEOUT(!anyFileDialogLeft(), kWaitMs);
    QTest::qWait(50);
}

void PlatformTest::urlsAndFilesReachTheOpenerAsOneArgument_data()
{
    // A URL, "@/" and a file name in the test's folder, or "share/" and a file name there that is
    // shared (the file manager opens its folder).
    QTest::addColumn<QString>("target");
    QTest::newRow("web page") << "https://example.org/avvik?id=7&sted=Tårn 3";
    QTest::newRow("mail") << "mailto:post@example.org?subject=Sjekkliste";
    QTest::newRow("file with spaces") << "@/Rapport for Tårn 3.pdf";
    QTest::newRow("file with shell characters") << "@/a'b\"c; $(touch x) & y.pdf";
    QTest::newRow("shared file") << "share/17_Kurs & bevis; $(touch x).pdf";
}

void PlatformTest::urlsAndFilesReachTheOpenerAsOneArgument()
{
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        QSKIP("the offscreen platform hands nothing to an opener; this runs again on a display of its own");
    QFETCH(QString, target);

    const QString log = m_launcher.filePath(QStringLiteral("xdg-open.log"));
    QFile::remove(log);
    DesktopPlatformServices services;
    QUrl expected;
    if (target.startsWith(QLatin1String("share/"))) {
        const QString path = m_files.filePath(target);
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QVERIFY(!services.shareFile({QString(), QString(), path, QString(), std::nullopt}));
        writeFile(path);
        expected = QUrl::fromLocalFile(QFileInfo(path).absolutePath());
        QVERIFY(services.shareFile({QStringLiteral("Kurs"), QStringLiteral("Kurs"), path, QString(), std::nullopt}));
    } else if (target.startsWith(QLatin1String("@/"))) {
        const QString path = m_files.filePath(target.mid(2));
        writeFile(path);
        expected = QUrl::fromLocalFile(path);
        QVERIFY(services.openFile(path));
    } else {
        expected = QUrl(target);
        QVERIFY(services.openUrl(expected));
    }

    QByteArray recorded;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            QFile file(log);
            recorded = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            return recorded.endsWith('\n');
        }(),
        kWaitMs);
    recorded.chop(1);
    QVERIFY2(recorded.startsWith('[') && recorded.endsWith(']') && recorded.count('[') == 1, recorded.constData());
    QCOMPARE(QUrl::fromEncoded(recorded.mid(1, recorded.size() - 2)), expected);
    QVERIFY(!QFile::exists(m_launcher.filePath(QStringLiteral("x"))));
    QVERIFY(!QFile::exists(QDir::current().filePath(QStringLiteral("x"))));
}

namespace {

// A session bus of the test's own with no services to start on demand (nothing may prompt), and
// the desktop keyring's secret service on it, its login keyring unlocked with an empty password.
class SecretServiceSession
{
public:
    explicit SecretServiceSession(QString folder) : m_folder(std::move(folder))
    {
        QDir(m_folder).mkpath(QStringLiteral("run"));
        QFile::setPermissions(runtimeDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    bool startBus()
    {
        const QString config = QDir(m_folder).filePath(QStringLiteral("bus.conf"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(QStringLiteral(
                       "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                       " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                       "<busconfig><type>session</type><listen>unix:dir=%1</listen><auth>EXTERNAL</auth>\n"
                       "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                       "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n")
                       .arg(runtimeDir())
                       .toUtf8());
        file.close();
        // The bus outlives the test: the process's connection to its session bus ends the process
        // when the bus goes away, so the bus ends only with the process.
        static QProcess *bus = nullptr;
        if (bus)
            return false; // one session bus per process
        bus = new QProcess;
        endWithParent(*bus);
        bus->start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config,
                                                   QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (!bus->waitForStarted(kWaitMs))
            return false;
        const QDeadlineTimer deadline(kWaitMs);
        while (!bus->canReadLine() && bus->state() == QProcess::Running && !deadline.hasExpired())
            bus->waitForReadyRead(100);
        m_address = QString::fromUtf8(bus->readLine().trimmed());
        return !m_address.isEmpty();
    }

    bool startSecretService()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("GNOME_KEYRING_CONTROL"));
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
        environment.insert(QStringLiteral("HOME"), m_folder);
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), QDir(m_folder).filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QDir(m_folder).filePath(QStringLiteral("config")));
        QProcess &keyring = m_keyring.process;
        keyring.setProcessEnvironment(environment);
        keyring.setStandardOutputFile(QProcess::nullDevice());
        keyring.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        keyring.start(QStringLiteral("gnome-keyring-daemon"),
                      {QStringLiteral("--foreground"), QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
        if (!keyring.waitForStarted(kWaitMs))
            return false;
        keyring.write("\n"); // the empty password's line, then the end of input
        keyring.closeWriteChannel();

        // Ready once the default collection is there: a store before that would ask to create one.
        const QString probe = QStringLiteral("vek-secret-probe");
        const auto ready = [&] {
            QDBusConnection bus = QDBusConnection::connectToBus(m_address, probe);
            if (!bus.isConnected() || !bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")))
                return false;
            QDBusInterface service(QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
                                   QStringLiteral("org.freedesktop.Secret.Service"), bus);
            const QDBusReply<QDBusObjectPath> alias = service.call(QStringLiteral("ReadAlias"), QStringLiteral("default"));
            return alias.isValid() && alias.value().path() != QLatin1String("/");
        };
        const bool started = QTest::qWaitFor([&] { return keyring.state() == QProcess::Running && ready(); }, kWaitMs);
        QDBusConnection::disconnectFromBus(probe);
        return started;
    }

    QString address() const { return m_address; }

private:
    QString runtimeDir() const { return QDir(m_folder).filePath(QStringLiteral("run")); }

    QString m_folder;
    QString m_address;
    ChildProcess m_keyring;
};

} // namespace

void PlatformTest::credentialStoreKeepsEntriesInTheSecretService()
{
    for (const QString program : {QStringLiteral("dbus-daemon"), QStringLiteral("gnome-keyring-daemon")}) {
        if (QStandardPaths::findExecutable(program).isEmpty())
            QSKIP(qPrintable(program + QStringLiteral(" is not installed (scripts/setup installs it)")));
    }
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    SecretServiceSession session(folder.path());
    QVERIFY2(session.startBus(), "the session bus did not start");
    // Only the credential store talks to the session bus in this process.
    qputenv("DBUS_SESSION_BUS_ADDRESS", session.address().toUtf8());

    KeychainCredentialStore store(QStringLiteral("VekRezedTest"));
    const QString key = QStringLiteral("refresh-token");

    // No secret service yet: the store remembers nothing and reports no failure.
    QCOMPARE(readBack(store, key), QStringLiteral("<none>"));
    QVERIFY(endsInTime(store.write(key, QStringLiteral("lost"))));
    QCOMPARE(readBack(store, key), QStringLiteral("<none>"));
    QVERIFY(endsInTime(store.remove(key)));

    QVERIFY2(session.startSecretService(), "the secret service did not start");
    const QString secret = QStringLiteral("eyJ0\u00f8.\"\u00e6\" \n;$x");
    QVERIFY(endsInTime(store.write(key, QStringLiteral("first"))));
    QVERIFY(endsInTime(store.write(key, secret)));
    QCOMPARE(readBack(store, key), secret);
    // Kept by the service, not by the object, and apart from another service's entries.
    KeychainCredentialStore sameService(QStringLiteral("VekRezedTest"));
    KeychainCredentialStore otherService(QStringLiteral("VekRezedTestOther"));
    QCOMPARE(readBack(sameService, key), secret);
    QCOMPARE(readBack(otherService, key), QStringLiteral("<none>"));

    QVERIFY(endsInTime(store.remove(key)));
    QCOMPARE(readBack(sameService, key), QStringLiteral("<none>"));
    QVERIFY(endsInTime(store.remove(key))); // an absent entry
}

VEK_TEST_MAIN_WITH(QApplication, PlatformTest)
#include "tst_platform.moc"
