/*
 * Backs one card of the course certificate list. It holds the certificate the list gives it,
 * fetches its file once for a thumbnail, and runs open, download, share, rename and delete as
 * detached coroutines. Open, download and share each have a busy flag, and rename and delete share
 * one; a flag makes a second request a no-op while its action runs. Each action downloads the file
 * again instead of reusing the thumbnail's bytes. The coroutines check a QPointer to the card
 * after their awaits, and results reach the user as Navigator snack bars and the snackBarShown
 * signal.
 */
#include "CourseListCardState.h"

#include "CoursesScreenState.h"
#include "DocumentPreview.h"
#include "Navigator.h"

#include "platform/Handover.h"
#include "platform/PlatformServices.h"
#include "platform/PrivateFiles.h"
#include "services/net/ApiException.h"
#include "services/admin/CoursesApi.h"
#include "services/net/DetachedTask.h"
#include "text/Text.h"
#include "services/saves/PendingSaves.h"

#include <QUrl>

#include <stdexcept>

namespace vek {

namespace {

const QUrl kPdfViewer(QStringLiteral("qrc:/VekRezed/Features/Tools/CoursePdfViewerScreen.qml"));
const QUrl kImageViewer(QStringLiteral("qrc:/VekRezed/Features/Tools/CourseImageViewerScreen.qml"));

// What the viewers are opened with: the certificate's name, its file name and the file.
QVariant viewerArgument(const UserCourse &course, const QByteArray &bytes)
{
    // Hands the viewer page the bytes just downloaded together with the certificate's name and
    // file name.
    return QVariantMap{
        {QStringLiteral("title"), course.courseName},
        {QStringLiteral("fileName"), course.filename},
        {QStringLiteral("document"), QVariant::fromValue(DocumentPreviewArgs{course.filename, bytes})},
    };
}

} // namespace

CourseListCardState::CourseListCardState(QObject *parent)
    : QObject(parent),
      m_api(std::make_shared<CoursesApi>())
{
}

CourseListCardState::~CourseListCardState() = default;

void CourseListCardState::setCourse(const QVariant &course)
{
    // Values of any other type are ignored.
    if (!course.canConvert<UserCourse>())
        return;
    if (m_courseRead) {
        const UserCourse update = course.value<UserCourse>();
        // After the first reading, only an update with the same id and a changed name, file name,
        // content type or creation time is taken; an update with a different id is ignored.
        if (update.id != m_course.id
            || (update.courseName == m_course.courseName && update.filename == m_course.filename
                && update.contentType == m_course.contentType && update.createdAt == m_course.createdAt))
            return;
        // The file's kind and thumbnail stay those of the first reading: the file itself is the
        // same certificate's.
        m_course = update;
        emit courseChanged();
        return;
    }
    m_courseRead = true;
    m_course = course.value<UserCourse>();
    // The file kind is worked out only here, from the file name and content type.
    m_kind = courses::fileKindOf(m_course.filename, m_course.contentType);
    emit courseChanged();
    // The thumbnail's file is fetched once; every action fetches it again.
    if (m_kind.preview)
        detached(loadPreview());
}

void CourseListCardState::setPage(CoursesScreenState *page)
{
    if (m_page == page)
        return;
    m_page = page;
    emit pageChanged();
}

QString CourseListCardState::refusedText()
{
    return QStringLiteral("Denne filtypen åpnes ikke her. Last ned kursbeviset for å bruke det.");
}

QString CourseListCardState::uploadedText() const
{
    return courses::formatCourseDate(m_course.createdAt);
}

QVariant CourseListCardState::previewDocument() const
{
    // Stays null until a fetch has succeeded; a failed fetch leaves it null once loading is
    // cleared.
    if (!m_previewLoaded)
        return QVariant();
    return QVariant::fromValue(DocumentPreviewArgs{m_course.filename, m_previewBytes});
}

QCoro::Task<> CourseListCardState::loadPreview()
{
    QPointer self(this);
    m_previewLoading = true;
    emit previewChanged();
    // Copied into the coroutine, so the API object stays alive for the request even if the card is
    // destroyed meanwhile.
    const std::shared_ptr<CoursesApi> api = m_api;
    QByteArray bytes;
    bool ok = true;
    try {
        bytes = co_await api->downloadCourseFile(m_course.id);
    } catch (...) {
        ok = false;
    }
    // The card may have been destroyed during the download; its members must not be touched then.
    if (!self)
        co_return;
    m_previewLoading = false;
    m_previewLoaded = ok;
    m_previewBytes = bytes;
    emit previewChanged();
}

// Takes a pointer to one of the busy flags, so every action sets its flag and emits busyChanged in
// the same way.
void CourseListCardState::setBusy(bool CourseListCardState::*flag, bool value)
{
    this->*flag = value;
    emit busyChanged();
}

void CourseListCardState::openCourseFile()
{
    // While an open is running, a further call does nothing.
    if (!m_opening)
        detached(runOpen());
}

QCoro::Task<> CourseListCardState::runOpen()
{
    QPointer self(this);
    setBusy(&CourseListCardState::m_opening, true);
    const std::shared_ptr<CoursesApi> api = m_api;
    // Copied, so a setCourse update that arrives during the download does not change what is
    // opened.
    const UserCourse course = m_course;
    bool refused = false;
    try {
        const QByteArray bytes = co_await api->downloadCourseFile(course.id);
        if (!self)
            co_return;
        if (m_kind.preview) {
            // The flag stays set while the view is open.
            if (Navigator *navigator = Navigator::of(this))
                co_await navigator->pushPage(m_kind.pdf ? kPdfViewer : kImageViewer, viewerArgument(course, bytes));
        } else {
            // Kinds we do not show go to the system's program for them, as a working copy, but
            // only document and picture types whose name and content type agree; the path is
            // handed over as it is, to no command interpreter.
            const std::optional<QString> extension =
                handover::handoverExtension(QString(), course.filename, course.contentType);
            // A kind not accepted for handover gets its own message instead of the generic
            // failure.
            if (!extension) {
                refused = true;
            } else if (!PlatformServices::instance().openFile(
                           courses::writeWorkingCopy(course.id, course.filename, bytes, *extension))) {
                // Thrown so that a failed open ends in the generic failure message below.
                throw std::runtime_error("open failed");
            }
        }
    } catch (...) {
        // Catches failures of the download, the page push and the open; no message is shown if the
        // card is gone.
        if (self)
            showSnackBar(QStringLiteral("Kunne ikke åpne kursfilen akkurat nå."));
    }
    if (self && refused)
        showSnackBar(refusedText());
    // The flag is reset only on a card that still exists.
    if (self)
        setBusy(&CourseListCardState::m_opening, false);
}

void CourseListCardState::download()
{
    if (!m_downloading)
        detached(runDownload());
}

QCoro::Task<> CourseListCardState::runDownload()
{
    QPointer self(this);
    setBusy(&CourseListCardState::m_downloading, true);
    const std::shared_ptr<CoursesApi> api = m_api;
    const UserCourse course = m_course;
    QString failure;
    try {
        const QByteArray bytes = co_await api->downloadCourseFile(course.id);
        if (!self)
            co_return;
        // Straight to the file the user chose, off the window's thread.
        const QString target = co_await PlatformServices::instance().pickSaveFile(
            QStringLiteral("Lagre kursbevis"), courses::safeFileName(course.filename), {});
        if (!self)
            co_return;
        // An empty path from the picker means the save was cancelled. It is thrown so its text
        // goes through errorText like other failures, with the generic message used when errorText
        // yields nothing.
        if (target.isEmpty())
            throw std::runtime_error("Nedlasting ble avbrutt.");
        QCoro::Task<> saving = privatefiles::writeWholeFileOffThread(target, bytes);
        // The write is awaited, so the success message appears only after the file is written.
        co_await std::move(saving);
    } catch (const std::exception &error) {
        failure = errorText(error);
        if (failure.isEmpty())
            failure = QStringLiteral("Kunne ikke laste ned kursfilen akkurat nå.");
    } catch (...) {
        failure = QStringLiteral("Kunne ikke laste ned kursfilen akkurat nå.");
    }
    // When the card is gone, both the message and the flag reset are skipped.
    if (!self)
        co_return;
    showSnackBar(failure.isEmpty() ? QStringLiteral("Kursbevis lastet ned.") : failure);
    setBusy(&CourseListCardState::m_downloading, false);
}

void CourseListCardState::share(const QRectF &card, const QSizeF &screen)
{
    if (!m_sharing)
        detached(runShare(card, screen));
}

// card and screen are taken by value because the coroutine outlives the caller's references after
// its first suspension.
QCoro::Task<> CourseListCardState::runShare(QRectF card, QSizeF screen)
{
    QPointer self(this);
    setBusy(&CourseListCardState::m_sharing, true);
    const std::shared_ptr<CoursesApi> api = m_api;
    const UserCourse course = m_course;
    bool ok = false;
    try {
        const QByteArray bytes = co_await api->downloadCourseFile(course.id);
        if (!self)
            co_return;
        ShareRequest request;
        request.filePath = courses::writeWorkingCopy(course.id, course.filename, bytes);
        request.text = course.courseName;
        request.subject = course.courseName;
        request.mimeType = text::trim(course.contentType);
        // The share sheet gets an origin only when shareOrigin yields one for this card and
        // screen.
        if (const auto origin = courses::shareOrigin(card, screen))
            request.origin = origin->toAlignedRect();
        // Sharing needs a text to go with the file.
        ok = !request.text.isEmpty() && PlatformServices::instance().shareFile(request);
    } catch (...) {
        ok = false;
    }
    if (!self)
        co_return;
    if (!ok)
        showSnackBar(QStringLiteral("Kunne ikke dele kursfilen akkurat nå."));
    setBusy(&CourseListCardState::m_sharing, false);
}

void CourseListCardState::rename(const QString &newName)
{
    // Rename and delete share m_editing, so neither starts while either is running.
    if (m_editing)
        return;
    const QString name = text::trim(newName);
    if (name.isEmpty()) {
        showSnackBar(QStringLiteral("Kursnavn kan ikke være tomt."));
        return;
    }
    // An unchanged name sends no request and shows no message.
    if (name == m_course.courseName)
        return;
    detached(runChange(true, name));
}

void CourseListCardState::remove()
{
    if (!m_editing)
        detached(runChange(false, QString()));
}

QCoro::Task<> CourseListCardState::runChange(bool isRename, QString newName)
{
    QPointer self(this);
    // The page's reload replaces its cards, this one included: the outcome is told by the card,
    // else by the page, else on whatever page is shown then.
    const QPointer<CoursesScreenState> page = m_page;
    const QPointer<Navigator> navigator = Navigator::of(this);
    // The lambda holds only guarded pointers, so it can still be called after the reload has
    // destroyed this card.
    const auto tell = [self, page, navigator](const QString &text) {
        if (self)
            self->showSnackBar(text);
        else if (page)
            page->showSnackBar(text);
        else if (navigator)
            navigator->showSnackBar(text, kSnackBarMs);
    };
    setBusy(&CourseListCardState::m_editing, true);
    const std::shared_ptr<CoursesApi> api = m_api;
    const std::int64_t id = m_course.id;
    // The lambdas below capture this coroutine's locals by reference; these locals stay valid
    // while the writes are awaited.
    const PendingSaves::Hold action = PendingSaves::action();
    try {
        if (isRename) {
            auto writing = action.start([&] { return api->renameCurrentUserCourse(id, newName); });
            co_await std::move(writing);
        } else {
            auto writing = action.start([&] { return api->deleteCurrentUserCourse(id); });
            co_await std::move(writing);
        }
    } catch (...) {
        const QString failure = isRename ? QStringLiteral("Kunne ikke endre kursnavn akkurat nå.")
                                         : QStringLiteral("Kunne ikke slette kursbevis akkurat nå.");
        tell(failure);
        // After a failure no reload is requested.
        if (self)
            self->setBusy(&CourseListCardState::m_editing, false);
        co_return;
    }
    tell(isRename ? QStringLiteral("Kursnavn oppdatert.") : QStringLiteral("Kursbevis slettet."));
    // The change is stored whatever the reload meets: a failed list read is the page's own
    // failure card, not a failure of this change.
    if (page) {
        try {
            // The busy flag stays set until the reload ends; a reload error is swallowed.
            co_await page->refreshTask();
        } catch (...) {
        }
    }
    if (self)
        self->setBusy(&CourseListCardState::m_editing, false);
}

void CourseListCardState::showSnackBar(const QString &text)
{
    // Without a Navigator no snack bar appears, but snackBarShown is still emitted.
    if (Navigator *navigator = Navigator::of(this))
        navigator->showSnackBar(text, kSnackBarMs);
    emit snackBarShown(text);
}

} // namespace vek
