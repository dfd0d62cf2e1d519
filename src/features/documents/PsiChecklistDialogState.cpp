/*
 * Holds the PSI dialog's editable state (checked statements, signer name, drawn points) and the
 * stored signatures, and turns each edit into change signals for QML. start() hands over the two
 * server actions; until it has, runSubmit and runGeneratePdf return at once. Every edit that can
 * move the sign button goes through refreshCanSign, which compares with m_lastCanSign so
 * canSignChanged fires only on a real flip. Both coroutines copy the action and their inputs and
 * hold a QPointer before awaiting, so they notice if the dialog goes away mid-request, and every
 * outcome ends in showSnack.
 */
#include "PsiChecklistDialogState.h"

#include "Navigator.h"
#include "PsiBoardRules.h"

#include "services/net/ApiException.h"
#include "text/Text.h"

#include <QPointer>

namespace vek {

PsiChecklistDialogState::PsiChecklistDialogState(QObject *parent) : QObject(parent)
{
}

void PsiChecklistDialogState::start(const QString &initialSignerName, const QString &jobTitle,
                                    const QList<PsiSignature> &signatures, SubmitAction submitAction,
                                    PdfAction pdfAction)
{
    m_jobTitle = jobTitle;
    m_signerName = initialSignerName;
    m_signatures = signatures;
    m_submitAction = std::move(submitAction);
    m_pdfAction = std::move(pdfAction);
    emit started();
    emit signerNameChanged();
    emit signaturesChanged();
    emit canGeneratePdfChanged();
    // start() does not clear checks or drawn points, so canSign is recomputed from the new name
    // and whatever is already there; m_lastCanSign starts false, so a first refresh only emits if
    // signing is already possible.
    refreshCanSign();
}

void PsiChecklistDialogState::setSignerName(const QString &name)
{
    if (m_signerName == name)
        return;
    m_signerName = name;
    emit signerNameChanged();
    refreshCanSign();
}

QStringList PsiChecklistDialogState::statements() const
{
    return psi::checklistItems();
}

bool PsiChecklistDialogState::allChecked() const
{
    // Counting works because setChecked only inserts positions 0 to 6, so a size of 7 means each
    // statement is in the set.
    return m_checked.size() == psi::kStatementCount;
}

bool PsiChecklistDialogState::hasSignature() const
{
    return psi::hasSignature(m_points);
}

bool PsiChecklistDialogState::canSign() const
{
    return psi::canSign(m_saving, m_signerName, int(m_checked.size()), m_points);
}

QVariantList PsiChecklistDialogState::signatures() const
{
    QVariantList list;
    list.reserve(m_signatures.size());
    for (const PsiSignature &signature : m_signatures) {
        list.append(QVariantMap{
            {QStringLiteral("name"), signature.signerName},
            {QStringLiteral("signedAt"), psi::formatSignedAt(signature.signedAt)},
            {QStringLiteral("points"), QVariant::fromValue(signature.signaturePoints())},
            {QStringLiteral("hasPreview"), psi::pointCount(signature.signaturePoints()) >= 2},
        });
    }
    return list;
}

void PsiChecklistDialogState::setChecked(int position, bool checked)
{
    // Out-of-range positions and calls that change nothing are ignored, e.g. setChecked(7, true)
    // or a second setChecked(2, true), so checksChanged fires only on a real change.
    if (position < 0 || position >= psi::kStatementCount || m_checked.contains(position) == checked)
        return;
    if (checked)
        m_checked.insert(position);
    else
        m_checked.remove(position);
    emit checksChanged();
    refreshCanSign();
}

void PsiChecklistDialogState::setAllChecked(bool checked)
{
    // Clearing and then refilling leaves exactly positions 0 to 6 or none; unlike setChecked this
    // emits even when the set was already in that state.
    m_checked.clear();
    if (checked) {
        for (int i = 0; i < psi::kStatementCount; ++i)
            m_checked.insert(i);
    }
    emit checksChanged();
    refreshCanSign();
}

void PsiChecklistDialogState::addSignaturePoint(qreal x, qreal y)
{
    m_points.append(QPointF(x, y));
    emit signatureChanged();
    refreshCanSign();
}

void PsiChecklistDialogState::endSignatureStroke()
{
    // endStroke adds nothing to an empty list or one that already ends in a lift, so the size
    // tells whether to emit; pen lifts do not count as points, so canSign cannot change here.
    const qsizetype before = m_points.size();
    psi::endStroke(m_points);
    if (m_points.size() != before)
        emit signatureChanged();
}

void PsiChecklistDialogState::clearSignature()
{
    if (m_points.isEmpty())
        return;
    m_points.clear();
    emit signatureChanged();
    refreshCanSign();
}

void PsiChecklistDialogState::submit()
{
    runSubmit();
}

void PsiChecklistDialogState::generatePdf()
{
    runGeneratePdf();
}

QCoro::Task<> PsiChecklistDialogState::runSubmit()
{
    // Does nothing while saving, with an incomplete form, or before start() has set an action.
    if (!canSign() || !m_submitAction)
        co_return;
    setSaving(true);
    // The action, trimmed name and points are copied before the await so edits made while the
    // request runs do not change what is sent.
    QPointer self(this);
    const SubmitAction action = m_submitAction;
    const QString name = text::trim(m_signerName);
    const QList<SignaturePoint> points = m_points;
    QString failure;
    try {
        const PsiSignature stored = co_await action(name, psi::checklistItems(), points);
        if (!self)
            co_return;
        // Prepending keeps the list latest first, matching the order the signatures property
        // shows.
        m_signatures.prepend(stored);
        m_points.clear();
        // Saving is cleared by hand rather than through setSaving so the single refreshCanSign
        // below sees the cleared drawing as well.
        m_saving = false;
        emit signaturesChanged();
        emit canGeneratePdfChanged();
        emit signatureChanged();
        emit savingChanged();
        refreshCanSign();
        showSnack(QStringLiteral("PSI signert av ") + stored.signerName + QLatin1Char('.'));
        co_return;
    } catch (const ApiException &error) {
        failure = error.message();
    } catch (...) {
        failure = QStringLiteral("Kunne ikke lagre PSI-signatur.");
    }
    // On failure the name, checks and drawing are kept so the signer can try again;
    // setSaving(false) also refreshes canSign.
    if (!self)
        co_return;
    setSaving(false);
    showSnack(failure);
}

QCoro::Task<> PsiChecklistDialogState::runGeneratePdf()
{
    // The m_generating guard keeps one PDF request at a time; canGeneratePdf exposes the same
    // condition to QML.
    if (m_generating || m_signatures.isEmpty() || !m_pdfAction)
        co_return;
    setGenerating(true);
    QPointer self(this);
    const PdfAction action = m_pdfAction;
    QString message;
    try {
        const std::optional<JobDocumentFile> document = co_await action();
        // Uses the stored file's name when the server returned one, otherwise a generic line.
        message = document ? document->filename + QStringLiteral(" er lagt i VEK Plandokumenter.")
                           : QStringLiteral("PSI-PDF-en er lagt i VEK Plandokumenter.");
    } catch (const ApiException &error) {
        message = error.message();
    } catch (...) {
        message = QStringLiteral("Kunne ikke generere PSI-PDF.");
    }
    if (!self)
        co_return;
    setGenerating(false);
    showSnack(message);
}

void PsiChecklistDialogState::showSnack(const QString &text)
{
    emit snackShown(text);
    // snackShown is emitted even when no Navigator is found for this object; the snack bar shows
    // for 4000 ms.
    if (Navigator *navigator = Navigator::of(this))
        navigator->showSnackBar(text, 4000);
}

void PsiChecklistDialogState::setSaving(bool value)
{
    if (m_saving == value)
        return;
    m_saving = value;
    emit savingChanged();
    refreshCanSign();
}

void PsiChecklistDialogState::setGenerating(bool value)
{
    if (m_generating == value)
        return;
    m_generating = value;
    emit generatingChanged();
    // canGeneratePdf depends on m_generating, so it is re-announced with it.
    emit canGeneratePdfChanged();
}

void PsiChecklistDialogState::refreshCanSign()
{
    const bool now = canSign();
    if (now == m_lastCanSign)
        return;
    m_lastCanSign = now;
    emit canSignChanged();
}

} // namespace vek
