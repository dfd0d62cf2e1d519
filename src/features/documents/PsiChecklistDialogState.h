#pragma once

#include "models/JobDocuments.h"

#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace vek {

// The PSI board's dialog: the seven statements to check, the signer's name, the drawn signature,
// the list of people who have signed and the PDF the server makes of them. The page that opens it
// hands over what it starts with and the two actions that reach the server (start()); closing
// the dialog drops this state with what was entered and not signed.
class PsiChecklistDialogState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString jobTitle READ jobTitle NOTIFY started)
    Q_PROPERTY(QString signerName READ signerName WRITE setSignerName NOTIFY signerNameChanged)
    Q_PROPERTY(QStringList statements READ statements CONSTANT)
    // Changes with every check (bindings read isChecked through it).
    Q_PROPERTY(int checkedCount READ checkedCount NOTIFY checksChanged)
    Q_PROPERTY(bool allChecked READ allChecked NOTIFY checksChanged)
    // The drawing in the pad's coordinates, for the pad's painter.
    Q_PROPERTY(QVariant signaturePoints READ signaturePointsVariant NOTIFY signatureChanged)
    Q_PROPERTY(bool hasPoints READ hasPoints NOTIFY signatureChanged)
    Q_PROPERTY(bool hasSignature READ hasSignature NOTIFY signatureChanged)
    Q_PROPERTY(bool canSign READ canSign NOTIFY canSignChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    Q_PROPERTY(bool generating READ generating NOTIFY generatingChanged)
    // [{name, signedAt, points, hasPreview}] in list order (the latest first).
    Q_PROPERTY(QVariantList signatures READ signatures NOTIFY signaturesChanged)
    Q_PROPERTY(bool canGeneratePdf READ canGeneratePdf NOTIFY canGeneratePdfChanged)

public:
    using SubmitAction = std::function<QCoro::Task<PsiSignature>(QString signerName, QStringList checklistItems,
                                                                 QList<SignaturePoint> signaturePoints)>;
    // The PDF stored among the job's documents; the stored file when the server named it.
    using PdfAction = std::function<QCoro::Task<std::optional<JobDocumentFile>>()>;

    explicit PsiChecklistDialogState(QObject *parent = nullptr);

    void start(const QString &initialSignerName, const QString &jobTitle, const QList<PsiSignature> &signatures,
               SubmitAction submitAction, PdfAction pdfAction);

    QString jobTitle() const { return m_jobTitle; }
    QString signerName() const { return m_signerName; }
    void setSignerName(const QString &name);
    QStringList statements() const;
    int checkedCount() const { return int(m_checked.size()); }
    bool allChecked() const;
    QVariant signaturePointsVariant() const { return QVariant::fromValue(m_points); }
    const QList<SignaturePoint> &signaturePoints() const { return m_points; }
    bool hasPoints() const { return !m_points.isEmpty(); }
    bool hasSignature() const;
    bool canSign() const;
    bool saving() const { return m_saving; }
    bool generating() const { return m_generating; }
    QVariantList signatures() const;
    const QList<PsiSignature> &signatureList() const { return m_signatures; }
    bool canGeneratePdf() const { return !m_generating && !m_signatures.isEmpty(); }

    Q_INVOKABLE bool isChecked(int position) const { return m_checked.contains(position); }
    Q_INVOKABLE void setChecked(int position, bool checked);
    Q_INVOKABLE void setAllChecked(bool checked);
    Q_INVOKABLE void addSignaturePoint(qreal x, qreal y);
    Q_INVOKABLE void endSignatureStroke();
    Q_INVOKABLE void clearSignature();
    Q_INVOKABLE void submit();
    Q_INVOKABLE void generatePdf();

    // Awaitable forms (tests and the invokables above).
    QCoro::Task<> runSubmit();
    QCoro::Task<> runGeneratePdf();

signals:
    void started();
    void signerNameChanged();
    void checksChanged();
    void signatureChanged();
    void canSignChanged();
    void savingChanged();
    void generatingChanged();
    void signaturesChanged();
    void canGeneratePdfChanged();
    // Every snack-bar text the dialog shows, in order.
    void snackShown(const QString &text);

private:
    void showSnack(const QString &text);
    void setSaving(bool value);
    void setGenerating(bool value);
    // Emits canSignChanged when the sign button's state has changed.
    void refreshCanSign();

    QString m_jobTitle;
    QString m_signerName;
    QSet<int> m_checked;
    QList<SignaturePoint> m_points;
    QList<PsiSignature> m_signatures;
    bool m_saving = false;
    bool m_generating = false;
    bool m_lastCanSign = false;
    SubmitAction m_submitAction;
    PdfAction m_pdfAction;
};

} // namespace vek
