/*
 * Implements the risk analysis page's edits of its work-permit checklists, other risks,
 * participant signatures and the confirmation of the whole analysis. Each edit first checks the
 * load flag and the position, then changes the in-memory Json list and emits the list's change
 * signal. Lists whose rows hold the control that made the change are signalled through
 * notifyLater. Every change then schedules a debounced save. Opening and removing a checklist run
 * as detached coroutines that check a QPointer after each wait, so they stop quietly once the page
 * is gone. The confirmation stamp is read from the signatures; it enables the PDF and locks
 * verifications made before it.
 */
#include "RiskAnalysisScreenState.h"

#include "ChecklistRules.h"
#include "RiskAnalysisIo.h"
#include "RiskDocumentRows.h"
#include "RiskRules.h"
#include "RiskStateDocument.h"
#include "SignatureDrawing.h"
#include "Navigator.h"
#include "json/JsonDocumentValue.h"
#include "models/SoloWorkNames.h"
#include "text/Text.h"
#include "UserAction.h"
#include "platform/Wakeup.h"
#include "services/jobs/KeptSaves.h"

#include <algorithm>

#include <utility>

// The entries of the risk analysis the user adds and edits: the work-permit checklists, the other
// risks, the participants with their signatures and verifications, and the confirmation of the
// whole analysis.

namespace vek {

using riskdoc::keepKind;
using riskdoc::nowText;
using riskdoc::textOf;

// ---------------------------------------------------------------------------------------------
// Checklists

QStringList RiskAnalysisScreenState::checklistTemplates() const
{
    return checklist::templateNames();
}

QString RiskAnalysisScreenState::checklistTemplate() const
{
    // A stored work type that is no longer among the template names falls back to the default, so
    // the picker always shows an existing template.
    return checklist::templateNames().contains(m_selectedSjaWorkType) ? m_selectedSjaWorkType
                                                                       : checklist::defaultWorkType();
}

QVariantList RiskAnalysisScreenState::checklists() const
{
    return riskrows::checklistRows(m_selectedChecklists);
}

void RiskAnalysisScreenState::setChecklistTemplate(const QString &name)
{
    // Every non-empty pick appends a new entry. Picking the same template twice gives two entries,
    // each named by checklist::nextDisplayName from the list as it stands.
    if (name.isEmpty())
        return;
    m_selectedSjaWorkType = name;
    const QString displayName = checklist::nextDisplayName(m_selectedChecklists, name);
    m_selectedChecklists.push_back(checklist::newEntry(name, displayName, nowText()));
    emit documentChanged();
    scheduleSave();
}

void RiskAnalysisScreenState::openChecklist(int index)
{
    // The coroutine lambda takes the page as a QPointer by value, so its frame does not hold a
    // dangling this. Nobody awaits the task, so any exception is swallowed here.
    [](QPointer<RiskAnalysisScreenState> self, int index) -> QCoro::Task<> {
        try {
            if (self)
                co_await self->runOpenChecklist(index);
        } catch (...) {
        }
    }(this, index);
}

QCoro::Task<> RiskAnalysisScreenState::runOpenChecklist(int index)
{
    QPointer self(this);
    if (index < 0 || index >= int(m_selectedChecklists.size()))
        co_return;
    // A copy, because the list may be replaced by a reload while the checklist page is open.
    Json entry = m_selectedChecklists.at(std::size_t(index));
    const QString baseName = textOf(entry, "base_name");
    const QString displayName =
        checklist::stringValue(entry, "display_name").value_or(checklist::defaultDisplayName(baseName));
    const QString route = checklist::routeFor(baseName);
    if (route.isEmpty()) {
        showSnackBar(QStringLiteral("Sjekklisteskjema for ") + baseName + QStringLiteral(" kommer snart."));
        co_return;
    }
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    // Without a job, 0 is passed as the job id to the route argument and to the choice filter.
    const std::int64_t jobId = m_job ? m_job->id : 0;
    QVariant result;
    // Runs once per opening of the checklist page. It repeats only when a kept-state choice for
    // this job closed the page, reopening it on the freshly loaded entry.
    for (;;) {
        const QStringList otherSoloWorkNames = solowork::otherSoloWorkNames(
            m_selectedChecklists, solowork::soloWorkEntriesFor(m_selectedChecklists, displayName));
        const QVariant argument = checklist::routeArgument(baseName, displayName, entry, jobId, otherSoloWorkNames);
        // The user's choice for the job's kept edits, made on the checklist page, closes it (its
        // frame): this page reads the job's state again, and the checklist opens again on its entry
        // as read then. What the page showed before the choice is not merged.
        bool chosen = false;
        // If the page is destroyed while awaiting, this object is the connection's context, so the
        // connection goes with it and the lambda never touches chosen after the frame ends.
        const QMetaObject::Connection choice =
            connect(&KeptSaves::instance(), &KeptSaves::choiceMade, this,
                    [&chosen, jobId](const QString &, std::int64_t job, KeptKind kind) {
                        chosen = chosen || (job == jobId && kind == KeptKind::State);
                    });
        QCoro::Task<QVariant> opened = navigator->pushNamed(route, argument);
        result = co_await std::move(opened);
        if (!self)
            co_return;
        disconnect(choice);
        if (!chosen)
            break;
        // The choice also starts a reload through the constructor's handler. Each statusChanged
        // wakes this loop to recheck m_loading until the reload is done.
        while (m_loading) {
            Wakeup loadEnded;
            loadEnded.on(this, &RiskAnalysisScreenState::statusChanged);
            co_await loadEnded;
            if (!self)
                co_return;
        }
        // Entries are matched by display_name. After the reload the old Json copy is stale, but
        // the name still identifies the checklist.
        const auto fresh = std::find_if(m_selectedChecklists.begin(), m_selectedChecklists.end(), [&entry](const Json &candidate) {
            return candidate.is_object() && candidate.value("display_name", Json()) == entry.value("display_name", Json());
        });
        // The page is reopened only if this page is still on top of its navigator.
        navigator = OwnPage(this).navigatorIfCurrent();
        // Stops if the reload failed, if the checklist vanished from the reloaded state, or if the
        // page is no longer current.
        if (!m_loaded || fresh == m_selectedChecklists.end() || !navigator)
            co_return;
        entry = *fresh;
    }
    // When the checklist page gives back no map, the entry stays as it was.
    std::optional<Json> returned = checklist::returnedMap(result);
    if (!returned)
        co_return;
    // The entry as it stands now (edits made meanwhile count) gives the kinds of the values.
    Json current = entry;
    for (const Json &candidate : m_selectedChecklists) {
        if (candidate.is_object() && candidate.value("display_name", Json()) == entry.value("display_name", Json())) {
            current = candidate;
            break;
        }
    }
    // An ordered entry from a page's C++ state already has its kinds; a map from QML gets them back.
    const bool ordered = result.metaType() == QMetaType::fromType<JsonDocumentValue>();
    const Json normalized =
        checklist::normalizedReturn(ordered ? std::move(*returned) : keepKind(current, std::move(*returned)));
    // The entry as it was opened identifies which checklist receives the returned values.
    m_selectedChecklists = checklist::mergeReturn(m_selectedChecklists, entry, normalized, nowText());
    emit documentChanged();
    scheduleSave();
}

void RiskAnalysisScreenState::removeSelectedChecklist(const QString &displayName)
{
    [](QPointer<RiskAnalysisScreenState> self, QString name) -> QCoro::Task<> {
        try {
            if (self)
                co_await self->runRemoveSelectedChecklist(name);
        } catch (...) {
        }
    }(this, displayName);
}

QCoro::Task<> RiskAnalysisScreenState::runRemoveSelectedChecklist(QString displayName)
{
    QPointer self(this);
    // Ending the follow-up (a look-up, then the write) and the save that drops the checklist are
    // one action; the save's own hold takes over when it is scheduled. When the page closes while
    // the follow-up ends, the action saves the removal itself, after the page's last save.
    const UserAction action(this);
    // Copied before any wait. m_handedOver is filled by handOverLastSave when the page is popped
    // or destroyed, and these copies stay valid after the page itself is gone.
    const std::shared_ptr<std::optional<JobStateModel>> handedOver = m_handedOver;
    const std::shared_ptr<JobStateApi> stateApi = m_jobStateApi;
    const Json *found = nullptr;
    for (const Json &entry : m_selectedChecklists) {
        if (entry.is_object() && textOf(entry, "display_name") == displayName) {
            found = &entry;
            break;
        }
    }
    // Only a solo-work checklist of a loaded job needs its follow-up ended. Every other checklist
    // is removed at once below.
    if (found && m_job && text::trim(json::readAnyAsText(*found, "base_name")) == QLatin1String("Alenearbeid")) {
        Json contact = found->value("contact_user_id", Json());
        const QStringList others = solowork::otherSoloWorkNames(
            m_selectedChecklists, solowork::soloWorkEntriesFor(m_selectedChecklists, displayName));
        const std::int64_t jobId = m_job->id;
        bool failed = false;
        try {
            // The contact id is moved into the lambda's call, so it is used by this one write
            // only.
            auto writing = action.start([&] {
                return riskio::stopSoloWork(m_soloWorkApi, jobId, displayName, std::move(contact), others);
            });
            co_await std::move(writing);
        } catch (...) {
            failed = true;
        }
        // If the page is alive and has handed nothing over, a failed stop is shown. The entry is
        // then removed locally by the code below.
        if (self && !*handedOver) {
            if (failed)
                showSnackBar(soloWorkStopFailedText());
        } else {
            // Here the page is gone or has already handed over its last save, so a failure is
            // reported through the user action instead of the page's snackbar.
            if (failed)
                action.report(soloWorkStopFailedText());
            if (!*handedOver)
                co_return; // the page had nothing loaded to save
            try {
                // Saves the handed-over document without the checklist, queued after the page's
                // own last save.
                co_await riskio::saveRemovalAfterClose(stateApi, jobId, **handedOver, displayName);
            } catch (...) {
                action.report(saveFailedText());
            }
            co_return;
        }
    }
    m_selectedChecklists = checklist::withoutDisplayName(m_selectedChecklists, displayName);
    emit documentChanged();
    scheduleSave();
}

// ---------------------------------------------------------------------------------------------
// Other risks

void RiskAnalysisScreenState::addOtherRisk()
{
    if (!m_loaded)
        return;
    // The new risk is numbered one past the current count: with 3 risks it gets 4.
    m_otherRisks.push_back(risk::newOtherRisk(int(m_otherRisks.size()) + 1, nowText()));
    notifyLater(&RiskAnalysisScreenState::otherRisksChanged);
    scheduleSave();
}

void RiskAnalysisScreenState::updateOtherRisk(int position, const QString &key, const QString &text)
{
    // Only these five fields can be edited; any other key is ignored.
    static const QStringList keys{QStringLiteral("task"), QStringLiteral("risk"), QStringLiteral("action"),
                                  QStringLiteral("consequence"), QStringLiteral("likelihood")};
    if (!m_loaded || position < 0 || position >= int(m_otherRisks.size()) || !keys.contains(key))
        return;
    Json record = m_otherRisks.at(std::size_t(position));
    const std::string name = json::toStd(key);
    // The text fields report the text the card was built with too: that is no edit.
    if (record.is_object() && record.contains(name) && record[name].is_string()
        && json::toQString(record[name].get_ref<const std::string &>()) == text)
        return;
    record[name] = json::toStd(text);
    // The record is normalized again after each field change, stamped with the current time.
    m_otherRisks[std::size_t(position)] = risk::normalizeOtherRisk(record, nowText());
    // The card's fields already show a typed text; only a level changes what the card shows.
    if (key == QLatin1String("consequence") || key == QLatin1String("likelihood"))
        notifyLater(&RiskAnalysisScreenState::otherRisksChanged);
    scheduleSave();
}

void RiskAnalysisScreenState::toggleOtherRiskCollapsed(int position)
{
    if (!m_loaded || position < 0 || position >= int(m_otherRisks.size()))
        return;
    Json &record = m_otherRisks[std::size_t(position)];
    const auto collapsed = record.find("collapsed");
    // A missing or non-boolean flag counts as expanded, so the first toggle collapses the card.
    const bool was = collapsed != record.end() && collapsed->is_boolean() && collapsed->get<bool>();
    record["collapsed"] = !was;
    notifyLater(&RiskAnalysisScreenState::otherRisksChanged);
    scheduleSave();
}

void RiskAnalysisScreenState::removeOtherRisk(int position)
{
    if (!m_loaded || position < 0 || position >= int(m_otherRisks.size()))
        return;
    // Removal shifts every later risk down one position.
    m_otherRisks.erase(m_otherRisks.begin() + position);
    notifyLater(&RiskAnalysisScreenState::otherRisksChanged);
    scheduleSave();
}

QVariantList RiskAnalysisScreenState::otherRisks() const
{
    return riskrows::otherRiskRows(m_otherRisks);
}

// ---------------------------------------------------------------------------------------------
// Participants

QString RiskAnalysisScreenState::signatureProblem(const QString &name, const QString &drawing)
{
    // The name is checked before the drawing, so an empty name is reported even when the pad is
    // also empty.
    if (text::trim(name).isEmpty())
        return QStringLiteral("Skriv inn navn før du legger til signatur.");
    // A drawing counts only if it deserializes to at least one point; text that yields no point is
    // refused the same way as an empty pad.
    if (!signature::hasPoint(signature::deserialize(drawing)))
        return QStringLiteral("Tegn signatur før du legger til.");
    return QString();
}

bool RiskAnalysisScreenState::addSignature(const QString &name, const QString &drawing)
{
    // Refused input shows its reason and returns false, so the dialog can stay open.
    const QString problem = signatureProblem(name, drawing);
    if (!problem.isEmpty()) {
        showSnackBar(problem);
        return false;
    }
    // Written afresh from the points, so the stored text is always in the pad's own form.
    m_signatures.push_back(
        risk::newSignature(name, signature::serialize(signature::deserialize(drawing)), nowText()));
    notifyLater(&RiskAnalysisScreenState::signaturesChanged);
    scheduleSave();
    showSnackBar(QStringLiteral("Signatur lagt til."));
    return true;
}

bool RiskAnalysisScreenState::isVerificationLockedByLastRiskAnalysis(const QString &stamp) const
{
    // Whether a stamp is locked is decided against the analysis' confirmation time.
    return risk::isVerificationLocked(stamp, riskAnalysisConfirmedAt());
}

void RiskAnalysisScreenState::verifySignature(int position)
{
    if (!m_loaded || position < 0 || position >= int(m_signatures.size()))
        return;
    m_signatures[std::size_t(position)] = risk::verified(m_signatures.at(std::size_t(position)), nowText());
    notifyLater(&RiskAnalysisScreenState::signaturesChanged);
    scheduleSave();
}

void RiskAnalysisScreenState::removeSignatureVerificationAt(int position, const QString &stamp)
{
    // A locked verification is left as it is, without any message to the user.
    if (!m_loaded || position < 0 || position >= int(m_signatures.size()) || isVerificationLockedByLastRiskAnalysis(stamp))
        return;
    // Only the verification with the given stamp is removed; the signature itself remains.
    m_signatures[std::size_t(position)] = risk::withoutVerification(m_signatures.at(std::size_t(position)), stamp);
    notifyLater(&RiskAnalysisScreenState::signaturesChanged);
    scheduleSave();
}

void RiskAnalysisScreenState::removeSignature(int position)
{
    if (!m_loaded || position < 0 || position >= int(m_signatures.size()))
        return;
    m_signatures.erase(m_signatures.begin() + position);
    notifyLater(&RiskAnalysisScreenState::signaturesChanged);
    scheduleSave();
}

QSizeF RiskAnalysisScreenState::signatureDialogSize(qreal screenWidth, qreal screenHeight)
{
    // Sized from the screen given by the caller, with no state of the page involved.
    return signature::dialogSize(QSizeF(screenWidth, screenHeight));
}

QVariantList RiskAnalysisScreenState::signatures() const
{
    return riskrows::signatureRows(m_signatures, riskAnalysisConfirmedAt());
}

int RiskAnalysisScreenState::verifiedCount() const
{
    // The count is taken from the signature list itself.
    return riskrows::verifiedCount(m_signatures);
}

// ---------------------------------------------------------------------------------------------
// Confirming the analysis

std::optional<QString> RiskAnalysisScreenState::riskAnalysisConfirmedAt() const
{
    // Not a stored field: the confirmation time is derived from the signatures each time it is
    // asked for.
    return risk::riskAnalysisConfirmedAt(m_signatures);
}

QString RiskAnalysisScreenState::confirmedAtText() const
{
    // An unconfirmed analysis formats an empty string.
    return formatTimestamp(riskAnalysisConfirmedAt().value_or(QString()));
}

bool RiskAnalysisScreenState::canGeneratePdf() const
{
    const std::optional<QString> confirmedAt = riskAnalysisConfirmedAt();
    // A confirmation that is present but empty does not count.
    return confirmedAt && !confirmedAt->isEmpty();
}

bool RiskAnalysisScreenState::hasMinimumRiskBasis() const
{
    // Both the confirmed ABRAs and the other risks count, along with whether an ABRA is selected,
    // so either route can satisfy the basis.
    return risk::hasMinimumRiskBasis(m_confirmedAbras, m_selectedAbraId.has_value(), m_otherRisks);
}

void RiskAnalysisScreenState::confirmRiskAnalysis()
{
    if (!m_loaded)
        return;
    // The basis is checked before the participants. When an ABRA is selected, the message asks to
    // confirm it; otherwise it asks to choose an ABRA or add a risk point.
    if (!hasMinimumRiskBasis()) {
        showSnackBar(m_selectedAbraId
                         ? QStringLiteral("Bekreft valgt ABRA med \"Lest og forstått\" før du går videre.")
                         : QStringLiteral("Velg og bekreft en ABRA, eller opprett minst 1 SJA-punkt først."));
        return;
    }
    if (m_signatures.empty()) {
        showSnackBar(QStringLiteral("Legg til minst én deltaker før bekreftelse."));
        return;
    }
    // Confirming stamps the signatures with the current time. This stamp is what
    // riskAnalysisConfirmedAt reads afterwards.
    m_signatures = risk::stamped(m_signatures, nowText());
    notifyLater(&RiskAnalysisScreenState::signaturesChanged);
    scheduleSave();
}

} // namespace vek
