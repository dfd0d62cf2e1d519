#pragma once

#include "ReportRecipients.h"
#include "SiteReportScreenState.h"
#include "models/Job.h"
#include "models/ReportGenerateResult.h"

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace vek {



namespace sitereportexport {

enum class DeliveryMode { Download = 0, Documents = 1, Email = 2 };

QString defaultWordFilename();
QString wordContentType();
// The file name a Word report is saved and stored under, from the name the server gave.
QString wordFilename(const QString &serverName);
// The name the save dialog suggests: the Word name without any folder part the server put in it.
QString suggestedSaveName(const QString &wordName);
// The page's snack bar after the dialog closed with a result.
QString outcomeText(const ReportGenerateResult &result, DeliveryMode mode);

} // namespace sitereportexport

// The site report's Word export: one of three deliveries (save the file on this computer, store it
// among the job's documents, have the server e-mail it), each after the page has saved the report
// to the server. The dialog closes on completed(). A delivery to the documents or by e-mail runs
// to its end also when the dialog has gone meanwhile and then tells its outcome on the page shown;
// the file saved on this computer is let go with its dialog.
class GenerateSiteReportDialogState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant job READ jobVariant WRITE setJob NOTIFY jobChanged)
    // The page whose report is saved before every delivery.
    Q_PROPERTY(vek::SiteReportScreenState *reportState READ reportState WRITE setReportState NOTIFY reportStateChanged)
    Q_PROPERTY(int deliveryMode READ deliveryModeValue NOTIFY deliveryModeChanged)
    Q_PROPERTY(bool sending READ sending NOTIFY busyChanged)
    Q_PROPERTY(bool downloading READ downloading NOTIFY busyChanged)
    Q_PROPERTY(bool savingToDocuments READ savingToDocuments NOTIFY busyChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString actionLabel READ actionLabel NOTIFY busyChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    Q_PROPERTY(vek::ReportRecipientsState *recipients READ recipients CONSTANT)

public:
    using SaveCallback = std::function<QCoro::Task<>()>;
    using Mode = sitereportexport::DeliveryMode;

    explicit GenerateSiteReportDialogState(QObject *parent = nullptr);

    QVariant jobVariant() const;
    void setJob(const QVariant &argument);
    SiteReportScreenState *reportState() const { return m_reportState; }
    void setReportState(SiteReportScreenState *state);
    // For tests: what runs before each generation in place of the page's save.
    void setSaveCallback(SaveCallback callback) { m_saveCallback = std::move(callback); }

    Mode deliveryMode() const { return m_mode; }
    int deliveryModeValue() const { return int(m_mode); }
    bool sending() const { return m_sending; }
    bool downloading() const { return m_downloading; }
    bool savingToDocuments() const { return m_savingToDocuments; }
    bool busy() const { return m_sending || m_downloading || m_savingToDocuments; }
    QString actionLabel() const;
    const QString &errorText() const { return m_errorText; }
    ReportRecipientsState *recipients() const { return m_recipients; }
    // The outcome once the dialog completed.
    const std::optional<ReportGenerateResult> &result() const { return m_result; }

    Q_INVOKABLE void selectDeliveryMode(int mode);
    // The action button: the delivery of the current mode.
    Q_INVOKABLE void submit();
    // The dialog went away (Lukk, a tap outside): a running delivery's outcome is dropped.
    Q_INVOKABLE void markClosed();

    QCoro::Task<> downloadWordReport();
    QCoro::Task<> saveWordReportToDocuments();
    QCoro::Task<> generate();

signals:
    void jobChanged();
    void reportStateChanged();
    void deliveryModeChanged();
    void busyChanged();
    void errorTextChanged();
    // The delivery finished; the dialog closes and the page shows snackText.
    void completed(const QString &snackText);

private:
    struct WordReport
    {
        ReportGenerateResult result;
        QString filename;
        QByteArray bytes;
    };

    QCoro::Task<ReportGenerateResult> generateWordReport(QStringList emailTo);
    // The report built without e-mail, its file name and its bytes; none when the dialog closed
    // meanwhile, unless the delivery runs toTheEnd.
    QCoro::Task<std::optional<WordReport>> fetchWordReport(bool toTheEnd);
    // Marks the delivery busy (through its flag) and clears the last error.
    void startDelivery(bool &flag);
    void setErrorText(const QString &text);
    void fail(bool &flag, const std::exception_ptr &error);
    bool shown() const { return !m_closed; }
    void finish(ReportGenerateResult result);

    std::optional<Job> m_job;
    QPointer<SiteReportScreenState> m_reportState;
    SaveCallback m_saveCallback;
    ReportRecipientsState *m_recipients;
    Mode m_mode = Mode::Download;
    bool m_sending = false;
    bool m_downloading = false;
    bool m_savingToDocuments = false;
    bool m_closed = false;
    QString m_errorText;
    std::optional<ReportGenerateResult> m_result;
};

} // namespace vek
