#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <cstdint>

namespace vek {

// The state of a KeptConflictCard, shown where a job's state is opened (the risk analysis and the
// checklists opened from it): whether the signed-in account's kept edit of the job met newer work
// elsewhere, or was refused by the server, and was not sent (KeptSaves), and the user's two
// choices, each an action of its own that holds the close until its files are written: send the
// kept edit (over the job's state as it is now, or once more after a refusal), or drop it. The
// pages showing the job's state then read it again (KeptSaves::choiceMade; chosen).
class KeptConflictState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qint64 jobId READ jobId WRITE setJobId NOTIFY jobIdChanged)
    // Sets jobId from a route's argument: a Job or a checklist's arguments (ChecklistArgs.h).
    Q_PROPERTY(QVariant routeArgument READ routeArgument WRITE setRouteArgument NOTIFY jobIdChanged)
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY shownChanged)
    // The server refused the kept edit: "Prøv igjen" in place of "Send mine likevel".
    Q_PROPERTY(bool refused READ refused NOTIFY shownChanged)
    Q_PROPERTY(QString text READ text NOTIFY shownChanged)
public:
    explicit KeptConflictState(QObject *parent = nullptr);

    qint64 jobId() const { return m_jobId; }
    void setJobId(qint64 jobId);
    QVariant routeArgument() const { return m_routeArgument; }
    void setRouteArgument(const QVariant &argument);
    bool shown() const { return m_shown; }
    bool busy() const { return m_busy; }
    bool refused() const { return m_refused; }
    QString text() const { return m_text; }

    Q_INVOKABLE void sendMine() { choose(true); }
    Q_INVOKABLE void dropMine() { choose(false); }

signals:
    void jobIdChanged();
    void shownChanged();
    // The user's choice here has been made (its files written).
    void chosen();
    // That choice dropped the kept edit (emitted after chosen).
    void dropped();

private:
    void refresh();
    void choose(bool sendMine);

    qint64 m_jobId = -1;
    QVariant m_routeArgument;
    bool m_shown = false;
    bool m_busy = false;
    bool m_refused = false;
    QString m_text;
};

} // namespace vek
