#include "DesktopPlatformServices.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QWindow>

#include "platform/Wakeup.h"

#include <cstdlib>
#include <memory>

#if VEK_HAVE_XCB
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#endif

namespace vek {

namespace {

// Deletes a dialog once the event loop is back: the last call into it may still be on the stack.
struct DeleteLater
{
    void operator()(QFileDialog *dialog) const { dialog->deleteLater(); }
};
using OwnedDialog = std::unique_ptr<QFileDialog, DeleteLater>;

} // namespace

// Qt refuses the window manager's close of a window that a modal dialog blocks, before any event
// reaches the program. On X11 this watches for that request (WM_DELETE_WINDOW for the program's
// window) and closes the dialogs first, so the request then closes the window as usual.
class DesktopPlatformServices::CloseRequestFilter final : public QAbstractNativeEventFilter
{
public:
    explicit CloseRequestFilter(DesktopPlatformServices *services) : m_services(services) {}

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
#if VEK_HAVE_XCB
        if (eventType != "xcb_generic_event_t" || m_services->m_open.isEmpty() || !m_services->m_window)
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
            return false;
        const auto *client = static_cast<const xcb_client_message_event_t *>(message);
        if (client->format != 32 || client->window != xcb_window_t(m_services->m_window->winId())
            || client->data.data32[0] != deleteWindowAtom())
            return false;
        m_services->cancelDialogs();
#else
        Q_UNUSED(eventType);
        Q_UNUSED(message);
#endif
        return false;
    }

private:
#if VEK_HAVE_XCB
    xcb_atom_t deleteWindowAtom()
    {
        if (m_deleteWindow != XCB_ATOM_NONE)
            return m_deleteWindow;
        auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
        if (!connection)
            return XCB_ATOM_NONE;
        static const char name[] = "WM_DELETE_WINDOW";
        const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 1, sizeof name - 1, name);
        if (xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr)) {
            m_deleteWindow = reply->atom;
            free(reply);
        }
        return m_deleteWindow;
    }
    xcb_atom_t m_deleteWindow = XCB_ATOM_NONE;
#endif
    DesktopPlatformServices *m_services;
};

DesktopPlatformServices::DesktopPlatformServices()
    : m_closeRequests(std::make_unique<CloseRequestFilter>(this))
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installNativeEventFilter(m_closeRequests.get());
}

DesktopPlatformServices::~DesktopPlatformServices()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeNativeEventFilter(m_closeRequests.get());
}

void DesktopPlatformServices::setWindow(QWindow *window)
{
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (window)
        window->installEventFilter(this);
}

bool DesktopPlatformServices::eventFilter(QObject *watched, QEvent *event)
{
    // A close of the window that reaches it (a second close, a close from the program): the
    // dialogs go with it.
    if (watched == m_window && event->type() == QEvent::Close)
        cancelDialogs();
    return false;
}

void DesktopPlatformServices::cancelDialogs()
{
    // Only dialogs still shown: a dialog answered once must not answer again (its caller has
    // already gone on).
    const QList<QPointer<QFileDialog>> open = m_open;
    for (const QPointer<QFileDialog> &dialog : open) {
        if (dialog && dialog->isVisible())
            dialog->reject();
    }
}

QString DesktopPlatformServices::saveFolder()
{
    for (const auto location : {QStandardPaths::DownloadLocation, QStandardPaths::DocumentsLocation}) {
        const QString folder = QStandardPaths::writableLocation(location);
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            return folder;
    }
    return QDir::homePath();
}

// Shows the dialog and gives back the files chosen; empty when the user cancelled.
// The dialog belongs to this call until its answer is read: the awaited signal resumes this call
// through a queued call delivered to the dialog, and a dialog that deleted itself on closing would
// drop that call and leave the caller waiting for ever.
QCoro::Task<QStringList> DesktopPlatformServices::run(QFileDialog *made)
{
    OwnedDialog dialog(made);
    dialog->setWindowModality(Qt::ApplicationModal);
    if (m_window) {
        // The dialog's own window exists once asked for; it then stays above the program's.
        dialog->winId();
        if (QWindow *handle = dialog->windowHandle())
            handle->setTransientParent(m_window);
    }
    QPointer self(this);
    QPointer<QFileDialog> tracked(dialog.get());
    m_open.append(tracked);
    dialog->show();
    // A dialog may signal its end twice (closed by the program as the user answers it): the first
    // wakes this call once, and the second finds nothing waiting.
    Wakeup closed;
    closed.on(dialog.get(), &QFileDialog::finished);
    co_await closed;
    const int result = closed.value().toInt();
    if (self)
        m_open.removeAll(tracked);
    if (result != QDialog::Accepted)
        co_return QStringList();
    co_return dialog->selectedFiles();
}

QCoro::Task<QStringList> DesktopPlatformServices::pickFiles(QString title, QStringList nameFilters, bool multiple)
{
    auto *dialog = new QFileDialog(nullptr, title);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    if (!nameFilters.isEmpty())
        dialog->setNameFilters(nameFilters);
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    dialog->setDirectory(QFileInfo(documents).isDir() ? documents : QDir::homePath());
    co_return co_await run(dialog);
}

QCoro::Task<QString> DesktopPlatformServices::pickSaveFile(QString title, QString suggestedName, QStringList nameFilters)
{
    auto *dialog = new QFileDialog(nullptr, title);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    if (!nameFilters.isEmpty())
        dialog->setNameFilters(nameFilters);
    // A folder that exists, and the bare name in the name field: a path there would be taken as
    // a folder to go into.
    dialog->setDirectory(saveFolder());
    dialog->selectFile(QFileInfo(suggestedName).fileName());
    const QStringList chosen = co_await run(dialog);
    co_return chosen.value(0);
}

bool DesktopPlatformServices::openUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

bool DesktopPlatformServices::openFile(const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool DesktopPlatformServices::shareFile(const ShareRequest &request)
{
    const QFileInfo file(request.filePath);
    if (!file.isFile())
        return false;
    // The file manager with the file selected; the path is one argument, read by no shell.
#if defined(Q_OS_WIN)
    return QProcess::startDetached(QStringLiteral("explorer.exe"),
                                   {QStringLiteral("/select,") + QDir::toNativeSeparators(file.absoluteFilePath())});
#elif defined(Q_OS_MACOS)
    return QProcess::startDetached(QStringLiteral("open"), {QStringLiteral("-R"), file.absoluteFilePath()});
#else
    // Elsewhere the folder that holds it.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file.absolutePath()));
#endif
}

} // namespace vek
