#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include "services/jobs/KeptSaves.h"

#include <QCoroTask>

#include <cstdint>
#include <functional>

namespace vek {

// The state of a KeptConflictCard, shown where a job's document is opened (its state: the risk
// analysis and the checklists opened from it; its site report: the site report page): whether the
// signed-in account's kept edit of it met newer work elsewhere, or was refused by the server, and
// was not sent (KeptSaves), and the user's two choices, each an action of its own that holds the
// close until its files are written and its send has ended: send the kept edit (over the document
// as it is now, or once more after a refusal), or drop it. A send that does not get through is
// told and the card stays. The pages showing the document then read it again
// (KeptSaves::choiceMade; chosen).
class KeptConflictState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qint64 jobId READ jobId WRITE setJobId NOTIFY jobIdChanged)
    // Sets jobId from a route's argument: a Job or a checklist's arguments (ChecklistArgs.h).
    Q_PROPERTY(QVariant routeArgument READ routeArgument WRITE setRouteArgument NOTIFY jobIdChanged)
    // The job's site report in place of its state.
    Q_PROPERTY(bool siteReport READ siteReport WRITE setSiteReport NOTIFY jobIdChanged)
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
    bool siteReport() const { return m_kind == KeptKind::SiteReport; }
    void setSiteReport(bool siteReport);
    // Run before the kept edit is sent by the user's choice (the page's own edit joins it first).
    void setBeforeSending(std::function<QCoro::Task<>()> step) { m_beforeSending = std::move(step); }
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
    KeptKind m_kind = KeptKind::State;
    std::function<QCoro::Task<>()> m_beforeSending;
    QVariant m_routeArgument;
    bool m_shown = false;
    bool m_busy = false;
    bool m_refused = false;
    QString m_text;
};

} // namespace vek
