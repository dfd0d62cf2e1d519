#pragma once

// The generator page's state: who may use it, the six footer inputs shared by every document,
// the documents' inputs (VekGeneratorDocumentFields), the risk assessment's content
// (VekGeneratorRiskAssessment), the ABRA catalogue and filters, and the busy flags of saving and
// generating. The document sheet reads and changes it through documentView, useDocument and
// clearDocument.

#include "VekAbraPointSelector.h"
#include "VekGeneratorDeliveryDialog.h"
#include "VekGeneratorDocumentFields.h"
#include "VekGeneratorDocuments.h"
#include "VekGeneratorPayload.h"
#include "VekGeneratorRiskAssessment.h"
#include "VekTextController.h"

#include "json/Json.h"
#include "models/Abra.h"
#include "office/OfficeCancel.h"
#include "services/jobs/AbraApi.h"
#include "services/jobs/JobsApi.h"
#include "services/auth/UserPreferencesApi.h"
#include "services/documents/VekGeneratorApi.h"

#include <QColor>
#include <QCoroTask>
#include <QDate>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <QtQml/qqmlregistration.h>

namespace vek {

class VekGeneratorScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hasAccess READ hasAccess CONSTANT)
    Q_PROPERTY(QStringList documentKeys READ documentKeys CONSTANT)
    Q_PROPERTY(QVariantList footerFields READ footerFields CONSTANT)
    Q_PROPERTY(vek::VekGeneratorDocumentFields *fields READ fields CONSTANT)
    Q_PROPERTY(vek::VekGeneratorRiskAssessment *riskAssessment READ riskAssessment CONSTANT)
    // Counts every change of a document's used flag or inputs: views of a document re-read it.
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)
    Q_PROPERTY(bool canGenerate READ canGenerate NOTIFY canGenerateChanged)
    Q_PROPERTY(bool isGenerating READ isGenerating NOTIFY busyChanged)
    Q_PROPERTY(bool isSavingState READ isSavingState NOTIFY busyChanged)
    Q_PROPERTY(bool isLoadingState READ isLoadingState NOTIFY busyChanged)
    // The open delivery dialog and point dialog, or null.
    Q_PROPERTY(vek::VekGeneratorDeliveryDialog *deliveryDialog READ deliveryDialog NOTIFY deliveryDialogChanged)
    Q_PROPERTY(vek::VekAbraPointSelector *pointSelector READ pointSelector NOTIFY pointSelectorChanged)

public:
    explicit VekGeneratorScreenState(QObject *parent = nullptr);
    // For tests: a given table and day.
    VekGeneratorScreenState(const QList<VekGeneratorDocument> &documents, const QDate &today,
                            QObject *parent = nullptr);
    ~VekGeneratorScreenState() override;

    // Admin levels 1 to 3; everybody else sees only the refusal.
    bool hasAccess() const { return m_hasAccess; }
    QStringList documentKeys() const;
    QVariantList footerFields() const;
    VekGeneratorDocumentFields *fields() const { return m_fields; }
    VekGeneratorRiskAssessment *riskAssessment() const { return m_riskAssessment; }
    int revision() const { return m_revision; }
    bool isGenerating() const { return m_isGenerating; }
    bool isSavingState() const { return m_isSavingState; }
    bool isLoadingState() const { return m_isLoadingState; }

    const QList<FooterRezed> &footer() const { return m_footer; }
    VekTextController *footerController(const QString &key) const;
    VekTextController *projectNameController() const { return m_projectName; }
    VekTextController *projectIdController() const { return m_projectId; }
    VekTextController *externalDocIdController() const { return m_externalDocId; }
    VekTextController *customerController() const { return m_customer; }
    VekTextController *documentIdController() const { return m_documentId; }
    VekTextController *preparedController() const { return m_prepared; }

    const QString &abraLbuFilter() const { return m_abraLbuFilter; }
    const QString &abraLpgFilter() const { return m_abraLpgFilter; }
    const QString &abraPhaseFilter() const { return m_abraPhaseFilter; }
    // The ABRA catalogue as last fetched, and whether that fetch is still running or failed.
    const QList<AbraSummary> &abras() const { return m_abras; }
    bool abrasLoading() const { return m_abrasLoading; }
    bool abrasFailed() const { return m_abrasFailed; }

    // Readiness: the risk assessment needs an ABRA with a selected point or a complete other risk;
    // a document with fields needs its required fields; any other document is ready.
    Q_INVOKABLE bool documentIsReady(const QString &documentKey) const;
    bool footerRequiredFieldsAreReady() const;
    // Project Name, Project ID/NR, Customer and Prepared, in that order.
    QList<VekTextController *> requiredFooterControllers() const;
    // A used document, the four required footer values, nothing loading (inputsLoading) and no
    // generation running.
    bool canGenerate() const;
    // The one guard of the page's inputs: the saved work is still being read, or the defaults or a
    // saved ABRA's detail that a generation would send are still coming.
    bool inputsLoading() const;

    // What the tile and the sheet show of a document: key, title, fileName, description, used,
    // needsInput, ready, inputLine, stateLine, pillText, pillColor, instruction, fieldsHeading,
    // isRiskAssessment and fields (each: key, label, hint, multiline, required, readOnly, controller).
    // QML passes the revision along, so that its binding reads the view again after each change.
    Q_INVOKABLE QVariantMap documentView(const QString &documentKey, int revision = 0) const;
    // Marks a ready document used and answers true (the sheet then closes); otherwise shows
    // "Fyll ut påkrevde felt først." and answers false.
    Q_INVOKABLE bool useDocument(const QString &documentKey);
    // Marks the document not used; its inputs stay.
    Q_INVOKABLE void clearDocument(const QString &documentKey);

    // The sheet's size for a window (normal or expanded) and a residual-risk box's colour.
    Q_INVOKABLE double sheetWidth(double windowWidth, bool expanded) const;
    Q_INVOKABLE double sheetHeight(double windowHeight, double keyboardHeight, bool expanded) const;
    Q_INVOKABLE QColor riskLevelColor(const QString &level) const;
    Q_INVOKABLE QStringList riskLevels() const;

    // The ABRA picker of a document: loading, failed, the three filters' options and effective
    // values (lbuOptions, lbu, lpgOptions, lpg, phaseOptions, phase), the ABRAs on offer (offered:
    // id, title), the ABRAs added (selections: id, title, countText) and menuKey, which changes
    // whenever the menu must start empty again.
    Q_INVOKABLE QVariantMap abraPicker(const QString &documentKey, int revision = 0) const;
    // A new LBU resets LPG and phase; a new LPG resets phase.
    Q_INVOKABLE void setAbraLbuFilter(const QString &value);
    Q_INVOKABLE void setAbraLpgFilter(const QString &value);
    Q_INVOKABLE void setAbraPhaseFilter(const QString &value);
    // "Prøv igjen" after a failed ABRA list.
    Q_INVOKABLE void retryAbras();
    // Adds the ABRA with every point selected once its detail has arrived.
    Q_INVOKABLE void addAbraToDocument(const QString &documentKey, qint64 abraId);
    Q_INVOKABLE void removeAbraFromDocument(const QString &documentKey, qint64 abraId);
    // Opens the point dialog of an added ABRA (pointSelector).
    Q_INVOKABLE void openAbraPointSelector(const QString &documentKey, qint64 abraId);

    // The generation request for these documents (keys in table order) and the saved state.
    Json buildVekGeneratorPayload(const QStringList &documentKeys);
    Json buildGeneratorState();
    // The saved state's file of the signed-in account (empty without one).
    static QString localGeneratorStateFile();
    // The saved state, its ABRAs and the server's defaults have been read (whatever came of it).
    bool initialLoadDone() const { return m_initialLoadDone; }

    VekGeneratorDeliveryDialog *deliveryDialog() const { return m_deliveryDialog; }
    VekAbraPointSelector *pointSelector() const { return m_pointSelector; }

    // Footer and shared-field rules.
    void syncDocumentIdWithProjectId();
    void syncNotificationPlanProjectName();
    void reconcileSharedLfsFields();

    // The page's two actions.
    Q_INVOKABLE void generateSelectedDocuments();
    Q_INVOKABLE void saveGeneratorState();

signals:
    void revisionChanged();
    void deliveryDialogChanged();
    void pointSelectorChanged();
    void initialLoadFinished();
    void canGenerateChanged();
    void busyChanged();
    // A snack-bar message (also given to the window's navigator when there is one).
    void message(const QString &text);

private:
    void open(const QDate &today);
    generator::GeneratorValues values() const;
    void bump();
    void showSnackBar(const QString &text);
    QCoro::Task<> loadAbras();
    QCoro::Task<> loadGeneratorInitialState();
    QCoro::Task<> loadSavedGeneratorState();
    void applySavedState(const Json &state);
    void restoreSavedAbras(const Json &documentAbras);
    struct PendingAbra
    {
        QString documentKey;
        std::int64_t id = 0;
        QList<std::int64_t> selectedItemIds;
    };
    QCoro::Task<> restoreNextAbras(std::shared_ptr<QList<PendingAbra>> queue);
    void finishRestoredAbra(const PendingAbra &pending, const std::optional<AbraDetail> &detail);
    void finishInitialLoad();
    QCoro::Task<> loadVekDocumentDefaults();
    QCoro::Task<> saveGeneratorStateRun();
    QCoro::Task<> addAbra(QString documentKey, AbraSummary abra);
    void finishDelivery(bool withResult);
    QCoro::Task<> generate(QStringList documentKeys, VekGeneratorDeliverySelection selection);
    // Touches nothing of the page: the generation may end after the page has gone.
    static QCoro::Task<> saveGeneratedVekDocument(QByteArray bytes, QString fileName);
    void setBusy(bool *flag, bool value);

    QList<VekGeneratorDocument> m_documents;
    bool m_hasAccess = false;

    AbraApi m_abraApi;
    VekGeneratorApi m_generatorApi;
    JobsApi m_jobsApi;
    UserPreferencesApi m_preferencesApi;

    VekGeneratorDocumentFields *m_fields = nullptr;
    VekGeneratorRiskAssessment *m_riskAssessment = nullptr;

    VekTextController *m_projectName = nullptr;
    VekTextController *m_projectId = nullptr;
    VekTextController *m_externalDocId = nullptr;
    VekTextController *m_customer = nullptr;
    VekTextController *m_documentId = nullptr;
    VekTextController *m_prepared = nullptr;
    QList<FooterRezed> m_footer;

    QList<AbraSummary> m_abras;
    // When each ABRA was asked to be added ("document/id" to a running count): additions whose
    // points arrive out of order still take the order in which they were asked for.
    QHash<QString, qint64> m_abraAskedAt;
    qint64 m_abraAsks = 0;
    bool m_abrasLoading = false;
    bool m_abrasFailed = false;
    QString m_abraLbuFilter;
    QString m_abraLpgFilter;
    QString m_abraPhaseFilter;

    VekGeneratorDeliveryDialog *m_deliveryDialog = nullptr;
    QStringList m_deliveryDocuments;
    VekAbraPointSelector *m_pointSelector = nullptr;
    bool m_initialLoadDone = false;
    bool m_defaultsDone = false;
    int m_abrasRestoring = 0;
    // Raised when the page goes: the saved work's read stops.
    office::StopFlag m_stop = office::makeStopFlag();

    bool m_isGenerating = false;
    bool m_isSavingState = false;
    bool m_isLoadingState = true;
    int m_revision = 0;
    bool m_lastCanGenerate = false;
};

} // namespace vek
