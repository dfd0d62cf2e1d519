/*
 * Holds the generator page's state and drives its loading, saving and generation. The constructor
 * runs open(). It builds the six footer controllers, the document fields and the risk assessment,
 * and connects their change signals to bump(), which raises the revision and re-checks
 * canGenerate. It then starts loadAbras and loadGeneratorInitialState as detached coroutines. The
 * initial load applies the saved work (the local file, or the server copy when that is empty),
 * fetches the saved ABRAs' details with up to four requests in flight, then applies the server's
 * defaults. Saving writes the local file and then the server copy, while generation goes through
 * the delivery dialog and then either sends the documents to a job or saves the returned bytes to
 * a picked file.
 */
#include "VekGeneratorScreenState.h"

#include "Navigator.h"
#include "UserAction.h"
#include "VekGeneratorAbraRules.h"
#include "VekGeneratorDeliveryRules.h"
#include "VekGeneratorPayload.h"
#include "VekGeneratorRules.h"
#include "VekGeneratorSavedState.h"

#include "config/ApiConfig.h"
#include "config/GeneratorNames.h"
#include "platform/PlatformServices.h"
#include "platform/ReaderPool.h"
#include "office/OfficeLimits.h"
#include "platform/PrivateFiles.h"
#include "services/net/ApiException.h"
#include "services/auth/AuthSession.h"
#include "services/net/DetachedTask.h"
#include "text/Text.h"
#include "services/saves/PendingSaves.h"

#include <QCoroFuture>
#include <QDir>
#include <QPointer>

#include <stdexcept>
#include <utility>

namespace vek {

using namespace generator;

namespace {
// Saved ABRAs whose details are fetched at once.
constexpr int kRestoredAbrasInFlight = 4;

// A saved used flag of another type than a boolean.
class SavedStateError : public std::runtime_error
{
public:
    // Thrown only by applySavedState. loadSavedGeneratorState catches it like any other failure
    // and shows its own fixed snack bar, so this text never reaches the user.
    SavedStateError()
        : std::runtime_error("saved state")
    {
    }
};
} // namespace

// Uses the full document table and today's date; the second constructor takes both as arguments.
VekGeneratorScreenState::VekGeneratorScreenState(QObject *parent)
    : VekGeneratorScreenState(vekGeneratorDocuments(), QDate::currentDate(), parent)
{
}

// The three ABRA filters start as allFilter(); open() may narrow LBU and LPG to the user's
// division and product group before any loading starts.
VekGeneratorScreenState::VekGeneratorScreenState(const QList<VekGeneratorDocument> &documents, const QDate &today,
                                                 QObject *parent)
    : QObject(parent)
    , m_documents(documents)
    , m_abraLbuFilter(allFilter())
    , m_abraLpgFilter(allFilter())
    , m_abraPhaseFilter(allFilter())
{
    open(today);
}

VekGeneratorScreenState::~VekGeneratorScreenState()
{
    // Coroutines may outlive the page. The read started in loadSavedGeneratorState holds its own
    // copy of this flag in its ReadGuard, so raising it here tells that reader-pool work to stop.
    m_stop->store(true);
}

// The opening steps run for every user; only what the page shows depends on the admin level.
void VekGeneratorScreenState::open(const QDate &today)
{
    const std::optional<UserProfile> &user = AuthSession::currentUser();
    // True only for an admin value from 1 to 3 inclusive; a missing profile, a missing admin
    // value, 0 or 4 all give false. The same test is repeated in generateSelectedDocuments.
    m_hasAccess = user && user->admin && *user->admin >= 1 && *user->admin <= 3;

    // Footer.
    const QString name = user ? user->fullName : GeneratorNames::fromEnvironment().preparedFallback;
    // Every controller is parented to the page, so Qt deletes them with it and the footer list can
    // keep raw pointers.
    m_projectName = new VekTextController({}, this);
    m_projectId = new VekTextController({}, this);
    m_externalDocId = new VekTextController({}, this);
    m_customer = new VekTextController({}, this);
    m_documentId = new VekTextController({}, this);
    // Prepared starts from today's date and the user's full name, or the environment's fallback
    // name when nobody is signed in.
    m_prepared = new VekTextController(preparedText(today, name), this);
    // Each entry gives the key, label, controller, required, readOnly and placeholders. The
    // placeholders go to requiredFooterValueIsReady with the value. Project Name, Project ID/NR,
    // Customer and Prepared are required, and Document ID is the one read-only field.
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
        // A blank division or product group leaves that filter at allFilter(); otherwise the
        // trimmed text is used.
        if (!text::isBlank(user->division))
            m_abraLbuFilter = text::trim(user->division);
        if (!text::isBlank(user->productGroup))
            m_abraLpgFilter = text::trim(user->productGroup);
    }

    // Document ID is derived from the project ID, and the notification plan's project-name field
    // follows the footer's project name.
    connect(m_projectId, &VekTextController::textChanged, this, &VekGeneratorScreenState::syncDocumentIdWithProjectId);
    connect(m_projectName, &VekTextController::textChanged, this,
            &VekGeneratorScreenState::syncNotificationPlanProjectName);
    // Only the required footer values feed canGenerate, so only they bump. An edit of External Doc
    // ID or Document ID changes neither the revision nor canGenerate.
    for (VekTextController *required : requiredFooterControllers())
        connect(required, &VekTextController::textChanged, this, &VekGeneratorScreenState::bump);

    // Documents: used flags, field texts with their defaults and the LFS mirror; the risk
    // assessment's content for every document.
    m_fields = new VekGeneratorDocumentFields(m_documents, this);
    m_riskAssessment = new VekGeneratorRiskAssessment(documentKeys(), this);
    connect(m_fields, &VekGeneratorDocumentFields::usedChanged, this, &VekGeneratorScreenState::bump);
    connect(m_fields, &VekGeneratorDocumentFields::fieldEdited, this, &VekGeneratorScreenState::bump);
    connect(m_riskAssessment, &VekGeneratorRiskAssessment::changed, this, &VekGeneratorScreenState::bump);
    // Seeds the cached value so that bump emits canGenerateChanged only on a real change. It is
    // false here, because m_isLoadingState starts true and so inputsLoading() holds.
    m_lastCanGenerate = canGenerate();

    // Both may end at once (a request refused before it is sent), so they start once everything
    // they touch is there.
    detached(loadAbras());
    // This coroutine clears m_isLoadingState and sets m_defaultsDone; until both happen the page
    // counts as loading.
    detached(loadGeneratorInitialState());
}

// Keys in table order, which is the order generation and saving use.
QStringList VekGeneratorScreenState::documentKeys() const
{
    QStringList keys;
    for (const VekGeneratorDocument &document : m_documents)
        keys.append(document.key);
    return keys;
}

// The controller pointers never change after open(), which is why the property can be CONSTANT.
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

// Answers nullptr for a key that is not one of the six footer keys.
VekTextController *VekGeneratorScreenState::footerController(const QString &key) const
{
    for (const FooterRezed &f : m_footer) {
        if (f.key == key)
            return f.controller;
    }
    return nullptr;
}

// Every call raises the revision, so documentView bindings that pass it read again.
// canGenerateChanged fires only when the answer flips, for example from false to true once the
// fourth required footer value is filled.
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

// The message signal is always emitted; the navigator's snack bar shows for 4000 ms only when a
// Navigator is found for this object.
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
    // The risk assessment is judged by its content, not by field texts.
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
        // The first required value that requiredFooterValueIsReady rejects, judged with its
        // placeholders, ends the check with false.
        if (f.required && !requiredFooterValueIsReady(f.controller->text(), f.placeholders))
            return false;
    }
    return true;
}

bool VekGeneratorScreenState::inputsLoading() const
{
    // Any one of three things counts as loading. For example, with three saved ABRAs of which two
    // have arrived, m_abrasRestoring is 1 and the inputs still count as loading.
    return m_isLoadingState || !m_defaultsDone || m_abrasRestoring > 0;
}

bool VekGeneratorScreenState::canGenerate() const
{
    // Every condition must hold: no generation running, nothing loading, at least one used
    // document and the required footer values ready.
    return !m_isGenerating && !inputsLoading() && !m_fields->usedDocumentKeys().isEmpty()
           && footerRequiredFieldsAreReady();
}

// ---------------------------------------------------------------------------------------------
// Tiles and the document sheet

QVariantMap VekGeneratorScreenState::documentView(const QString &documentKey, int revision) const
{
    // The body never reads the revision; the parameter only makes the QML binding depend on it.
    Q_UNUSED(revision)
    const VekGeneratorDocument *document = nullptr;
    // The loop does not break, so with duplicate keys the last match is used.
    for (const VekGeneratorDocument &d : m_documents) {
        if (d.key == documentKey)
            document = &d;
    }
    // An unknown key gives an empty map.
    if (!document)
        return {};
    const bool used = m_fields->isUsed(documentKey);
    const bool ready = documentIsReady(documentKey);
    const StatusPill pill = statusPill(used, document->needsInput(), ready);

    QVariantList fields;
    for (const VekGeneratorRezed &field : document->fields) {
        // Read-only because syncNotificationPlanProjectName overwrites this field from the
        // footer's Project Name.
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
    // Refused while the saved state loads, because applySavedState sets every document's used flag
    // and would overwrite this change.
    if (m_isLoadingState)
        return false;
    if (!documentIsReady(documentKey)) {
        showSnackBar(QStringLiteral("Fyll ut påkrevde felt først."));
        return false;
    }
    m_fields->setUsed(documentKey, true);
    return true;
}

void VekGeneratorScreenState::clearDocument(const QString &documentKey)
{
    if (m_isLoadingState)
        return;
    // Only the used flag changes; the field texts and risk content stay for a later use.
    m_fields->setUsed(documentKey, false);
}

double VekGeneratorScreenState::sheetWidth(double windowWidth, bool expanded) const
{
    // These four methods forward to the generator helpers so that QML can call them on the page
    // object.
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


void VekGeneratorScreenState::setBusy(bool *flag, bool value)
{
    // Takes a pointer to one of the three busy flags. An unchanged value returns early, so
    // busyChanged and bump fire only on a real change. bump is needed because isGenerating and
    // isLoadingState feed canGenerate.
    if (*flag == value)
        return;
    *flag = value;
    emit busyChanged();
    bump();
}

// ---------------------------------------------------------------------------------------------
// Saved state and document defaults

QString VekGeneratorScreenState::localGeneratorStateFile()
{
    const std::optional<UserProfile> &user = AuthSession::currentUser();
    // Without a signed-in user there is no file. Otherwise the path depends on the base URL (the
    // default when none is set) and the user id, so each account and server gets its own file.
    if (!user)
        return {};
    return generator::localGeneratorStateFile(AuthSession::baseUrl().value_or(ApiConfig::defaultBaseUrl()), user->id);
}

QCoro::Task<> VekGeneratorScreenState::loadGeneratorInitialState()
{
    // The page may be deleted while suspended, so self is checked after each await before any
    // member is touched.
    QPointer self(this);
    co_await loadSavedGeneratorState();
    if (!self)
        co_return;
    co_await loadVekDocumentDefaults();
    if (!self)
        co_return;
    // Set even when the defaults fetch failed (it swallows its errors), so the page never stays
    // loading because of it.
    m_defaultsDone = true;
    finishInitialLoad();
}

// Called at the end of the initial load and after each restored ABRA. Whichever call first finds
// nothing loading emits initialLoadFinished, and m_initialLoadDone keeps it to once.
void VekGeneratorScreenState::finishInitialLoad()
{
    bump();
    if (m_initialLoadDone || inputsLoading())
        return;
    m_initialLoadDone = true;
    emit initialLoadFinished();
}

QCoro::Task<> VekGeneratorScreenState::loadSavedGeneratorState()
{
    QPointer self(this);
    try {
        // The file and the server's copy come from outside: read and cut to what the page takes
        // on the reader pool, never on the window's thread.
        const office::StopFlag stop = m_stop;
        const QList<VekGeneratorDocument> documents = m_documents;
        // The lambda captures copies of the stop flag and the document table, so work on the pool
        // never touches the page. The guard limits the read to office::kMaxReadSeconds.
        const auto bounded = [stop, documents](const Json &state) {
            const office::ReadGuard guard(stop, QDeadlineTimer(std::chrono::seconds(office::kMaxReadSeconds)));
            return boundedSavedState(state, documents);
        };
        QFuture<Json> local = runOnReaderPool([bounded, path = localGeneratorStateFile()] {
            return bounded(readLocalGeneratorState(path));
        });
        Json state = co_await local;
        if (!self)
            co_return;
        // The server copy is asked for only when the local state came back empty.
        if (state.empty()) {
            // The request runs on a copy of the member API object.
            const UserPreferencesApi api = m_preferencesApi;
            Json server = co_await UserPreferencesApi(api).fetchVekGeneratorState();
            if (!self)
                co_return;
            QFuture<Json> copy = runOnReaderPool([bounded, server = std::move(server)] { return bounded(server); });
            state = co_await copy;
            if (!self)
                co_return;
        }
        // After applying, the derived fields are rebuilt from the restored texts. The document ID
        // is recomputed from the project ID, the notification plan follows the project name, the
        // LFS fields are reconciled, and then the saved ABRAs start restoring.
        if (!state.empty()) {
            applySavedState(state);
            syncDocumentIdWithProjectId();
            syncNotificationPlanProjectName();
            reconcileSharedLfsFields();
            restoreSavedAbras(stateMap(state, "document_abras"));
        }
    } catch (...) {
        // Every failure, including SavedStateError or a failed server fetch, ends in this one
        // fixed message.
        if (self)
            self->showSnackBar(QStringLiteral("Kunne ikke hente lagret VEK-generatoroppsett."));
    }
    // The loading flag is cleared on every path while the page exists; setBusy then emits
    // busyChanged and bumps.
    if (self)
        self->setBusy(&self->m_isLoadingState, false);
}

void VekGeneratorScreenState::applySavedState(const Json &state)
{
    const Json footer = stateMap(state, "footer");
    m_projectName->setText(stateString(footer, "project_name"));
    m_projectId->setText(stateString(footer, "project_id"));
    m_externalDocId->setText(stateString(footer, "external_doc_id"));
    m_customer->setText(stateString(footer, "customer"));
    m_documentId->setText(stateString(footer, "document_id"));
    // The other footer texts are always set from the saved state, but Prepared only when the saved
    // value is not blank, so today's generated text survives an empty entry.
    const QString prepared = stateString(footer, "prepared");
    if (!text::isBlank(prepared))
        m_prepared->setText(prepared);

    const Json used = stateMap(state, "used_documents");
    const Json fields = stateMap(state, "document_fields");
    const Json notes = stateMap(state, "document_notes");
    const Json risks = stateMap(state, "document_other_risks");
    for (const VekGeneratorDocument &document : m_documents) {
        const std::string key = json::toStd(document.key);
        const auto flag = used.find(key);
        // A missing or null flag means not used. Any other non-boolean, such as a string "true",
        // throws and ends the whole restore in the catch.
        if (flag != used.end() && !flag->is_null() && !flag->is_boolean())
            throw SavedStateError();
        m_fields->setUsed(document.key, flag != used.end() && flag->is_boolean() && flag->get<bool>());

        const Json saved = stateMap(fields, key.c_str());
        for (const VekGeneratorRezed &field : document.fields) {
            const auto value = saved.find(json::toStd(field.key));
            // A missing or null saved value keeps the field's current text; any other JSON value
            // is turned into text with anyAsText.
            if (value != saved.end() && !value->is_null())
                m_fields->controller(document.key, field.key)->setText(json::anyAsText(*value));
        }
        const auto note = notes.find(key);
        if (note != notes.end() && !note->is_null())
            m_riskAssessment->notes(document.key)->setText(json::anyAsText(*note));

        QList<VekGeneratorOtherRisk *> restored;
        const auto list = risks.find(key);
        if (list != risks.end() && list->is_array()) {
            for (const Json &element : *list)
                restored.append(VekGeneratorOtherRisk::fromState(stateMap(element)));
        }
        // Every document's other risks are replaced, with an empty list when nothing was saved or
        // the entry is not an array.
        m_riskAssessment->replaceOtherRisks(document.key, restored);
    }

    const Json filters = stateMap(state, "abra_filters");
    for (const auto &[name, target] : {std::pair{"lbu", &m_abraLbuFilter}, std::pair{"lpg", &m_abraLpgFilter},
                                       std::pair{"phase", &m_abraPhaseFilter}}) {
        // A saved filter replaces the user's starting filter only when it is not blank.
        const QString value = stateString(filters, name);
        if (!text::isBlank(value))
            *target = value;
    }
}

// Every saved ABRA is shown at once as a card that waits for its detail; the details are fetched
// a few at a time, each filling its own card (or marking it failed), so the page can be used
// meanwhile and an ABRA added meanwhile stays.
void VekGeneratorScreenState::restoreSavedAbras(const Json &documentAbras)
{
    // One queue is shared by all workers. Each takes from the front, so every saved ABRA is
    // fetched exactly once.
    auto queue = std::make_shared<QList<PendingAbra>>();
    for (const QString &key : documentKeys()) {
        QList<VekGeneratorAbraSelection> list;
        for (const SavedAbraSelection &saved : savedAbraSelections(documentAbras, key)) {
            VekGeneratorAbraSelection waiting;
            waiting.detail.id = saved.id;
            waiting.selectedItemIds = saved.selectedItemIds;
            waiting.status = VekGeneratorAbraSelection::Status::Loading;
            list.append(std::move(waiting));
            queue->append({key, saved.id, saved.selectedItemIds});
        }
        // Replaces each document's selections with its waiting cards, which gives an empty list
        // for a document without saved ABRAs.
        m_riskAssessment->setAbraSelections(key, std::move(list));
    }
    // The counter is set before any worker starts, and each finished ABRA decrements it. With no
    // saved ABRAs no worker starts and the counter stays 0.
    m_abrasRestoring = int(queue->size());
    // Starts min(4, queue size) workers: 10 saved ABRAs give 4 workers that drain the queue, 2
    // give 2.
    for (int i = 0; i < std::min<int>(kRestoredAbrasInFlight, int(queue->size())); ++i)
        detached(restoreNextAbras(queue));
}

QCoro::Task<> VekGeneratorScreenState::restoreNextAbras(std::shared_ptr<QList<PendingAbra>> queue)
{
    QPointer self(this);
    // Each fetch uses a copy of the member API object.
    const AbraApi api = m_abraApi;
    while (!queue->isEmpty()) {
        const PendingAbra pending = queue->takeFirst();
        std::optional<AbraDetail> detail;
        try {
            // Any failure leaves detail empty, and finishRestoredAbra then marks the card failed.
            detail = co_await AbraApi(api).fetchAbraDetail(pending.id);
        } catch (...) {
        }
        // When the page is gone the worker stops without touching the counter or the cards.
        if (!self)
            co_return;
        finishRestoredAbra(pending, detail);
    }
}

void VekGeneratorScreenState::finishRestoredAbra(const PendingAbra &pending, const std::optional<AbraDetail> &detail)
{
    // Reads the current list, because the user may have added or removed ABRAs meanwhile. Only the
    // first still-loading card with this id is replaced.
    QList<VekGeneratorAbraSelection> selections = m_riskAssessment->abraSelections(pending.documentKey);
    for (VekGeneratorAbraSelection &selection : selections) {
        if (selection.detail.id != pending.id || selection.status != VekGeneratorAbraSelection::Status::Loading)
            continue;
        if (!detail) {
            // No detail marks the card Failed. With no saved point ids the card is built by
            // fromDetail; otherwise the saved point ids are kept with the fetched detail.
            selection.status = VekGeneratorAbraSelection::Status::Failed;
        } else if (pending.selectedItemIds.isEmpty()) {
            selection = VekGeneratorAbraSelection::fromDetail(*detail);
        } else {
            selection = VekGeneratorAbraSelection{*detail, pending.selectedItemIds};
        }
        // The list is written back only when a matching card was found. A card the user removed
        // meanwhile is left alone, but the counter below still drops.
        m_riskAssessment->setAbraSelections(pending.documentKey, std::move(selections));
        break;
    }
    --m_abrasRestoring;
    finishInitialLoad();
}

QCoro::Task<> VekGeneratorScreenState::loadVekDocumentDefaults()
{
    QPointer self(this);
    // The request runs on a copy of the member API object.
    const VekGeneratorApi api = m_generatorApi;
    try {
        // Runs after loadSavedGeneratorState, so the filters sent are those the saved state may
        // have set.
        const Json defaults = co_await VekGeneratorApi(api).fetchDocumentDefaults(filterForServer(m_abraLbuFilter),
                                                                                  filterForServer(m_abraLpgFilter));
        // An answer that is not an object, or is empty, changes nothing and skips the syncs and
        // bump below.
        if (!self || !defaults.is_object() || defaults.empty())
            co_return;
        for (const VekGeneratorDocument &document : m_documents) {
            const auto entry = defaults.find(json::toStd(document.key));
            if (entry == defaults.end() || !entry->is_object())
                continue;
            for (const VekGeneratorRezed &field : document.fields) {
                const auto value = entry->find(json::toStd(field.key));
                if (value == entry->end())
                    continue;
                VekTextController *controller = m_fields->controller(document.key, field.key);
                // defaultMayReplace decides from the field's current text and its table default,
                // so a restored or typed text can survive the server default.
                if (defaultMayReplace(controller->text(), field.defaultValue))
                    controller->setText(json::anyAsText(*value));
            }
        }
        // The defaults may have changed the notification plan or the LFS fields, so both are
        // brought back in line and the page bumps.
        syncNotificationPlanProjectName();
        reconcileSharedLfsFields();
        bump();
    } catch (...) {
        // The fields keep what they hold.
    }
}

GeneratorValues VekGeneratorScreenState::values() const
{
    return {m_documents, *m_fields, *m_riskAssessment, m_footer, m_abraLbuFilter, m_abraLpgFilter, m_abraPhaseFilter};
}

Json VekGeneratorScreenState::buildGeneratorState()
{
    return generatorStateJson(values());
}

void VekGeneratorScreenState::saveGeneratorState()
{
    // A second save while one runs, or any save before the saved state has loaded, is ignored
    // without a message.
    if (m_isSavingState || m_isLoadingState)
        return;
    detached(saveGeneratorStateRun());
}

QCoro::Task<> VekGeneratorScreenState::saveGeneratorStateRun()
{
    QPointer self(this);
    setBusy(&m_isSavingState, true);
    // Taken now: the server copy is still sent when the page closes meanwhile.
    const UserPreferencesApi preferences = m_preferencesApi;
    Json state;
    try {
        // The derived fields are brought in line first, so the saved state holds the same values a
        // generation would send.
        syncNotificationPlanProjectName();
        reconcileSharedLfsFields();
        state = buildGeneratorState();
        // A failure to build or write locally ends the save before any server request.
        writeLocalGeneratorState(localGeneratorStateFile(), state);
    } catch (...) {
        showSnackBar(QStringLiteral("Kunne ikke lagre VEK-generatoren."));
        setBusy(&m_isSavingState, false);
        co_return;
    }
    const PendingSaves::Hold action = PendingSaves::action();
    try {
        // The lambda captures by reference and moves state into the request; this is valid because
        // the await below keeps the frame alive until it ends.
        auto writing = action.start([&] { return UserPreferencesApi(preferences).updateVekGeneratorState(std::move(state)); });
        co_await std::move(writing);
    } catch (...) {
        // The local file holds the work; the server keeps its older copy.
    }
    if (!self)
        co_return;
    // Shown even when the server write failed, because its exception was swallowed and the local
    // file holds the work.
    showSnackBar(QStringLiteral("VEK-generatoren er lagret."));
    setBusy(&m_isSavingState, false);
}

// ---------------------------------------------------------------------------------------------
// Generation and delivery

Json VekGeneratorScreenState::buildVekGeneratorPayload(const QStringList &documentKeys)
{
    // Same syncs as saving, so the payload carries the derived values.
    syncNotificationPlanProjectName();
    reconcileSharedLfsFields();
    return generationRequestJson(values(), documentKeys);
}

void VekGeneratorScreenState::generateSelectedDocuments()
{
    // What is still loading would go out empty.
    if (m_isGenerating || m_deliveryDialog || inputsLoading())
        return;
    const QStringList keys = m_fields->usedDocumentKeys();
    if (keys.isEmpty()) {
        showSnackBar(QStringLiteral("Velg minst ett VEK-dokument først."));
        return;
    }
    if (!footerRequiredFieldsAreReady()) {
        showSnackBar(QStringLiteral("Fyll ut påkrevde bunntekstfelt først."));
        return;
    }
    QStringList titles;
    for (const QString &key : keys) {
        // Keys missing from the table add no title but stay in the delivery list.
        if (const VekGeneratorDocument *document = findVekGeneratorDocument(key))
            titles.append(document->title);
    }
    const std::optional<UserProfile> &user = AuthSession::currentUser();
    const bool maySeeAll = user && user->admin && *user->admin >= 1 && *user->admin <= 3;
    // The keys are kept so finishDelivery generates exactly the documents chosen when the dialog
    // opened.
    m_deliveryDocuments = keys;
    m_deliveryDialog = new VekGeneratorDeliveryDialog(titles.join(QStringLiteral(", ")), maySeeAll, m_jobsApi, this);
    connect(m_deliveryDialog, &VekGeneratorDeliveryDialog::closed, this, &VekGeneratorScreenState::finishDelivery);
    emit deliveryDialogChanged();
}

void VekGeneratorScreenState::finishDelivery(bool withResult)
{
    // The member is cleared first, so a second closed signal finds null and returns at once.
    VekGeneratorDeliveryDialog *dialog = std::exchange(m_deliveryDialog, nullptr);
    if (!dialog)
        return;
    // The result is read before deleteLater; a close without result only removes the dialog.
    const std::optional<VekGeneratorDeliverySelection> selection = withResult ? dialog->result() : std::nullopt;
    dialog->deleteLater();
    emit deliveryDialogChanged();
    if (selection)
        detached(generate(m_deliveryDocuments, *selection));
}

QCoro::Task<> VekGeneratorScreenState::generate(QStringList documentKeys, VekGeneratorDeliverySelection selection)
{
    QPointer self(this);
    // A second run while one is going returns without touching the busy flag.
    if (m_isGenerating)
        co_return;
    setBusy(&m_isGenerating, true);
    // From here on the generation runs from copies: the user may leave the page while it runs (a
    // local generation takes minutes), and its file is still saved and its outcome told.
    const UserAction action(this);
    const VekGeneratorApi api = m_generatorApi;
    // The count feeds the file name choice and deliveredCount's reading of the server answer.
    const qint64 chosen = documentKeys.size();
    // One document gives a file named after that document and the project ID; several give an
    // archive named after the project ID and project name.
    const VekGeneratorDocument *single = chosen == 1 ? findVekGeneratorDocument(documentKeys.first()) : nullptr;
    const QString fileName = single ? documentOutputFilename(*single, m_projectId->text())
                                    : archiveOutputFilename(m_projectId->text(), m_projectName->text());
    const QString doneText =
        single ? single->title + QStringLiteral(" er generert.") : QStringLiteral("VEK-dokumentene er generert.");
    QString message;
    try {
        const Json payload = buildVekGeneratorPayload(documentKeys);
        if (selection.mode == VekGeneratorDeliveryMode::Project) {
            // In project mode a missing job becomes this message through the std::exception
            // branch.
            if (!selection.job)
                throw std::runtime_error("Velg et prosjekt først.");
            // payload and selection live in this frame until the awaited request ends, so capture
            // by reference is valid.
            auto writing = action.start([&] { return api.generateDocumentsToJob(selection.job->id, payload); });
            const Json answer = co_await std::move(writing);
            message = savedToJobText(deliveredCount(answer, chosen), selection.job->title);
        } else {
            // A cancelled save picker throws "Lagring ble avbrutt.", which becomes the message
            // shown.
            const QByteArray bytes = co_await api.generateDocuments(payload);
            co_await saveGeneratedVekDocument(bytes, fileName);
            message = doneText;
        }
    } catch (const ApiException &error) {
        message = error.message();
    } catch (const std::exception &error) {
        // A blank text after removing the exception prefix falls back to the general failure
        // message.
        message = text::withoutExceptionPrefix(QString::fromUtf8(error.what()));
        if (text::isBlank(message))
            message = QStringLiteral("Kunne ikke generere VEK-dokumenter akkurat nå.");
    } catch (...) {
        message = QStringLiteral("Kunne ikke generere VEK-dokumenter akkurat nå.");
    }
    if (!self) {
        // With the page gone, the outcome goes to the UserAction instead of a snack bar.
        action.report(message);
        co_return;
    }
    showSnackBar(message);
    setBusy(&m_isGenerating, false);
}

QCoro::Task<> VekGeneratorScreenState::saveGeneratedVekDocument(QByteArray bytes, QString fileName)
{
    // The working copy first, in a folder only this user may enter.
    const QString folder = privatefiles::privateTempFolder(QStringLiteral("vek_generator"),
                                                           QStringLiteral("Kunne ikke opprette mappen for VEK-dokumenter."));
    // The working copy is written before the picker opens, so the bytes are on disk even if the
    // user cancels.
    privatefiles::writeWholeFile(QDir(folder).filePath(fileName), bytes);
    const QString target =
        co_await PlatformServices::instance().pickSaveFile(QStringLiteral("Lagre VEK-dokumenter"), fileName, {});
    // An empty target means the picker was cancelled; the thrown text reaches the user through
    // generate.
    if (target.isEmpty())
        throw std::runtime_error("Lagring ble avbrutt.");
    privatefiles::writeWholeFile(target, bytes);
}

} // namespace vek
