/*
 * Drives the risk report export dialog: the two buttons choose an action, and run() sends the one
 * generation request, after which completed() hands the result to the page. The recipients state
 * is created and started with the dialog, and its errors land in this dialog's error text. busy()
 * means m_submit holds the running action. After markClosed(), a finishing request hands its
 * outcome to the page through the held UserAction instead.
 */
#include "GenerateRiskReportDialogState.h"

#include "services/net/ApiException.h"
#include "services/reports/ReportApi.h"
#include "text/Text.h"
#include "RiskReportExporter.h"
#include "UserAction.h"

#include <QPointer>

namespace vek {

GenerateRiskReportDialogState::GenerateRiskReportDialogState(QObject *parent)
    : QObject(parent)
    , m_recipients(new ReportRecipientsState(recipients::OwnAddress::Listed, this))
{
    connect(m_recipients, &ReportRecipientsState::errorReported, this, &GenerateRiskReportDialogState::setErrorText);
    m_recipients->start();
}

QVariant GenerateRiskReportDialogState::jobVariant() const
{
    return m_job ? QVariant::fromValue(*m_job) : QVariant();
}

// Any variant not holding a Job, such as an empty one, clears the job, and run() then does
// nothing.
void GenerateRiskReportDialogState::setJob(const QVariant &argument)
{
    if (argument.metaType() == QMetaType::fromType<Job>())
        m_job = argument.value<Job>();
    else
        m_job.reset();
    emit jobChanged();
}

void GenerateRiskReportDialogState::setErrorText(const QString &text)
{
    if (m_errorText == text)
        return;
    m_errorText = text;
    emit errorTextChanged();
}

void GenerateRiskReportDialogState::select(Action action)
{
    if (m_selected != action) {
        m_selected = action;
        emit selectedActionChanged();
    }
    setErrorText(QString());
}

void GenerateRiskReportDialogState::onSelectGenerate()
{
    if (busy())
        return;
    // From SaveOnly the first press only switches panes; a press while Generate is selected sends.
    if (m_selected == Action::Generate) {
        generate();
        return;
    }
    // Back on the recipients pane: the user sees whom it goes to before a second press sends.
    select(Action::Generate);
}

// Saving needs no second press: it selects SaveOnly, which clears the error, and starts at once.
void GenerateRiskReportDialogState::onSelectSaveToDocuments()
{
    if (busy())
        return;
    select(Action::SaveOnly);
    saveToDocuments();
}

void GenerateRiskReportDialogState::markClosed()
{
    m_closed = true;
}

QCoro::Task<> GenerateRiskReportDialogState::generate()
{
    return run(Action::Generate, m_recipients->allRecipientEmails());
}

QCoro::Task<> GenerateRiskReportDialogState::saveToDocuments()
{
    return run(Action::SaveOnly, {});
}

QCoro::Task<> GenerateRiskReportDialogState::run(Action action, QStringList emailTo)
{
    if (busy() || !m_job)
        co_return;
    QPointer self(this);
    // Copied because the request may outlive the dialog.
    const Job job = *m_job;
    // Stored among the documents or sent by e-mail: held until the server has taken it. When the
    // dialog has gone meanwhile, the rest runs from copies and tells its outcome on the page shown.
    const UserAction hold(this);
    m_submit = action;
    setErrorText(QString());
    emit busyChanged();
    std::optional<ReportGenerateResult> generated;
    QString failure;
    try {
        const ReportApi api;
        generated = co_await api.generateReportPdf(job.id, std::move(emailTo));
    } catch (...) {
        failure = text::withoutExceptionPrefix(vek::errorText(std::current_exception()));
    }
    // On success m_submit stays set, so busy() stays true and no second request can start.
    if (self && !m_closed) {
        if (generated) {
            m_result = std::move(generated);
            m_closed = true;
            emit completed(int(action));
        } else {
            setErrorText(failure);
            m_submit.reset();
            emit busyChanged();
        }
        co_return;
    }
    if (!generated) {
        hold.report(failure);
        co_return;
    }
    // With the dialog gone or closed, the exporter carries on from the copied job with no dialog,
    // on the page the UserAction holds.
    QCoro::Task<> rest = RiskReportExporter::carryOn(nullptr, hold.page(), job, std::move(*generated), action);
    co_await std::move(rest);
}

} // namespace vek
