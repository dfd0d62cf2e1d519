#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWindow>

namespace vek {

// Keeps the window open for the actions and saves that are still pending when the user closes it
// (each action the user started holds itself to its last step: PendingSaves::action()): every
// waiting save is started at once, and the window closes (ending the program) once all have ended,
// after at most PendingSaves::kQuitBound for the server; a save into an offline pack is always
// waited for. A second close while it waits closes at once.
class QuitGuard : public QObject
{
    Q_OBJECT
public:
    explicit QuitGuard(QWindow *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void closeWhenDone();

    QPointer<QWindow> m_window;
    QTimer m_deadline;
    bool m_waiting = false;
    bool m_release = false;
};

} // namespace vek
