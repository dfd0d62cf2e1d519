#include "GenerateRiskReportDialogState.h"

#include "services/net/ApiException.h"
#include "services/reports/ReportApi.h"
#include "text/Text.h"
#include "services/saves/PendingSaves.h"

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
    if (m_selected == Action::Generate) {
        generate();
        return;
    }
    // Back on the recipients pane: the user sees whom it goes to before a second press sends.
    select(Action::Generate);
}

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
    const std::int64_t jobId = m_job->id;
    // Stored among the documents or sent by e-mail: held until the server has taken it.
    const PendingSaves::Hold hold = PendingSaves::action();
    m_submit = action;
    setErrorText(QString());
    emit busyChanged();
    try {
        const ReportApi api;
        ReportGenerateResult result = co_await api.generateReportPdf(jobId, std::move(emailTo));
        if (!self || m_closed)
            co_return;
        m_result = std::move(result);
        m_closed = true;
        emit completed(int(action));
    } catch (...) {
        if (!self || m_closed)
            co_return;
        setErrorText(text::withoutExceptionPrefix(vek::errorText(std::current_exception())));
        m_submit.reset();
        emit busyChanged();
    }
}

} // namespace vek
