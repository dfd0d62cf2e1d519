#pragma once

// The state of the simple view ("Enkel visning") of a Word, Excel or CSV document: the document's
// information card, the one load of its preview (the reader runs off the user-interface thread),
// the open-in-app action and the links of the Word page.

#include "ExcelWorkbookPreviewCardState.h"
#include "OfficePreviewModels.h"
#include "models/JobDocuments.h"
#include "office/OfficeCancel.h"
#include "office/OfficePreview.h"

#include <QByteArray>
#include <QColor>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

namespace vek {

// What the documents page hands the simple view: the document, its bytes and the action that
// opens it in the system's own program (it may fail with an error whose text the page shows).
struct OfficePreviewArgs
{
    JobDocumentFile document;
    QByteArray bytes;
    std::function<QCoro::Task<>()> openExternally;
};

class OfficePreviewScreenState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QVariant argument READ argument WRITE setArgument NOTIFY argumentChanged)
    Q_PROPERTY(QString fileName READ fileName NOTIFY argumentChanged)
    Q_PROPERTY(QString typeLabel READ typeLabel NOTIFY argumentChanged)
    Q_PROPERTY(QString appLabel READ appLabel NOTIFY argumentChanged)
    Q_PROPERTY(QString cardIcon READ cardIcon NOTIFY argumentChanged)
    Q_PROPERTY(QColor accent READ accent NOTIFY argumentChanged)
    Q_PROPERTY(QString dateText READ dateText NOTIFY argumentChanged)
    Q_PROPERTY(QString sizeText READ sizeText NOTIFY argumentChanged)
    Q_PROPERTY(QString uploaderName READ uploaderName NOTIFY argumentChanged)
    Q_PROPERTY(bool opening READ opening NOTIFY openingChanged)
    Q_PROPERTY(bool infoHidden READ infoHidden WRITE setInfoHidden NOTIFY infoHiddenChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY previewChanged)
    // The loaded preview ("" kinds until it is there).
    Q_PROPERTY(QString previewTitle READ previewTitle NOTIFY previewChanged)
    Q_PROPERTY(QString previewMessage READ previewMessage NOTIFY previewChanged)
    Q_PROPERTY(bool previewAvailable READ previewAvailable NOTIFY previewChanged)
    // "document", "rows", "workbook" or "" (nothing but the texts).
    Q_PROPERTY(QString contentKind READ contentKind NOTIFY previewChanged)
    Q_PROPERTY(vek::OfficeBlocksModel *blocks READ blocks NOTIFY previewChanged)
    Q_PROPERTY(vek::OfficeTableModel *rows READ rows NOTIFY previewChanged)
    Q_PROPERTY(QStringList rowChips READ rowChips NOTIFY previewChanged)
    Q_PROPERTY(QString rowsNote READ rowsNote NOTIFY previewChanged)
    Q_PROPERTY(vek::ExcelWorkbookPreviewCardState *workbook READ workbook NOTIFY previewChanged)
public:
    explicit OfficePreviewScreenState(QObject *parent = nullptr);
    ~OfficePreviewScreenState() override;

    QVariant argument() const { return m_argument; }
    void setArgument(const QVariant &argument);

    QString fileName() const { return m_args.document.filename; }
    QString typeLabel() const;
    QString appLabel() const;
    QString cardIcon() const;
    QColor accent() const;
    QString dateText() const;
    QString sizeText() const;
    QString uploaderName() const { return m_args.document.uploadedByName; }
    bool opening() const { return m_opening; }
    bool infoHidden() const { return m_infoHidden; }
    void setInfoHidden(bool hidden);
    bool loading() const { return !m_preview; }

    QString previewTitle() const { return m_preview ? m_preview->title : QString(); }
    QString previewMessage() const { return m_preview ? m_preview->message : QString(); }
    bool previewAvailable() const { return m_preview && m_preview->isAvailable; }
    QString contentKind() const;
    OfficeBlocksModel *blocks() const { return m_blocks; }
    OfficeTableModel *rows() const { return m_rows; }
    QStringList rowChips() const;
    QString rowsNote() const;
    ExcelWorkbookPreviewCardState *workbook() const { return m_workbook; }
    const std::optional<office::OfficePreviewData> &preview() const { return m_preview; }

    // Width of the Word page in a panel of that width (0 or less: unbounded).
    Q_INVOKABLE double documentPageWidth(double availableWidth) const;
    // Runs the open-in-app action; a second call while one runs does nothing.
    Q_INVOKABLE void openExternally();
    // A link tapped in the Word page.
    Q_INVOKABLE void openLink(const QString &text);
    // A paragraph in pieces for PlainLinkText: each {text, link} in order.
    Q_INVOKABLE QVariantList paragraphRuns(const QString &text) const;
    Q_INVOKABLE QString zoomText(double zoom) const;

    // The reader runs once, when the page has been built.
    void classBegin() override {}
    void componentComplete() override;

signals:
    void argumentChanged();
    void openingChanged();
    void infoHiddenChanged();
    void previewChanged();

private:
    QCoro::Task<> loadPreview();
    QCoro::Task<> runOpenExternally();
    void showPreview(office::OfficePreviewData data, const QList<QImage> &pictures = {});
    void showSnack(const QString &text);

    QVariant m_argument;
    OfficePreviewArgs m_args;
    bool m_opening = false;
    bool m_infoHidden = false;
    bool m_loadStarted = false;
    std::optional<office::OfficePreviewData> m_preview;
    OfficeBlocksModel *m_blocks = nullptr;
    OfficeTableModel *m_rows = nullptr;
    ExcelWorkbookPreviewCardState *m_workbook = nullptr;
    // Raised when the page goes: its read stops.
    office::StopFlag m_stop = office::makeStopFlag();
};

} // namespace vek

Q_DECLARE_METATYPE(vek::OfficePreviewArgs)
