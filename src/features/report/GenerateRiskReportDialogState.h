#pragma once

#include "ReportRecipients.h"
#include "models/Job.h"
#include "models/ReportGenerateResult.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace vek {

namespace riskreportexport {

enum class DialogAction { Generate = 0, SaveOnly = 1 };

} // namespace riskreportexport

// The risk report's PDF export dialog: generate the report and have the server e-mail it to the
// chosen recipients, or generate it without recipients for storing among the job's documents (the
// page does the storing once the dialog has closed). At most one request runs at a time.
class GenerateRiskReportDialogState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant job READ jobVariant WRITE setJob NOTIFY jobChanged)
    // 0 generate (the recipients pane), 1 save only.
    Q_PROPERTY(int selectedAction READ selectedActionValue NOTIFY selectedActionChanged)
    // -1 while nothing runs, else the action of the running request.
    Q_PROPERTY(int submitAction READ submitActionValue NOTIFY busyChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    Q_PROPERTY(vek::ReportRecipientsState *recipients READ recipients CONSTANT)

public:
    using Action = riskreportexport::DialogAction;

    explicit GenerateRiskReportDialogState(QObject *parent = nullptr);

    QVariant jobVariant() const;
    void setJob(const QVariant &argument);
    const std::optional<Job> &job() const { return m_job; }
    Action selectedAction() const { return m_selected; }
    int selectedActionValue() const { return int(m_selected); }
    int submitActionValue() const { return m_submit ? int(*m_submit) : -1; }
    bool busy() const { return m_submit.has_value(); }
    const QString &errorText() const { return m_errorText; }
    ReportRecipientsState *recipients() const { return m_recipients; }
    // The dialog's result once it completed.
    const std::optional<ReportGenerateResult> &result() const { return m_result; }

    Q_INVOKABLE void onSelectGenerate();
    Q_INVOKABLE void onSelectSaveToDocuments();
    // The dialog went away (Lukk, a tap outside): a running request's outcome is dropped.
    Q_INVOKABLE void markClosed();

    QCoro::Task<> generate();
    QCoro::Task<> saveToDocuments();

signals:
    void jobChanged();
    void selectedActionChanged();
    void busyChanged();
    void errorTextChanged();
    // The request finished; the dialog closes and the page carries on with the action.
    void completed(int action);

private:
    QCoro::Task<> run(Action action, QStringList emailTo);
    void setErrorText(const QString &text);
    void select(Action action);

    std::optional<Job> m_job;
    ReportRecipientsState *m_recipients;
    Action m_selected = Action::Generate;
    std::optional<Action> m_submit;
    bool m_closed = false;
    QString m_errorText;
    std::optional<ReportGenerateResult> m_result;
};

} // namespace vek
