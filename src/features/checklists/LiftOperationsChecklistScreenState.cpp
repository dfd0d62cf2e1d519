/*
 * Keeps the lift operations page's own state on top of the shared checklist form: sketch strokes,
 * an optional background picture held as a data URL, and a busy flag. readEntry restores both
 * sketch parts from the stored extra fields when an entry loads. completeResult rebuilds
 * extra_fields in a fixed key order when the result is written. Opening the sketch editor and
 * picking a picture run as detached coroutines. Each sets busy while it waits, rechecks the object
 * through a QPointer after every suspension, and hands its result to setSketch, which emits
 * sketchChanged and changed.
 */
#include "LiftOperationsChecklistScreenState.h"

#include "LiftSketchEditorScreenState.h"
#include "Navigator.h"
#include "platform/PlatformServices.h"
#include "platform/ReaderPool.h"

#include <QCoroFuture>
#include <QFile>
#include <QPointer>
#include <QRectF>

namespace vek {

const QStringList &LiftOperationsChecklistScreenState::questions()
{
    static const QStringList texts = {
        QStringLiteral("Løfteutstyr er kontrollert og godkjent"),
        QStringLiteral("Minimumsavstand til strømførende anlegg er ivaretatt"),
        QStringLiteral("Vind og værforhold er vurdert"),
        QStringLiteral("Løftepunkter er vurdert, godkjent og egnet for lasten"),
    };
    return texts;
}

QString LiftOperationsChecklistScreenState::unreadableFileText()
{
    return QStringLiteral("Kunne ikke lese filen.");
}

QString LiftOperationsChecklistScreenState::notAPictureText()
{
    return QStringLiteral("Filen er ikke et bilde som kan brukes.");
}

QUrl LiftOperationsChecklistScreenState::editorPage()
{
    return QUrl(QStringLiteral("qrc:/VekRezed/Features/Checklists/LiftSketchEditorScreen.qml"));
}

bool LiftOperationsChecklistScreenState::hasSketch() const
{
    return sketch::hasSample(m_sketch) || m_sketchImage.has_value();
}

bool LiftOperationsChecklistScreenState::approvalHolds() const
{
    // Each listed text must be non-blank after trimming. lfs and the validity times are not
    // checked, and hasSketch accepts strokes, a picture or both.
    return allTicked() && !trimmedText("lift_description").isEmpty() && !trimmedText("weight").isEmpty()
        && !trimmedText("lifting_points").isEmpty() && !trimmedText("issued_by").isEmpty()
        && !trimmedText("crane_operator").isEmpty() && hasSketch();
}

void LiftOperationsChecklistScreenState::readEntry(const Json &, const Json &extraFields)
{
    // A missing key yields a null Json, which both restore functions turn into no sketch.
    const auto at = [&extraFields](const char *key) {
        const auto it = extraFields.find(key);
        return it == extraFields.end() ? Json() : *it;
    };
    m_sketch = sketch::restoreSketch(at("lift_sketch_data"));
    m_sketchImage = sketch::restoreSketchImage(at("lift_sketch_image_data"));
    // Only sketchChanged fires here: unlike setSketch, loading does not emit changed.
    emit sketchChanged();
}

void LiftOperationsChecklistScreenState::completeResult(Json &result) const
{
    // The page's ten fields, in their stored order; nothing else of the old map is kept.
    const Json written = result["extra_fields"];
    // Copied by value first, because result["extra_fields"] is replaced at the end.
    Json extra = Json::object();
    for (const char *key : {"lift_description", "weight", "lifting_points"})
        extra[key] = written.at(key);
    // encodeSketch always writes its prefix, even for an empty list, while a missing picture is
    // stored as JSON null.
    extra["lift_sketch_data"] = json::toStd(sketch::encodeSketch(m_sketch));
    extra["lift_sketch_image_data"] = m_sketchImage ? Json(json::toStd(*m_sketchImage)) : Json();
    for (const char *key : {"issued_by", "lfs", "crane_operator", "valid_from", "valid_to"})
        extra[key] = written.at(key);
    // notes is cleared to an empty string on every completed result.
    result["notes"] = "";
    result["extra_fields"] = std::move(extra);
}

void LiftOperationsChecklistScreenState::setBusy(bool busy)
{
    // Skipping an unchanged value keeps busyChanged from firing without a change.
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void LiftOperationsChecklistScreenState::setSketch(sketch::SketchList items, std::optional<QString> image)
{
    m_sketch = std::move(items);
    m_sketchImage = std::move(image);
    emit sketchChanged();
    emit changed();
}

void LiftOperationsChecklistScreenState::openSketchEditor()
{
    // The lambda takes a QPointer by value, so the coroutine frame holds a guard rather than a raw
    // this. The returned task is discarded, so the call returns at the first suspension. Any
    // exception is swallowed inside and never reaches the QML caller.
    [](QPointer<LiftOperationsChecklistScreenState> self) -> QCoro::Task<> {
        try {
            if (self)
                co_await self->runOpenSketchEditor();
        } catch (...) {
        }
    }(this);
}

QCoro::Task<> LiftOperationsChecklistScreenState::runOpenSketchEditor()
{
    QPointer self(this);
    Navigator *navigator = Navigator::of(this);
    // Nothing happens while the editor or picker is open, before the form has loaded, or when no
    // Navigator is found for this object.
    if (m_busy || !loaded() || !navigator)
        co_return;
    setBusy(true);
    LiftSketchEditorArgs args;
    args.samples = m_sketch;
    // A locked form opens the editor read-only.
    args.editable = !locked();
    args.picture = m_sketchImage;
    // pushPage resumes only when the editor page is popped. This object may be gone by then, so
    // self is checked before any member is touched.
    const QVariant result = co_await navigator->pushPage(editorPage(), QVariant::fromValue(args));
    if (!self)
        co_return;
    setBusy(false);
    // The back arrow hands nothing back: the sketch stays as it was.
    if (result.canConvert<sketch::SketchList>())
        setSketch(result.value<sketch::SketchList>(), m_sketchImage);
}

void LiftOperationsChecklistScreenState::pickSketchImage()
{
    [](QPointer<LiftOperationsChecklistScreenState> self) -> QCoro::Task<> {
        try {
            if (self)
                co_await self->runPickSketchImage();
        } catch (...) {
        }
    }(this);
}

QCoro::Task<> LiftOperationsChecklistScreenState::runPickSketchImage()
{
    QPointer self(this);
    // Unlike opening the editor, picking a picture also needs an unlocked form.
    if (m_busy || locked() || !loaded())
        co_return;
    setBusy(true);
    const QStringList paths = co_await PlatformServices::instance().pickFiles(
        QStringLiteral("Last inn bilde"),
        {QStringLiteral("Bilder (*.jpg *.jpeg *.png *.webp *.gif *.bmp *.tif *.tiff)")}, false);
    if (!self)
        co_return;
    // busy drops between the picker and the decode and rises again for the decode. An empty path
    // list ends here with nothing changed.
    setBusy(false);
    if (paths.isEmpty())
        co_return;
    // Stored small and uniform (the sketch travels inside the job state): at most 1800 by 1800,
    // JPEG at quality 70; a file that is no picture is refused rather than stored unseen. A big
    // photo takes a while to decode: on a reader thread, not the window's.
    setBusy(true);
    // The outer none means the file could not be opened, and the inner none means preparePicture
    // could not decode or encode it. Only the first picked path is used.
    const std::optional<std::optional<QByteArray>> prepared =
        co_await runOnReaderPool([path = paths.first()]() -> std::optional<std::optional<QByteArray>> {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                return std::nullopt;
            return sketch::preparePicture(&file);
        });
    if (!self)
        co_return;
    setBusy(false);
    if (!prepared) {
        emit message(unreadableFileText());
        co_return;
    }
    const std::optional<QByteArray> &jpeg = *prepared;
    if (!jpeg) {
        emit message(notAPictureText());
        co_return;
    }
    // The new JPEG replaces any earlier picture, and the strokes are kept as they are.
    setSketch(m_sketch, sketch::dataUrlOf(QStringLiteral("image/jpeg"), *jpeg));
}

void LiftOperationsChecklistScreenState::clearSketch()
{
    // Ignored without a message while the form is locked or another action is running.
    if (locked() || m_busy)
        return;
    setSketch({}, std::nullopt);
}

QVariantList LiftOperationsChecklistScreenState::sketchButtonRects(qreal width, qreal loadWidth, qreal clearWidth,
                                                                    qreal height) const
{
    QVariantList out;
    // Each QRectF is wrapped in a QVariant so QML can read the list.
    for (const QRectF &rect : sketch::sketchButtonLayout(width, loadWidth, clearWidth, height))
        out.append(rect);
    return out;
}

} // namespace vek
