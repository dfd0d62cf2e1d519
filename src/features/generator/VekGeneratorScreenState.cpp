#include "VekGeneratorScreenState.h"

#include "Navigator.h"
#include "VekGeneratorRules.h"

#include "config/GeneratorNames.h"
#include "services/ApiException.h"
#include "services/AuthSession.h"
#include "services/DetachedTask.h"
#include "text/Text.h"

#include <QPointer>

namespace vek {

using namespace generator;

namespace {
const QString kAll = QStringLiteral("Alle");
} // namespace

VekGeneratorScreenState::VekGeneratorScreenState(QObject *parent)
    : VekGeneratorScreenState(vekGeneratorDocuments(), QDate::currentDate(), parent)
{
}

VekGeneratorScreenState::VekGeneratorScreenState(const QList<VekGeneratorDocument> &documents, const QDate &today,
                                                 QObject *parent)
    : QObject(parent)
    , m_documents(documents)
    , m_abraLbuFilter(kAll)
    , m_abraLpgFilter(kAll)
    , m_abraPhaseFilter(kAll)
{
    open(today);
}

VekGeneratorScreenState::~VekGeneratorScreenState() = default;

// The opening steps run for every user; only what the page shows depends on the admin level.
void VekGeneratorScreenState::open(const QDate &today)
{
    const std::optional<UserProfile> &user = AuthSession::currentUser();
    m_hasAccess = user && user->admin && *user->admin >= 1 && *user->admin <= 3;

    // Footer.
    const QString name = user ? user->fullName : GeneratorNames::fromEnvironment().preparedFallback;
    m_projectName = new VekTextController({}, this);
    m_projectId = new VekTextController({}, this);
    m_externalDocId = new VekTextController({}, this);
    m_customer = new VekTextController({}, this);
    m_documentId = new VekTextController({}, this);
    m_prepared = new VekTextController(preparedText(today, name), this);
    m_footer = {
        {QStringLiteral("project_name"), QStringLiteral("Project Name"), m_projectName, true, false,
         {QStringLiteral("Project Name"), QStringLiteral("Prosjektnavn")}},
        {QStringLiteral("project_id"), QStringLiteral("Project ID/NR"), m_projectId, true, false,
         {QStringLiteral("Project ID/NR"), QStringLiteral("ID/NR"), QStringLiteral("Prosjektnummer")}},
        {QStringLiteral("external_doc_id"), QStringLiteral("External Doc ID"), m_externalDocId, false, false, {}},
        {QStringLiteral("customer"), QStringLiteral("Customer"), m_customer, true, false,
         {QStringLiteral("Customer"), QStringLiteral("Kunde"), QStringLiteral("Navn på kunde")}},
        {QStringLiteral("document_id"), QStringLiteral("Document ID"), m_documentId, false, true, {}},
        {QStringLiteral("prepared"), QStringLiteral("Prepared"), m_prepared, true, false, {QStringLiteral("Prepared")}},
    };

    // ABRA filters start from the user's division and product group.
    if (user) {
        if (!text::isBlank(user->division))
            m_abraLbuFilter = text::trim(user->division);
        if (!text::isBlank(user->productGroup))
            m_abraLpgFilter = text::trim(user->productGroup);
    }

    connect(m_projectId, &VekTextController::textChanged, this, &VekGeneratorScreenState::syncDocumentIdWithProjectId);
    connect(m_projectName, &VekTextController::textChanged, this,
            &VekGeneratorScreenState::syncNotificationPlanProjectName);
    for (VekTextController *required : requiredFooterControllers())
        connect(required, &VekTextController::textChanged, this, &VekGeneratorScreenState::bump);

    detached(loadAbras());

    // Documents: used flags, field texts with their defaults and the LFS mirror; the risk
    // assessment's content for every document.
    m_fields = new VekGeneratorDocumentFields(m_documents, this);
    m_riskAssessment = new VekGeneratorRiskAssessment(documentKeys(), this);
    connect(m_fields, &VekGeneratorDocumentFields::usedChanged, this, &VekGeneratorScreenState::bump);
    connect(m_fields, &VekGeneratorDocumentFields::fieldEdited, this, &VekGeneratorScreenState::bump);
    connect(m_riskAssessment, &VekGeneratorRiskAssessment::changed, this, &VekGeneratorScreenState::bump);
    m_lastCanGenerate = canGenerate();

    detached(loadGeneratorInitialState());
}

QStringList VekGeneratorScreenState::documentKeys() const
{
    QStringList keys;
    for (const VekGeneratorDocument &document : m_documents)
        keys.append(document.key);
    return keys;
}

QVariantList VekGeneratorScreenState::footerFields() const
{
    QVariantList list;
    for (const FooterRezed &f : m_footer) {
        list.append(QVariantMap{{QStringLiteral("key"), f.key},
                                {QStringLiteral("label"), f.label},
                                {QStringLiteral("controller"), QVariant::fromValue(f.controller)},
                                {QStringLiteral("required"), f.required},
                                {QStringLiteral("readOnly"), f.readOnly}});
    }
    return list;
}

VekTextController *VekGeneratorScreenState::footerController(const QString &key) const
{
    for (const FooterRezed &f : m_footer) {
        if (f.key == key)
            return f.controller;
    }
    return nullptr;
}

void VekGeneratorScreenState::bump()
{
    ++m_revision;
    emit revisionChanged();
    const bool now = canGenerate();
    if (now != m_lastCanGenerate) {
        m_lastCanGenerate = now;
        emit canGenerateChanged();
    }
}

void VekGeneratorScreenState::showSnackBar(const QString &text)
{
    emit message(text);
    if (Navigator *navigator = Navigator::of(this))
        navigator->showSnackBar(text, 4000);
}

// ---------------------------------------------------------------------------------------------
// Readiness

bool VekGeneratorScreenState::documentIsReady(const QString &documentKey) const
{
    if (documentKey == QLatin1String(kRiskAssessment))
        return m_riskAssessment->hasContent(documentKey);
    return m_fields->requiredFieldsAreFilled(documentKey);
}

QList<VekTextController *> VekGeneratorScreenState::requiredFooterControllers() const
{
    QList<VekTextController *> list;
    for (const FooterRezed &f : m_footer) {
        if (f.required)
            list.append(f.controller);
    }
    return list;
}

bool VekGeneratorScreenState::footerRequiredFieldsAreReady() const
{
    for (const FooterRezed &f : m_footer) {
        if (f.required && !requiredFooterValueIsReady(f.controller->text(), f.placeholders))
            return false;
    }
    return true;
}

bool VekGeneratorScreenState::canGenerate() const
{
    return !m_isGenerating && !m_fields->usedDocumentKeys().isEmpty() && footerRequiredFieldsAreReady();
}

// ---------------------------------------------------------------------------------------------
// Tiles and the document sheet

QVariantMap VekGeneratorScreenState::documentView(const QString &documentKey, int revision) const
{
    Q_UNUSED(revision)
    const VekGeneratorDocument *document = nullptr;
    for (const VekGeneratorDocument &d : m_documents) {
        if (d.key == documentKey)
            document = &d;
    }
    if (!document)
        return {};
    const bool used = m_fields->isUsed(documentKey);
    const bool ready = documentIsReady(documentKey);
    const StatusPill pill = statusPill(used, document->needsInput(), ready);

    QVariantList fields;
    for (const VekGeneratorRezed &field : document->fields) {
        const bool followsFooter = documentKey == QLatin1String(kNotificationPlan)
                                   && field.key == QLatin1String(kNotificationProjectName);
        fields.append(QVariantMap{
            {QStringLiteral("key"), field.key},
            {QStringLiteral("label"), field.label},
            {QStringLiteral("hint"), fieldHint(field)},
            {QStringLiteral("multiline"), field.multiline},
            {QStringLiteral("required"), field.required},
            {QStringLiteral("readOnly"), followsFooter},
            {QStringLiteral("controller"), QVariant::fromValue(m_fields->controller(documentKey, field.key))},
        });
    }
    return QVariantMap{
        {QStringLiteral("key"), document->key},
        {QStringLiteral("title"), document->title},
        {QStringLiteral("fileName"), document->fileName},
        {QStringLiteral("description"), document->description},
        {QStringLiteral("used"), used},
        {QStringLiteral("needsInput"), document->needsInput()},
        {QStringLiteral("ready"), ready},
        {QStringLiteral("inputLine"), tileInputLine(*document)},
        {QStringLiteral("stateLine"), tileStateLine(used)},
        {QStringLiteral("pillText"), pill.text},
        {QStringLiteral("pillColor"), pill.color},
        {QStringLiteral("instruction"), instructionLine(*document)},
        {QStringLiteral("fieldsHeading"), document->hasFields() ? fieldsHeading(*document) : QString()},
        {QStringLiteral("isRiskAssessment"), documentKey == QLatin1String(kRiskAssessment)},
        {QStringLiteral("fields"), fields},
    };
}

bool VekGeneratorScreenState::useDocument(const QString &documentKey)
{
    if (!documentIsReady(documentKey)) {
        showSnackBar(QStringLiteral("Fyll ut påkrevde felt først."));
        return false;
    }
    m_fields->setUsed(documentKey, true);
    return true;
}

void VekGeneratorScreenState::clearDocument(const QString &documentKey)
{
    m_fields->setUsed(documentKey, false);
}

double VekGeneratorScreenState::sheetWidth(double windowWidth, bool expanded) const
{
    return generator::sheetWidth(windowWidth, expanded);
}

double VekGeneratorScreenState::sheetHeight(double windowHeight, double keyboardHeight, bool expanded) const
{
    return generator::sheetHeight(windowHeight, keyboardHeight, expanded);
}

QColor VekGeneratorScreenState::riskLevelColor(const QString &level) const
{
    return generator::riskLevelColor(level);
}

QStringList VekGeneratorScreenState::riskLevels() const
{
    return generator::riskLevels();
}

// ---------------------------------------------------------------------------------------------
// Footer and shared fields

void VekGeneratorScreenState::syncDocumentIdWithProjectId()
{
    m_documentId->setText(documentIdFor(m_projectId->text())); // only a different text notifies
}

void VekGeneratorScreenState::syncNotificationPlanProjectName()
{
    m_fields->syncNotificationPlanProjectName(m_projectName->text());
}

void VekGeneratorScreenState::reconcileSharedLfsFields()
{
    m_fields->reconcileSharedLfsFields();
}

// ---------------------------------------------------------------------------------------------
// Loading

QCoro::Task<> VekGeneratorScreenState::loadAbras()
{
    QPointer self(this);
    m_abrasLoading = true;
    m_abrasFailed = false;
    try {
        QList<AbraSummary> list = co_await m_abraApi.fetchAbras();
        if (!self)
            co_return;
        m_abras = std::move(list);
    } catch (...) {
        if (!self)
            co_return;
        m_abrasFailed = true;
    }
    m_abrasLoading = false;
}

QCoro::Task<> VekGeneratorScreenState::loadGeneratorInitialState()
{
    // The saved work and the server's document defaults are read here; until then the save
    // button stays disabled.
    m_isLoadingState = false;
    emit busyChanged();
    co_return;
}

// ---------------------------------------------------------------------------------------------
// Actions

void VekGeneratorScreenState::generateSelectedDocuments()
{
    if (m_isGenerating)
        return;
    if (m_fields->usedDocumentKeys().isEmpty()) {
        showSnackBar(QStringLiteral("Velg minst ett VEK-dokument først."));
        return;
    }
    if (!footerRequiredFieldsAreReady()) {
        showSnackBar(QStringLiteral("Fyll ut påkrevde bunntekstfelt først."));
        return;
    }
}

void VekGeneratorScreenState::saveGeneratorState()
{
    if (m_isSavingState || m_isLoadingState)
        return;
}

} // namespace vek
