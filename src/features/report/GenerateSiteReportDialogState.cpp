/*
 * Generates the site report as a Word file on the server and delivers it in the mode chosen by
 * selectDeliveryMode(), started by submit(). Each generation first awaits the save callback, which
 * setReportState() points at the page's persistReport(false). The download and documents modes
 * then fetch the file's bytes through fetchWordReport(). Each mode has its own busy flag:
 * startDelivery() raises it, fail() lowers it with an error, and finish() sets m_closed and emits
 * completed() with the snack text. After markClosed(), a download's outcome is dropped, while the
 * documents and e-mail deliveries report theirs through UserAction.
 */
#include "GenerateSiteReportDialogState.h"

#include "SiteReportScreenState.h"
#include "platform/PlatformServices.h"
#include "platform/PrivateFiles.h"
#include "services/net/ApiException.h"
#include "services/documents/DocumentsApi.h"
#include "services/reports/ReportApi.h"
#include "text/Text.h"
#include "UserAction.h"

#include <QFileInfo>
#include <QSaveFile>

#include <stdexcept>

namespace vek {

namespace sitereportexport {

QString defaultWordFilename()
{
    return QStringLiteral("Anleggsrapport.docx");
}

QString wordContentType()
{
    return QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document");
}

// For example, "Rapport" becomes "Rapport.docx", "A.DOCX" is kept as it is, and a blank name gives
// the default.
QString wordFilename(const QString &serverName)
{
    const QString name = text::trim(serverName);
    if (name.isEmpty())
        return defaultWordFilename();
    if (name.toLower().endsWith(QLatin1String(".docx")))
        return name;
    return name + QStringLiteral(".docx");
}

// Backslashes become slashes so QFileInfo drops any folder part: "mappe\x.docx" gives "x.docx". A
// name left as only ".docx", in any case, falls back to the default.
QString suggestedSaveName(const QString &wordName)
{
    QString name = wordName;
    name.replace(u'\\', u'/');
    name = text::trim(QFileInfo(name).fileName());
    if (name.isEmpty() || name.compare(QLatin1String(".docx"), Qt::CaseInsensitive) == 0)
        return defaultWordFilename();
    return name;
}

// Email falls out of the switch to the checks below: a sent mail first, then the server's trimmed
// error text if it has one.
QString outcomeText(const ReportGenerateResult &result, DeliveryMode mode)
{
    switch (mode) {
    case DeliveryMode::Download:
        return QStringLiteral("Word-rapporten er klar for lokal lagring.");
    case DeliveryMode::Documents:
        return QStringLiteral("Word-rapporten er lagret i Dokumenter: ") + result.filename;
    case DeliveryMode::Email:
        break;
    }
    if (result.emailSent)
        return QStringLiteral("Word-rapporten er sendt på e-post.");
    const QString error = text::trim(result.emailError);
    if (!error.isEmpty())
        return QStringLiteral("Word-rapporten ble generert, men e-postsendingen feilet: ") + error;
    return QStringLiteral("Word-rapporten ble generert, men e-postsendingen feilet.");
}

} // namespace sitereportexport

namespace {

// The server's name when it gave one; the PDF default of an answer without a name is no Word name.
QString wordFilenameOf(const ReportGenerateResult &result)
{
    return sitereportexport::wordFilename(result.filenameGiven ? result.filename : QString());
}

QString failureText(const std::exception_ptr &error)
{
    return text::withoutExceptionPrefix(errorText(error));
}


} // namespace

// The recipients list starts loading as soon as the dialog is made, and its errors show as this
// dialog's error text.
GenerateSiteReportDialogState::GenerateSiteReportDialogState(QObject *parent)
    : QObject(parent)
    , m_recipients(new ReportRecipientsState(recipients::OwnAddress::Separate, this))
{
    connect(m_recipients, &ReportRecipientsState::errorReported, this, &GenerateSiteReportDialogState::setErrorText);
    m_recipients->start();
}

QVariant GenerateSiteReportDialogState::jobVariant() const
{
    return m_job ? QVariant::fromValue(*m_job) : QVariant();
}

void GenerateSiteReportDialogState::setJob(const QVariant &argument)
{
    if (argument.metaType() == QMetaType::fromType<Job>())
        m_job = argument.value<Job>();
    else
        m_job.reset();
    emit jobChanged();
}

// The callback holds only a QPointer to the page, so a page that has gone makes the save throw
// with the not-saved text and the delivery fails instead of generating. Setting a page replaces
// any callback given through setSaveCallback.
void GenerateSiteReportDialogState::setReportState(SiteReportScreenState *state)
{
    if (m_reportState == state)
        return;
    m_reportState = state;
    QPointer<SiteReportScreenState> page(state);
    m_saveCallback = [page]() -> QCoro::Task<> {
        if (!page)
            throw std::runtime_error(SiteReportScreenState::notSavedToServerText().toStdString());
        co_await page->persistReport(false);
    };
    emit reportStateChanged();
}

// The busy wording shows only while the current mode's own flag is up.
QString GenerateSiteReportDialogState::actionLabel() const
{
    switch (m_mode) {
    case Mode::Download:
        return m_downloading ? QStringLiteral("Lagrer...") : QStringLiteral("Lagre Word lokalt");
    case Mode::Documents:
        return m_savingToDocuments ? QStringLiteral("Lagrer...") : QStringLiteral("Lagre i Dokumenter");
    case Mode::Email:
        break;
    }
    return m_sending ? QStringLiteral("Sender...") : QStringLiteral("Send Word-rapport");
}

void GenerateSiteReportDialogState::setErrorText(const QString &text)
{
    if (m_errorText == text)
        return;
    m_errorText = text;
    emit errorTextChanged();
}

// Ignored while busy, so the mode cannot change under a running delivery, and ignored for values
// outside 0 to 2. busyChanged is emitted because actionLabel notifies through it.
void GenerateSiteReportDialogState::selectDeliveryMode(int mode)
{
    if (busy() || mode < int(Mode::Download) || mode > int(Mode::Email))
        return;
    if (m_mode != Mode(mode)) {
        m_mode = Mode(mode);
        emit deliveryModeChanged();
        emit busyChanged(); // the action label follows the mode
    }
    setErrorText(QString());
}

// The returned tasks are not awaited here; each delivery checks busy() and m_job again itself.
void GenerateSiteReportDialogState::submit()
{
    if (busy() || !m_job)
        return;
    switch (m_mode) {
    case Mode::Download:
        downloadWordReport();
        break;
    case Mode::Documents:
        saveWordReportToDocuments();
        break;
    case Mode::Email:
        generate();
        break;
    }
}

void GenerateSiteReportDialogState::markClosed()
{
    m_closed = true;
}

// Lowers only the flag passed in, which is the running delivery's.
void GenerateSiteReportDialogState::fail(bool &flag, const std::exception_ptr &error)
{
    setErrorText(failureText(error));
    flag = false;
    emit busyChanged();
}

void GenerateSiteReportDialogState::startDelivery(bool &flag)
{
    flag = true;
    setErrorText(QString());
    emit busyChanged();
}

// The text is built before the result is moved out. m_closed makes shown() false, and the busy
// flag stays up.
void GenerateSiteReportDialogState::finish(ReportGenerateResult result)
{
    const QString text = sitereportexport::outcomeText(result, m_mode);
    m_result = std::move(result);
    m_closed = true;
    emit completed(text);
}

QCoro::Task<ReportGenerateResult> GenerateSiteReportDialogState::generateWordReport(QStringList emailTo)
{
    // The server builds the document from its own copy of the report: that copy must be this one.
    // Copies only: nothing of the dialog is touched after the first wait.
    const SaveCallback save = m_saveCallback;
    // Callers check m_job before calling, so it is set here.
    const std::int64_t jobId = m_job->id;
    // Made before the first wait, so that its requests go under the session the action began in.
    const ReportApi api;
    // Without a callback, with no page and none set for tests, the report is generated without
    // saving first.
    if (save)
        co_await save();
    co_return co_await api.generateSiteReportDocx(jobId, std::move(emailTo));
}

QCoro::Task<std::optional<GenerateSiteReportDialogState::WordReport>>
GenerateSiteReportDialogState::fetchWordReport(bool toTheEnd)
{
    QPointer self(this);
    // Made before the first wait, so that its requests go under the session the action began in.
    const ReportApi api;
    WordReport report;
    // An empty recipient list: the server sends no mail for a download or a stored copy.
    report.result = co_await generateWordReport({});
    // Each wait may outlast the dialog. toTheEnd skips these checks, so the documents delivery
    // still gets the bytes.
    if (!toTheEnd && (!self || !shown()))
        co_return std::nullopt;
    report.filename = wordFilenameOf(report.result);
    report.bytes = co_await api.downloadReportDocument(report.result.documentId);
    if (!toTheEnd && (!self || !shown()))
        co_return std::nullopt;
    co_return report;
}

QCoro::Task<> GenerateSiteReportDialogState::downloadWordReport()
{
    if (busy() || !m_job)
        co_return;
    QPointer self(this);
    startDelivery(m_downloading);
    try {
        std::optional<WordReport> report = co_await fetchWordReport(false);
        // No report means the dialog closed during the fetch: return without touching the dialog.
        if (!report || !self || !shown())
            co_return;
        const QString path = co_await PlatformServices::instance().pickSaveFile(
            QStringLiteral("Lagre Word-rapport"), sitereportexport::suggestedSaveName(report->filename),
            {QStringLiteral("Word-dokument (*.docx)")});
        if (!self || !shown())
            co_return;
        // A cancelled picker gives an empty path. It lowers the flag with no error, and the dialog
        // stays open for another try.
        if (path.isEmpty()) {
            m_downloading = false;
            emit busyChanged();
            co_return;
        }
        QCoro::Task<> saving = privatefiles::writeWholeFileOffThread(path, report->bytes);
        co_await std::move(saving);
        if (!self || !shown())
            co_return;
        finish(std::move(report->result));
    } catch (...) {
        if (self && shown())
            fail(m_downloading, std::current_exception());
    }
}

QCoro::Task<> GenerateSiteReportDialogState::saveWordReportToDocuments()
{
    if (busy() || !m_job)
        co_return;
    QPointer self(this);
    const std::int64_t jobId = m_job->id;
    // Generating, fetching and storing the report are one action: it runs to its end also when
    // the dialog has gone meanwhile, and then tells its outcome on the page shown.
    const UserAction action(this);
    // Made before the first wait, so that the upload goes under the session the action began in.
    DocumentsApi documents;
    startDelivery(m_savingToDocuments);
    try {
        std::optional<WordReport> report = co_await fetchWordReport(true);
        // The lambda captures report by reference; this coroutine frame keeps it alive until the
        // upload ends.
        auto writing = action.start([&] {
            return documents.uploadDocument(jobId, report->bytes, sitereportexport::wordContentType(), report->filename);
        });
        co_await std::move(writing);
        // The stored name replaces the server's, so the snack text names the file as stored: a
        // server name "Rapport" is reported as "Rapport.docx".
        report->result.filename = report->filename;
        if (self && shown())
            finish(std::move(report->result));
        else
            action.report(sitereportexport::outcomeText(report->result, Mode::Documents));
    } catch (...) {
        if (self && shown())
            fail(m_savingToDocuments, std::current_exception());
        else
            action.report(failureText(std::current_exception()));
    }
}

QCoro::Task<> GenerateSiteReportDialogState::generate()
{
    if (busy() || !m_job)
        co_return;
    QPointer self(this);
    // Read before any wait, from the recipients as they are when the press happened.
    const QStringList emailTo = m_recipients->allRecipientEmails();
    // The report is sent by e-mail: held until the server has taken it, and its outcome told on
    // the page shown when the dialog has gone meanwhile.
    const UserAction action(this);
    startDelivery(m_sending);
    try {
        // No bytes are fetched here: the server e-mails the document and the result only tells
        // whether the mail went.
        ReportGenerateResult result = co_await generateWordReport(emailTo);
        if (self && shown())
            finish(std::move(result));
        else
            action.report(sitereportexport::outcomeText(result, Mode::Email));
    } catch (...) {
        if (self && shown())
            fail(m_sending, std::current_exception());
        else
            action.report(failureText(std::current_exception()));
    }
}

} // namespace vek
