#pragma once

#include "models/Job.h"
#include "services/admin/SiteReportAccessApi.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <optional>

namespace vek {

// The report menu's view of the offline packs: whether a job is held offline, and the site-report
// access its pack stored when it was downloaded. Each call uses a fresh store.
struct ReportOfflineStoreBridge
{
    static QCoro::Task<bool> isOfflineAvailable(std::int64_t jobId);
    static QCoro::Task<std::optional<bool>> storedSiteReportAccess(std::int64_t jobId);
};

// The report menu of a job: the risk report for everybody, the site report only for users with
// site-report access who are not guests. The access is checked once per page, when the route's
// argument is first known: against the server, or, for a job held offline, against the answer
// its pack stored at download time (with none stored, non-guests are offered the site report).
class ReportScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hasJob READ hasJob NOTIFY jobChanged)
    Q_PROPERTY(QString datePill READ datePill NOTIFY jobChanged)
    Q_PROPERTY(QString headingLine READ headingLine NOTIFY jobChanged)
    Q_PROPERTY(bool checkStarted READ checkStarted NOTIFY accessChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY accessChanged)
    Q_PROPERTY(bool hasSiteReportAccess READ hasSiteReportAccess NOTIFY accessChanged)
    // The "Anleggsrapport" card: access, and a user who is not a guest.
    Q_PROPERTY(bool showSiteReport READ showSiteReport NOTIFY accessChanged)

public:
    explicit ReportScreenState(QObject *parent = nullptr);
    ~ReportScreenState() override;

    bool hasJob() const { return m_job.has_value(); }
    QString datePill() const { return m_job ? m_job->scheduledDate : QString(); }
    QString headingLine() const;
    bool checkStarted() const { return m_checkStarted; }
    bool loading() const { return m_loading; }
    bool hasSiteReportAccess() const { return m_hasAccess; }
    bool showSiteReport() const;

    // The route's argument (anything but a Job counts as none); the first call starts the access
    // check, later ones change nothing.
    Q_INVOKABLE void begin(const QVariant &argument);
    // The argument the cards pass on: the job, or nothing.
    Q_INVOKABLE QVariant routeArgument() const;

signals:
    void jobChanged();
    void accessChanged();

private:
    QCoro::Task<> loadSiteReportAccess(std::optional<std::int64_t> jobId);

    std::optional<Job> m_job;
    bool m_checkStarted = false;
    bool m_loading = true;
    bool m_hasAccess = false;
    SiteReportAccessApi m_accessApi;
};

} // namespace vek
