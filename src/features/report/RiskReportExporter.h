#pragma once

#include "GenerateRiskReportDialogState.h"
#include "models/Job.h"
#include "models/ReportGenerateResult.h"
#include "Navigator.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <optional>

namespace vek {

class DocumentsApi;
class Navigator;

namespace riskreportexport {

// The snack bar after a generation with e-mail.
QString generatedText(const ReportGenerateResult &result);
QString storedText(const ReportGenerateResult &result);
QString storeFailedText(const QString &failure);

// Waits until a document of exactly this file name is listed in the job's folder where it was
// stored (none: the root): up to four reads, each miss followed by a wait of 350 ms times the
// attempt. True when it was listed; a failing read ends it with false. The document is stored
// either way: this only says whether the documents page will show it yet.
QCoro::Task<bool> ensureDocumentVisibleInList(DocumentsApi &documents, std::int64_t jobId, QString filename,
                                              std::optional<std::int64_t> folderId);

} // namespace riskreportexport

// What follows the risk report's export dialog on the page: the snack bar and the way to the
// job's detail page after a generation; after "save only" the storing of the PDF among the job's
// documents, the wait until it is listed, and the way to the documents page. Both ways keep the
// route history up to the job list. Lives on the page; a report stored after the page has gone is
// still announced, as is a failure, but opens nothing (the way on is taken only while the risk
// report is the current page).
class RiskReportExporter : public QObject
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit RiskReportExporter(QObject *parent = nullptr);

    // The dialog completed: carry on with its result and action.
    Q_INVOKABLE void dialogCompleted(vek::GenerateRiskReportDialogState *dialog);

    QCoro::Task<> continueAfterDialog(Job job, ReportGenerateResult result, riskreportexport::DialogAction action);
    // The same from copies only, also once the exporter (told while it lives) and its dialog have
    // gone: page is the page the export was started on, whose navigator shows the messages.
    static QCoro::Task<> carryOn(QPointer<RiskReportExporter> exporter, OwnPage page, Job job,
                                 ReportGenerateResult result, riskreportexport::DialogAction action);

signals:
    // Every snack bar of the flow, also when no navigator is there.
    void snackBarShown(const QString &text);

private:
    static void tell(const QPointer<RiskReportExporter> &exporter, const OwnPage &page, const QString &text);
    static void openRoute(Navigator *navigator, const QString &name, const Job &job);
};

} // namespace vek
