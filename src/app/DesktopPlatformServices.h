#pragma once

#include "platform/PlatformServices.h"

#include <QList>
#include <QObject>
#include <QPointer>

class QFileDialog;
class QWindow;

namespace vek {

// The desktop's own file dialogs and QDesktopServices for handing URLs and files on. The desktop
// has no share sheet: sharing shows the file in the system's file manager, from where it can be
// attached or sent on.
//
// A dialog is application-modal and transient for the program's window (setWindow): while it
// shows, the window takes no input, so the page that asked cannot go away under it. The dialog's
// answer resumes the caller. Closing the window (also through the window manager's close, which
// Qt otherwise refuses while a modal dialog shows) first closes every open dialog, answered as
// cancelled, so the program ends with its window.
class DesktopPlatformServices final : public QObject, public PlatformServices
{
    Q_OBJECT

public:
    DesktopPlatformServices();
    ~DesktopPlatformServices() override;

    // The program's window: dialogs stay above it and block it; its closing closes them.
    void setWindow(QWindow *window);

    QCoro::Task<QStringList> pickFiles(QString title, QStringList nameFilters, bool multiple) override;
    QCoro::Task<QString> pickSaveFile(QString title, QString suggestedName, QStringList nameFilters) override;
    bool openUrl(const QUrl &url) override;
    bool openFile(const QString &path) override;
    bool shareFile(const ShareRequest &request) override;

    // The folder a save dialog opens in: Downloads, else Documents, else the home folder, the
    // first that exists.
    static QString saveFolder();

    // Closes every open dialog as cancelled.
    void cancelDialogs();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class CloseRequestFilter;

    QCoro::Task<QStringList> run(QFileDialog *dialog);

    QPointer<QWindow> m_window;
    QList<QPointer<QFileDialog>> m_open;
    std::unique_ptr<CloseRequestFilter> m_closeRequests;
};

} // namespace vek
