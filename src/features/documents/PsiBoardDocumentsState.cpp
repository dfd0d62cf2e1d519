// The documents page's side of the PSI board: the bar's latest signer, opening the board's dialog
// and the two actions that dialog sends through the page.

#include "DocumentsScreenState.h"

#include "PsiBoardRules.h"
#include "PsiChecklistDialogState.h"

#include "services/net/ApiException.h"
#include "services/auth/AuthSession.h"
#include "services/documents/DocumentsApi.h"
#include "text/Text.h"
#include "services/saves/PendingSaves.h"

#include <QPointer>

namespace vek {

QString DocumentsScreenState::psiStatusLine() const
{
    return psi::barStatusLine(m_latestPsiSignerName, m_latestPsiSignedAt);
}

void DocumentsScreenState::setPsiSignatures(QList<PsiSignature> list)
{
    // The latest signer is the first of the server's list; an empty list keeps the bar as it was.
    if (!list.isEmpty()) {
        m_latestPsiSignerName = list.first().signerName;
        m_latestPsiSignedAt = list.first().signedAt;
    }
    m_psiSignatures = std::move(list);
    emit psiChanged();
}

QCoro::Task<QList<PsiSignature>> DocumentsScreenState::loadPsiSignatures()
{
    if (!m_job)
        co_return QList<PsiSignature>(m_psiSignatures);
    QPointer self(this);
    const std::shared_ptr<DocumentsApi> api = m_documentsApi;
    const std::int64_t jobId = m_job->id;
    QList<PsiSignature> list;
    try {
        list = co_await api->fetchPsiSignatures(jobId);
    } catch (...) {
        // No message: the board opens with the list it had.
        if (!self)
            co_return QList<PsiSignature>();
        co_return QList<PsiSignature>(m_psiSignatures);
    }
    if (self)
        setPsiSignatures(list);
    co_return list;
}

void DocumentsScreenState::openPsiChecklist()
{
    runOpenPsiChecklist();
}

QCoro::Task<> DocumentsScreenState::runOpenPsiChecklist()
{
    // One board at a time: a second tap while the list loads opens nothing more.
    if (!m_job || m_openingPsi)
        co_return;
    m_openingPsi = true;
    QPointer self(this);
    co_await loadPsiSignatures();
    if (!self)
        co_return;
    m_openingPsi = false;
    emit psiDialogRequested();
}

void DocumentsScreenState::startPsiDialog(PsiChecklistDialogState *dialog)
{
    if (!dialog)
        return;
    const auto &user = AuthSession::currentUser();
    QPointer self(this);
    dialog->start(
        user ? text::trim(user->fullName) : QString(), m_job ? m_job->title : QString(), m_psiSignatures,
        [self](QString signerName, QStringList items, QList<SignaturePoint> points) -> QCoro::Task<PsiSignature> {
            if (!self)
                throw std::runtime_error("documents page closed");
            return self->submitPsiSignature(std::move(signerName), std::move(items), std::move(points));
        },
        [self]() -> QCoro::Task<std::optional<JobDocumentFile>> {
            if (!self)
                throw std::runtime_error("documents page closed");
            return self->generatePsiPdf();
        });
}

void DocumentsScreenState::psiDialogClosed()
{
    loadPsiSignatures();
}

QCoro::Task<PsiSignature> DocumentsScreenState::submitPsiSignature(QString signerName, QStringList checklistItems,
                                                                   QList<SignaturePoint> signaturePoints)
{
    if (!m_job)
        throw ApiException(QStringLiteral("Ingen oppdrag valgt."));
    QPointer self(this);
    const std::shared_ptr<DocumentsApi> api = m_documentsApi;
    const PendingSaves::Hold action = PendingSaves::action();
    auto writing = action.start([&] {
        return api->createPsiSignature(m_job->id, std::move(signerName),
                                       std::move(checklistItems), std::move(signaturePoints));
    });
    const PsiSignature stored = co_await std::move(writing);
    if (self) {
        QList<PsiSignature> list = m_psiSignatures;
        list.prepend(stored);
        setPsiSignatures(std::move(list));
    }
    co_return PsiSignature(stored);
}

QCoro::Task<std::optional<JobDocumentFile>> DocumentsScreenState::generatePsiPdf()
{
    if (!m_job)
        throw ApiException(QStringLiteral("Ingen oppdrag valgt."));
    QPointer self(this);
    const std::shared_ptr<DocumentsApi> api = m_documentsApi;
    const PendingSaves::Hold action = PendingSaves::action();
    auto writing = action.start([&] { return api->generatePsiPdf(m_job->id); });
    const std::optional<JobDocumentFile> document = co_await std::move(writing);
    // The listing shows the new file; the PDF itself is not opened.
    if (self)
        co_await self->loadDocuments(self->currentFolderId());
    co_return std::optional<JobDocumentFile>(document);
}

} // namespace vek
