/*
 * Backs the QML simple view of a Word, Excel or CSV document, holding the document, its bytes and
 * its open action; the card's labels and texts are worked out from these on every read. Once the
 * page is built, the preview is read a single time on a reader-pool worker. showPreview then makes
 * one content model (document blocks, rows or workbook) and signals previewChanged. A shared stop
 * flag, raised in the destructor, ends a read whose page has gone, and QPointer checks drop
 * results that arrive after the object is destroyed. Failures of the open-in-app action and of
 * tapped links are shown as snack bars.
 */
#include "OfficePreviewScreenState.h"

#include "DocumentPreview.h"
#include "DocumentRules.h"
#include "Navigator.h"
#include "OfficePreviewRules.h"

#include "office/OfficeCancel.h"
#include "office/OfficeLimits.h"
#include "platform/ReaderPool.h"
#include "services/net/ApiException.h"

#include <QCoroFuture>
#include <QDeadlineTimer>

#include <exception>
#include <memory>

namespace vek {

using namespace documents;

OfficePreviewScreenState::OfficePreviewScreenState(QObject *parent) : QObject(parent) {}

OfficePreviewScreenState::~OfficePreviewScreenState()
{
    // The worker lambda holds its own copy of this shared flag, so raising it here still reaches a
    // read that outlives this object.
    m_stop->store(true);
}

void OfficePreviewScreenState::setArgument(const QVariant &argument)
{
    m_argument = argument;
    // An argument of another type leaves empty args, so the labels are empty; loadPreview checks
    // the raw argument for the same case.
    m_args = argument.canConvert<OfficePreviewArgs>() ? argument.value<OfficePreviewArgs>() : OfficePreviewArgs{};
    emit argumentChanged();
}

QString OfficePreviewScreenState::typeLabel() const
{
    return officeKindOf(m_args.document.normalizedExtension()).typeLabel;
}

QString OfficePreviewScreenState::appLabel() const
{
    return officeKindOf(m_args.document.normalizedExtension()).appLabel;
}

QString OfficePreviewScreenState::cardIcon() const
{
    return officeKindOf(m_args.document.normalizedExtension()).icon;
}

QColor OfficePreviewScreenState::accent() const
{
    return officeKindOf(m_args.document.normalizedExtension()).accent;
}

QString OfficePreviewScreenState::dateText() const
{
    return officeDateText(m_args.document.createdAt);
}

QString OfficePreviewScreenState::sizeText() const
{
    return formatSize(m_args.document.sizeBytes);
}

void OfficePreviewScreenState::setInfoHidden(bool hidden)
{
    // Skips the signal on an unchanged value, so bindings are not re-run.
    if (hidden == m_infoHidden)
        return;
    m_infoHidden = hidden;
    emit infoHiddenChanged();
}

// ---- the preview ------------------------------------------------------------------------------

void OfficePreviewScreenState::componentComplete()
{
    // Keeps the reader to one run per object, even if this is called again.
    if (m_loadStarted)
        return;
    m_loadStarted = true;
    // The task is not awaited: the coroutine goes on by itself and reports through previewChanged.
    loadPreview();
}

QCoro::Task<> OfficePreviewScreenState::loadPreview()
{
    // Taken before the first co_await so that a page destroyed while the worker reads is noticed
    // and not touched afterwards.
    QPointer self(this);
    if (!m_argument.canConvert<OfficePreviewArgs>()) {
        showPreview(office::OfficePreviewData::unavailable(QStringLiteral("Kunne ikke laste enkel visning for dokumentet.")));
        co_return;
    }
    // A big workbook takes a while to read: read it on a worker so that the page stays responsive
    // and shows its loading card meanwhile. The worker gets its own (shared, read-only) copies;
    // closing the page stops it (between parts and chunks), and so does running out of time.
    // The Word pictures are decoded there too, each once.
    struct Loaded
    {
        office::OfficePreviewData data;
        QList<QImage> pictures;
    };
    QFuture<Loaded> future = runOnReaderPool(
        [stop = m_stop, extension = m_args.document.normalizedExtension(), bytes = m_args.bytes] {
            const office::ReadGuard guard(stop, QDeadlineTimer(std::chrono::seconds(office::kMaxReadSeconds)));
            Loaded loaded{loadOfficePreview(extension, bytes), {}};
            // A stopped read skips the decoding and returns its data with no pictures.
            if (!stop->load())
                loaded.pictures = decodeBlockPictures(loaded.data.blocks);
            return loaded;
        });
    Loaded loaded = co_await future;
    // The page may have closed during the await; its result is then thrown away.
    if (!self)
        co_return;
    showPreview(std::move(loaded.data), loaded.pictures);
}

void OfficePreviewScreenState::showPreview(office::OfficePreviewData data, const QList<QImage> &pictures)
{
    m_preview = std::move(data);
    // At most one model is made: blocks come before rows, and rows before a workbook. A preview
    // with none of them, such as an unavailable one, leaves all three null and contentKind "".
    if (!m_preview->blocks.isEmpty()) {
        m_blocks = new OfficeBlocksModel(m_preview->blocks, pictures, this);
    } else if (!m_preview->rows.isEmpty()) {
        m_rows = new OfficeTableModel(this);
        m_rows->setRows(m_preview->rows, m_preview->rowLabels);
    } else if (m_preview->workbook) {
        m_workbook = new ExcelWorkbookPreviewCardState(*m_preview->workbook, this);
    }
    emit previewChanged();
}

QString OfficePreviewScreenState::contentKind() const
{
    if (m_blocks)
        return QStringLiteral("document");
    if (m_rows)
        return QStringLiteral("rows");
    if (m_workbook)
        return QStringLiteral("workbook");
    return {};
}

QStringList OfficePreviewScreenState::rowChips() const
{
    if (!m_preview || m_preview->rows.isEmpty())
        return {};
    QStringList chips;
    // Chips come in this order: sheet name, total rows, total columns, then the shown part.
    if (m_preview->sheetName && !m_preview->sheetName->isEmpty())
        chips << *m_preview->sheetName;
    if (m_preview->totalRows > 0)
        chips << QString::number(m_preview->totalRows) + QStringLiteral(" rader");
    if (m_preview->totalColumns > 0)
        chips << QString::number(m_preview->totalColumns) + QStringLiteral(" kolonner");
    if (m_preview->rowsTruncated || m_preview->columnsTruncated) {
        // Uses the widest row because rows may differ in length; e.g. 200 rows whose longest has
        // 12 cells give "Viser 200 rader og 12 kolonner".
        qsizetype columns = 0;
        for (const QStringList &row : m_preview->rows)
            columns = std::max(columns, row.size());
        chips << QStringLiteral("Viser %1 rader og %2 kolonner").arg(m_preview->rows.size()).arg(columns);
    }
    return chips;
}

QString OfficePreviewScreenState::rowsNote() const
{
    // Before the preview loads, m_preview is empty and the sideways-scroll hint is returned.
    if (m_preview && (m_preview->rowsTruncated || m_preview->columnsTruncated))
        return QStringLiteral("Stor fil: forhåndsvisningen viser et utsnitt av arket. Åpne i Excel for hele dokumentet.");
    return QStringLiteral("Scroll sideveis for å se flere kolonner.");
}

double OfficePreviewScreenState::documentPageWidth(double availableWidth) const
{
    // Without a document model, the width comes from the available width alone.
    return documentPreviewWidth(availableWidth, m_blocks ? m_blocks->blocks() : QList<office::OfficePreviewBlock>());
}

// ---- actions ----------------------------------------------------------------------------------

void OfficePreviewScreenState::openExternally()
{
    // m_opening stays true until the running action ends, so taps made meanwhile are ignored.
    if (m_opening)
        return;
    runOpenExternally();
}

QCoro::Task<> OfficePreviewScreenState::runOpenExternally()
{
    QPointer self(this);
    m_opening = true;
    emit openingChanged();
    const auto action = m_args.openExternally;
    QString failure;
    try {
        // A missing action goes through the same catch as a failed one, so both end in the snack
        // bar.
        if (!action)
            throw std::runtime_error("Kunne ikke åpne dokumentet.");
        co_await action();
    } catch (const std::exception &error) {
        // The program's own sentence; never a decoding or library text.
        failure = errorText(error);
    } catch (...) {
        failure = QStringLiteral("Kunne ikke åpne dokumentet.");
    }
    // If the page closed during the action, it shows no snack and makes no state change.
    if (!self)
        co_return;
    // failure stays null on success; otherwise its first "Exception: " is removed before it is
    // shown.
    if (!failure.isNull())
        showSnack(withoutFirstExceptionPrefix(failure));
    m_opening = false;
    emit openingChanged();
}

void OfficePreviewScreenState::openLink(const QString &text)
{
    const QString message = launchDocumentLink(text);
    // An empty message means there is nothing to report.
    if (!message.isEmpty())
        showSnack(message);
}

QVariantList OfficePreviewScreenState::paragraphRuns(const QString &text) const
{
    QVariantList runs;
    for (const TextRun &run : splitDocumentLinks(text))
        runs.append(QVariantMap{{QStringLiteral("text"), run.text}, {QStringLiteral("link"), run.isLink}});
    return runs;
}

QString OfficePreviewScreenState::zoomText(double zoom) const
{
    return zoomPercentText(zoom);
}

void OfficePreviewScreenState::showSnack(const QString &text)
{
    // With no navigator found for this object the message is dropped; it shows for 4000 ms.
    if (Navigator *navigator = Navigator::of(this))
        navigator->showSnackBar(text, 4000);
}

} // namespace vek
