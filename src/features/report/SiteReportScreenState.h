#pragma once

#include "AiRewriteButtonState.h"
#include "KeptConflictState.h"
#include "SiteReportDocument.h"
#include "models/Job.h"
#include "services/jobs/JobStateApi.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <exception>
#include <atomic>
#include <memory>
#include <optional>

namespace vek {

class SiteReportScreenState;

// One activity's description as a text object, the target of the AI rewrite the page keeps for
// it: reads and writes the description of the page state's activity of that uid.
class SiteActivityDescription : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
public:
    SiteActivityDescription(SiteReportScreenState *state, quint64 uid, QObject *parent);
    QString text() const;
    void setText(const QString &text);

private:
    QPointer<SiteReportScreenState> m_state;
    quint64 m_uid;
};

// One running save of the site report; every caller that comes while it runs waits for it and
// takes its outcome.
class SiteReportSaveRun : public QObject
{
    Q_OBJECT
public:
    bool done = false;
    std::exception_ptr error;
signals:
    void finished();
};

// The state of the site report page: the head fields, the sign photo, the activities with their
// check points and photo slots, the load of the job's report when the page opens and the joined
// saves. The report stays in typed form here and becomes its ordered document only when it is
// written; QML sees view values and edits one field at a time by index.
class SiteReportScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The route's argument; anything but a Job counts as none.
    Q_PROPERTY(QVariant job READ jobVariant WRITE setJob NOTIFY jobChanged)
    Q_PROPERTY(bool hasJob READ hasJob NOTIFY jobChanged)
    // Whose photo picks the previews may read (ReportImagePreview.jobId).
    Q_PROPERTY(qint64 jobId READ jobId NOTIFY jobChanged)
    Q_PROPERTY(QString datePill READ datePill NOTIFY formChanged)
    Q_PROPERTY(QString jobName READ jobName WRITE setJobName NOTIFY formChanged)
    Q_PROPERTY(QString date READ date WRITE setDate NOTIFY formChanged)
    Q_PROPERTY(QString serialNumber READ serialNumber WRITE setSerialNumber NOTIFY formChanged)
    Q_PROPERTY(QString workDescription READ workDescription WRITE setWorkDescription NOTIFY formChanged)
    Q_PROPERTY(QString activityTitle READ activityTitle WRITE setActivityTitle NOTIFY activityTitleChanged)
    Q_PROPERTY(QString signImagePath READ signImagePath NOTIFY signImageChanged)
    Q_PROPERTY(QString signImageBase64 READ signImageBase64 NOTIFY signImageChanged)
    Q_PROPERTY(bool hasSignImage READ hasSignImage NOTIFY signImageChanged)
    Q_PROPERTY(bool signHasPath READ signHasPath NOTIFY signImageChanged)
    // One map per activity: title, description, deviation, slots (path, base64, caption, hasPhoto),
    // checks (label, hasMoment, momentValue, momentText), pendingCheck, customCheck, momentValue,
    // momentText, canMoveUp, canMoveDown, canAddSlot, limitLine.
    Q_PROPERTY(QVariantList activities READ activities NOTIFY activitiesChanged)
    Q_PROPERTY(QStringList checkOptions READ checkOptions CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY busyChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY busyChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY busyChanged)
    Q_PROPERTY(bool loadFailed READ loadFailed NOTIFY busyChanged)
    // "Lagre" and the export's save: only once the stored report has been read, so that a save can
    // never replace it with an empty form.
    Q_PROPERTY(bool canSave READ canSave NOTIFY busyChanged)
    Q_PROPERTY(QString progressText READ progressText NOTIFY busyChanged)
    // The choice over the account's kept report when it was not sent (shown by the page's
    // KeptConflictCard): "Send mine likevel" and "Prøv igjen" take the form as it stands with it.
    Q_PROPERTY(QObject *keptChoice READ keptChoice CONSTANT)

public:
    static QString savedText();
    static QString savedLocallyText();
    static QString saveFailedText();
    static QString notSavedToServerText();
    static QString loadFailedText();
    static QString notLoadedText();
    static QString tooLargeText();

    explicit SiteReportScreenState(QObject *parent = nullptr);
    ~SiteReportScreenState() override;

    QVariant jobVariant() const;
    void setJob(const QVariant &argument);
    bool hasJob() const { return m_job.has_value(); }
    qint64 jobId() const { return m_job ? qint64(m_job->id) : 0; }
    QString datePill() const { return m_job ? m_job->scheduledDate : m_form.date; }
    const QString &jobName() const { return m_form.jobName; }
    void setJobName(const QString &text);
    const QString &date() const { return m_form.date; }
    void setDate(const QString &text);
    const QString &serialNumber() const { return m_form.serialNumber; }
    void setSerialNumber(const QString &text);
    const QString &workDescription() const { return m_form.workDescription; }
    void setWorkDescription(const QString &text);
    const QString &activityTitle() const { return m_activityTitle; }
    void setActivityTitle(const QString &text);
    QString signImagePath() const { return m_form.signImagePath.value_or(QString()); }
    QString signImageBase64() const { return m_form.signImageBase64.value_or(QString()); }
    bool hasSignImage() const;
    bool signHasPath() const { return sitereport::hasText(m_form.signImagePath); }
    QVariantList activities() const;
    QStringList checkOptions() const { return sitereport::checkOptions(); }
    bool loading() const { return m_loading; }
    bool saving() const { return m_saving; }
    bool loaded() const { return m_loaded; }
    bool loadFailed() const { return m_loadFailed; }
    bool canSave() const { return m_job && m_loaded && !m_saving; }
    QString progressText() const;
    KeptConflictState *keptChoice() const { return m_keptChoice; }

    const SiteReportForm &form() const { return m_form; }
    SiteReportForm &form() { return m_form; }

    // The document of the current form (fixed key order) and its reverse.
    Json serializeSiteReport() const;
    void applySiteReport(const Json &document);

    // Text edits by index: no rebuild, the field already shows the text. key is one of
    // "description", "deviation", "customCheck", "momentValue", "momentText".
    Q_INVOKABLE void setActivityText(int index, const QString &key, const QString &text);
    Q_INVOKABLE void setSlotCaption(int index, int slot, const QString &text);
    // key "momentValue" or "momentText" of a torque check point.
    Q_INVOKABLE void setCheckText(int index, int check, const QString &key, const QString &text);

    // The AI rewrite of an activity's description (null for no such activity): kept here, not
    // by the card, so it ends, reports and writes into its activity also when the list changes
    // meanwhile. It goes with its activity.
    Q_INVOKABLE vek::AiRewriteButtonState *descriptionRewrite(const QVariant &uid);
    QString descriptionOf(quint64 uid) const;
    void setDescriptionOf(quint64 uid, const QString &text);

    Q_INVOKABLE void addActivity();
    Q_INVOKABLE void removeActivity(int index);
    Q_INVOKABLE void moveActivity(int index, int step);
    // A choice in a card's dropdown: remembers it and adds a fixed option at once.
    Q_INVOKABLE void chooseCheckOption(int index, const QString &choice);
    void setPendingCheck(int index, const QString &choice);
    void addCheckToActivity(int index, const QString &choice);
    Q_INVOKABLE void addCustomCheckToActivity(int index);
    Q_INVOKABLE void addMomentCheckToActivity(int index);
    Q_INVOKABLE void removeCheckFromActivity(int index, int check);

    Q_INVOKABLE void addImageSlot(int index);
    Q_INVOKABLE void removeImage(int index, int slot);
    Q_INVOKABLE void clearSignImage();
    // Started and forgotten (each guards itself).
    Q_INVOKABLE void pickImageForActivity(int index, int slot);
    Q_INVOKABLE void pickSignImage();
    Q_INVOKABLE void saveReport();
    Q_INVOKABLE void retryLoad();
    // The action of "Generer rapport": asks the page to open the export dialog.
    Q_INVOKABLE void openGenerateReportDialog();

    // The work itself, for tests and for the export dialog.
    QCoro::Task<> loadReportState();
    // With feedback: one snack bar, never fails. Without: silent, fails when the report did not
    // reach the server. A call while a save runs joins it.
    QCoro::Task<> persistReport(bool showFeedback = true);
    QCoro::Task<> runPickImageForActivity(int index, int slot);
    QCoro::Task<> runPickSignImage();
    QCoro::Task<std::optional<QString>> pickImageAsset();

signals:
    void jobChanged();
    void formChanged();
    void activityTitleChanged();
    void signImageChanged();
    void activitiesChanged();
    void busyChanged();
    // Every snack bar the page shows, also when no navigator is there.
    void snackBarShown(const QString &text);
    void generateReportRequested();

private:
    void notify(const QString &text);
    void setLoading(bool value);
    void setSaving(bool value);
    SiteActivityEntry *activity(int index);
    SiteActivityEntry *activityByUid(quint64 uid);
    const SiteActivityEntry *activityByUid(quint64 uid) const;
    // Ends the rewrites of activities no longer in the list.
    void dropGoneRewrites();
    QCoro::Task<> runSaveSequence(std::shared_ptr<SiteReportSaveRun> run, std::int64_t jobId, bool showFeedback);
    // The form as it stands, its photos' Base64 text filled from their files on the reader pool,
    // and whether any text changed; the texts also go into the page's form when it is still there.
    // stop (none: runs to its end) ends the read with sitereport::PhotoFillStopped.
    struct FilledForm
    {
        SiteReportForm form;
        bool changed = false;
    };
    QCoro::Task<FilledForm> fillPhotos(std::int64_t jobId, std::shared_ptr<std::atomic_bool> stop);

    std::optional<Job> m_job;
    SiteReportForm m_form;
    QString m_activityTitle;
    bool m_initialized = false;
    bool m_loading = false;
    // A choice on the kept report came while a read ran: read again once it has ended.
    bool m_readAgain = false;
    bool m_saving = false;
    bool m_loaded = false;
    bool m_loadFailed = false;
    std::optional<std::int64_t> m_loadedJobId;
    std::shared_ptr<SiteReportSaveRun> m_saveRun;
    std::shared_ptr<JobStateApi> m_jobStateApi;
    KeptConflictState *m_keptChoice = nullptr;
    // Raised when the page goes: a load's photo read stops (a save's runs to its end).
    std::shared_ptr<std::atomic_bool> m_closing = std::make_shared<std::atomic_bool>(false);
    quint64 m_nextUid = 0;
    QHash<quint64, QPointer<AiRewriteButtonState>> m_rewrites;
};

} // namespace vek
