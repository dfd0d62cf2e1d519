#include "RiskReportExporter.h"

#include "Navigator.h"
#include "config/Durations.h"
#include "services/net/ApiException.h"
#include "services/documents/DocumentsApi.h"
#include "services/reports/ReportApi.h"
#include "text/Text.h"
#include "services/saves/PendingSaves.h"

#include <QPointer>

#include <stdexcept>

namespace vek {

namespace riskreportexport {

QString generatedText(const ReportGenerateResult &result)
{
    if (result.emailTo.isEmpty())
        return QStringLiteral("Rapport generert: ") + result.filename;
    if (result.emailSent)
        return QStringLiteral("Rapport generert og sendt: ") + result.filename;
    if (!result.emailError.isEmpty())
        return QStringLiteral("Rapport generert, men e-post feilet: ") + result.emailError;
    return QStringLiteral("Rapport generert: ") + result.filename;
}

QString storedText(const ReportGenerateResult &result)
{
    return QStringLiteral("Rapport lagret under Dokumenter: ") + result.filename;
}

QString storeFailedText(const QString &failure)
{
    return QStringLiteral("Kunne ikke lagre rapporten i Dokumenter: ") + failure;
}

QCoro::Task<bool> ensureDocumentVisibleInList(DocumentsApi &documents, std::int64_t jobId, QString filename,
                                              std::optional<std::int64_t> folderId)
{
    for (int attempt = 1; attempt <= 4; ++attempt) {
        JobDocumentBrowser listing;
        try {
            listing = co_await documents.fetchDocuments(jobId, folderId);
        } catch (...) {
            co_return false;
        }
        for (const JobDocumentFile &file : listing.documents) {
            if (file.filename == filename)
                co_return true;
        }
        // The server may list a stored file a moment after it answered; each wait is longer.
        co_await durations::sleep(std::chrono::milliseconds(350 * attempt));
    }
    co_return false;
}

} // namespace riskreportexport

RiskReportExporter::RiskReportExporter(QObject *parent)
    : QObject(parent)
{
}

void RiskReportExporter::dialogCompleted(GenerateRiskReportDialogState *dialog)
{
    if (!dialog || !dialog->job() || !dialog->result())
        return;
    continueAfterDialog(*dialog->job(), *dialog->result(), dialog->selectedAction());
}

void RiskReportExporter::openRoute(Navigator *navigator, const QString &name, const Job &job)
{
    if (!navigator)
        return;
    navigator->pushNamedAndRemoveUntil(
        name, [](const RouteEntry &entry) { return entry.name() == QLatin1String("/jobs"); },
        QVariant::fromValue(job));
}

QCoro::Task<> RiskReportExporter::continueAfterDialog(Job job, ReportGenerateResult result,
                                                      riskreportexport::DialogAction action)
{
    // The way on replaces the pages above the job list: only while the risk report is still the
    // page the user looks at.
    return carryOn(this, OwnPage(this), std::move(job), std::move(result), action);
}

void RiskReportExporter::tell(const QPointer<RiskReportExporter> &exporter, const OwnPage &page, const QString &text)
{
    if (exporter)
        emit exporter->snackBarShown(text);
    if (Navigator *navigator = page.navigator())
        navigator->showSnackBar(text, 4000);
}

QCoro::Task<> RiskReportExporter::carryOn(QPointer<RiskReportExporter> exporter, OwnPage page, Job job,
                                          ReportGenerateResult result, riskreportexport::DialogAction action)
{
    using riskreportexport::DialogAction;
    if (action == DialogAction::Generate) {
        tell(exporter, page, riskreportexport::generatedText(result));
        openRoute(page.navigatorIfCurrent(), QStringLiteral("/job-detail"), job);
        co_return;
    }
    // Copies only from here: the page and its exporter may go while the PDF is stored.
    const PendingSaves::Hold hold = PendingSaves::action();
    try {
        // The dialog's generation made the PDF; this second request puts it among the documents.
        const ReportApi reports;
        DocumentsApi documents;
        auto writing = hold.start([&] { return reports.saveGeneratedReportToDocuments(job.id); });
        const JobDocumentFile stored = co_await std::move(writing);
        // The report is stored once the server answered: the wait only lets the documents page
        // opened next list it. An answer that names no document (any 2xx is a success) leaves
        // nothing to look for.
        if (!text::isBlank(stored.filename))
            co_await riskreportexport::ensureDocumentVisibleInList(documents, job.id, stored.filename, stored.folderId);
    } catch (...) {
        tell(exporter, page,
             riskreportexport::storeFailedText(text::withoutExceptionPrefix(errorText(std::current_exception()))));
        co_return;
    }
    // A report stored after the user left the risk report is still announced; the pages the user
    // went to meanwhile stay.
    tell(exporter, page, riskreportexport::storedText(result));
    openRoute(page.navigatorIfCurrent(), QStringLiteral("/documents"), job);
}

} // namespace vek
