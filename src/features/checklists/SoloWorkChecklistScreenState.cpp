/*
 * Keeps the state of one solo-work checklist page: four check points with notes, a chosen
 * follow-up contact and the follow-up session on the server, plus the flags and texts the UI binds
 * to. start() reads the stored entry once, then loads the user directory, the job's offline status
 * and, queued, the current server session. Every change goes through changedState, which re-arms a
 * single-shot overdue timer and emits changed. Activation, check-in and deactivation are
 * coroutines that copy what they need before waiting and drop their result once the page is
 * closing. Approval needs a confirmation answer, waits for any follow-up request still running,
 * ends the follow-up and then closes the page once with the payload from buildPayload.
 */
#include "SoloWorkChecklistScreenState.h"

#include "services/saves/PendingSaves.h"

#include "Navigator.h"
#include "SoloWorkRules.h"
#include "config/Durations.h"
#include "json/JsonDocumentValue.h"
#include "platform/PushNotificationsService.h"
#include "services/net/ApiException.h"
#include "services/auth/AuthSession.h"
#include "services/net/DetachedTask.h"
#include "services/jobs/OfflineJobStore.h"
#include "services/jobs/SoloWorkApi.h"
#include "services/saves/PendingSaves.h"
#include "services/auth/UserDirectoryApi.h"
#include "text/Text.h"

#include <QPointer>
#include <QVariantMap>

#include <chrono>
#include <string>

namespace vek {

namespace {

// Shared by activation and deactivation, which both refuse to reach the server while the job is in
// offline mode.
QString offlineFollowUpText()
{
    return QStringLiteral("Oppfølging av kommunikasjon er deaktivert når prosjektet er satt i offline-modus.");
}

// Stored in m_followUpProblem when the activation named no session and no running session with an
// id was found afterwards.
QString activationNotFoundText()
{
    return QStringLiteral("Fant ikke oppfølgingen på serveren etter aktiveringen, så den vises ikke som aktiv. "
                          "Prøv igjen.");
}

// The caller passes a trimmed name; an empty one gives the generic text, otherwise the name fills
// %1.
QString activatedText(const QString &contactName)
{
    return contactName.isEmpty() ? QStringLiteral("Oppfølging aktivert.")
                                 : QStringLiteral("Oppfølging aktivert for %1.").arg(contactName);
}

// The fixed prefix is joined to a reason, either a not-found text or the text of the caught
// exception.
QString checkInNotSentText(const QString &reason)
{
    return QStringLiteral("Kunne ikke sende Alt bra: ") + reason;
}

// An integer under that key; none when missing, null or of another kind.
std::optional<std::int64_t> integerOf(const Json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || !json::isInteger(*it))
        return std::nullopt;
    // Unsigned numbers are read through uint64_t and then converted to int64_t.
    if (it->is_number_unsigned())
        return std::int64_t(it->get<std::uint64_t>());
    return it->get<std::int64_t>();
}

// Only a real JSON boolean true counts; a number 1 or a string gives false.
bool isTrue(const Json &object, const char *key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_boolean() && it->get<bool>();
}

// A missing key gives an empty QString; any present value, also a non-string, is turned into text
// by json::anyAsText.
QString textFormOf(const Json &object, const char *key)
{
    const auto it = object.find(key);
    return it == object.end() ? QString() : json::anyAsText(*it);
}

// The page is still shown: neither gone nor closing. A request that ends after the page has closed
// changes nothing on it and tells nothing.
bool shown(const QPointer<SoloWorkChecklistScreenState> &self)
{
    return self && !self->isClosing();
}

// None when nobody is signed in, so comparisons with contact ids and the directory filter then
// treat nobody as the current user.
std::optional<std::int64_t> signedInUserId()
{
    const std::optional<UserProfile> &user = AuthSession::currentUser();
    return user ? std::optional<std::int64_t>(user->id) : std::nullopt;
}

} // namespace

// Built once on first use; buildPayload writes these texts, in this order, as the entry's points
// array.
const QStringList &SoloWorkChecklistScreenState::checkPointTexts()
{
    static const QStringList texts = {
        QStringLiteral("Er det vurdert om arbeidet kan planlegges eller organiseres slik at alenearbeid unngås?"),
        QStringLiteral("Er det gjennomført en relevant risikovurdering, og er ABRA gjennomgått før arbeidet starter?"),
        QStringLiteral("Er reiserute, forventet varighet og plan for oppfølging avklart og kommunisert?"),
        QStringLiteral("Dersom appen ikke kan benyttes, er alternative kommunikasjonsmidler og eskaleringsrutiner "
                       "avklart og tilgjengelige?"),
    };
    return texts;
}

// Built once like checkPointTexts; requiredNotesCompleted demands only the first three notes.
const QStringList &SoloWorkChecklistScreenState::noteLabelTexts()
{
    static const QStringList texts = {
        QStringLiteral("Hva er vurdert?"),
        QStringLiteral("Beskriv kort de identifiserte risikoene ved alenearbeidet"),
        QStringLiteral("Beskriv oppfølgingsplanen"),
        QStringLiteral("Beskriv alternative kommunikasjonsmidler"),
    };
    return texts;
}

// Each page makes its own service objects behind shared_ptr, so a coroutine can copy the pointer
// and keep the object alive across a wait even if the page is destroyed.
SoloWorkChecklistScreenState::SoloWorkChecklistScreenState(QObject *parent)
    : QObject(parent)
    , m_directoryApi(std::make_shared<UserDirectoryApi>())
    , m_offlineStore(std::make_shared<OfflineJobStore>())
    , m_soloWorkApi(std::make_shared<SoloWorkApi>())
{
    // Single-shot because each state change computes a new deadline; its timeout calls
    // changedState, which re-reads overdue() and arms the next wait if there is one.
    m_overdueTimer.setSingleShot(true);
    connect(&m_overdueTimer, &QTimer::timeout, this, &SoloWorkChecklistScreenState::changedState);
}

SoloWorkChecklistScreenState::~SoloWorkChecklistScreenState() = default;

// Runs once: after m_loaded is set a second call does nothing. Without usable
// SoloWorkChecklistArgs the page uses default names, an empty entry and no job id, and neither the
// offline check nor the session look-up is started.
void SoloWorkChecklistScreenState::start(const QVariant &argument)
{
    if (m_loaded)
        return;
    std::optional<SoloWorkChecklistArgs> args;
    if (argument.canConvert<SoloWorkChecklistArgs>())
        args = argument.value<SoloWorkChecklistArgs>();
    m_hasArguments = args.has_value();
    m_heading = args ? args->baseName : QStringLiteral("Sjekkliste");
    m_displayName = args ? args->displayName : QStringLiteral("Alenearbeid - 1");
    // A payload that is not a JSON object is replaced by an empty one, so every key below simply
    // misses and the fields take their empty values.
    const Json entry = args && args->payload.is_object() ? args->payload : Json::object();
    if (args) {
        m_jobId = args->jobId;
        m_otherChecklistNames = args->otherChecklistNames;
        m_readOnlyReason = args->readOnlyReason;
    }

    // loadDirectoryUsers reads m_jobId before its first wait, so it has to start after m_jobId is
    // assigned above.
    detached(loadDirectoryUsers());
    if (args)
        detached(loadOfflineStatus(args->jobId));

    m_completed = isTrue(entry, "completed");
    // Keys are 1-based: index 0 reads check_1 and note_1, index 2 reads check_3 and note_3.
    for (std::size_t i = 0; i < m_checks.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        m_checks[i] = isTrue(entry, ("check_" + n).c_str());
        m_notes[i] = textFormOf(entry, ("note_" + n).c_str());
    }
    m_contactUserId = integerOf(entry, "contact_user_id");
    m_contactUserName = textFormOf(entry, "contact_user_name");
    m_sessionId = integerOf(entry, "session_id");
    // The older key solo_work_session_id is used only when session_id is absent or null; a
    // session_id of another kind, such as a string, blocks that fallback and leaves no id.
    if (!m_sessionId) {
        const auto stored = entry.find("session_id");
        if (stored == entry.end() || stored->is_null())
            m_sessionId = integerOf(entry, "solo_work_session_id");
    }
    m_monitoringActive = isTrue(entry, "monitoring_active");
    const auto interval = entry.find("check_in_interval_minutes");
    // coerceCheckInInterval gets a pointer to the raw value, or null when the key is absent, and
    // turns it into minutes.
    m_checkInIntervalMinutes = solowork::coerceCheckInInterval(interval == entry.end() ? nullptr : &*interval);
    m_lastCheckInAt = DateTime::parseIso(textFormOf(entry, "last_check_in_at"));

    // m_loaded is set before the signals so handlers already see a loaded page; changedState also
    // arms the overdue timer from the stored check-in time.
    m_loaded = true;
    emit loadedChanged();
    changedState();

    // The session on the server may have moved on since the entry was stored: look it up once the
    // page stands.
    if (args) {
        QPointer self(this);
        // Queued, so the look-up starts after start() has returned; the QPointer stops it when the
        // page was destroyed in between.
        QMetaObject::invokeMethod(
            this, [self] {
                if (self)
                    detached(self->hydrateActiveSession());
            },
            Qt::QueuedConnection);
    }
}

// The single update point: the overdue deadline is recomputed before listeners are told, so a
// bound overdue() and the timer agree.
void SoloWorkChecklistScreenState::changedState()
{
    rearmOverdueTimer();
    emit changed();
}

// Any pending wait is stopped first; a new one starts only when millisecondsUntilOverdue gives a
// value, so an inactive follow-up leaves the timer off.
void SoloWorkChecklistScreenState::rearmOverdueTimer()
{
    m_overdueTimer.stop();
    if (const std::optional<std::int64_t> wait = solowork::millisecondsUntilOverdue(
            m_monitoringActive, m_lastCheckInAt, m_checkInIntervalMinutes, DateTime::nowLocal()))
        durations::start(m_overdueTimer, std::chrono::milliseconds(*wait));
}

// Copies every flag into a QVariantList in index order for the UI.
QVariantList SoloWorkChecklistScreenState::checks() const
{
    QVariantList out;
    for (bool value : m_checks)
        out.append(value);
    return out;
}

// Only the first three checks are required; any further check point is optional for activation and
// approval.
bool SoloWorkChecklistScreenState::allChecksCompleted() const
{
    return m_checks[0] && m_checks[1] && m_checks[2];
}

// A note counts as filled only after trimming, so a note of spaces alone fails; the fourth note is
// optional.
bool SoloWorkChecklistScreenState::requiredNotesCompleted() const
{
    for (std::size_t i = 0; i < 3; ++i) {
        if (text::trim(m_notes[i]).isEmpty())
            return false;
    }
    return true;
}

// Approval also needs a contact and proof the follow-up was used at some point: a session id, any
// check-in time or an active follow-up. Example: checks and notes done and a contact chosen, but
// never activated and no session id, gives false.
bool SoloWorkChecklistScreenState::canApprove() const
{
    const bool followUpUsed = m_sessionId.has_value() || m_lastCheckInAt.has_value() || m_monitoringActive;
    return allChecksCompleted() && requiredNotesCompleted() && m_contactUserId.has_value() && followUpUsed;
}

// The signed-in user is the contact of a running session with a known id; such a user cannot save
// the checklist, and the contact is locked for them.
bool SoloWorkChecklistScreenState::isCurrentUserMonitor() const
{
    const std::optional<std::int64_t> me = signedInUserId();
    return m_monitoringActive && me && m_contactUserId == me && m_sessionId.has_value();
}

// Each allowed interval becomes a map with value and label; the minutes are narrowed to int for
// the UI.
QVariantList SoloWorkChecklistScreenState::intervalChoices() const
{
    QVariantList out;
    for (std::int64_t minutes : solowork::checkInIntervals())
        out.append(QVariantMap{{QStringLiteral("value"), int(minutes)},
                               {QStringLiteral("label"), solowork::formatCheckInInterval(minutes)}});
    return out;
}

// The interval can change only before a follow-up runs: online, on an unapproved checklist and not
// during the session look-up at start.
bool SoloWorkChecklistScreenState::intervalEnabled() const
{
    return !m_isOfflineMode && !m_completed && !m_monitoringActive && !m_isHydratingSession;
}

bool SoloWorkChecklistScreenState::contactLocked() const
{
    // While a session runs the server keeps its contact: a new choice here would not reach it.
    return m_isOfflineMode || m_completed || isCurrentUserMonitor() || m_monitoringActive;
}

// The directory without the signed-in user, who cannot be their own contact; with nobody signed in
// every user is listed.
QList<UserProfile> SoloWorkChecklistScreenState::listedUsers() const
{
    const std::optional<std::int64_t> me = signedInUserId();
    QList<UserProfile> out;
    for (const UserProfile &user : m_users) {
        if (!me || user.id != *me)
            out.append(user);
    }
    return out;
}

// Matching is left to resolveSelectedContactUserId, which gets both the stored id and the stored
// name.
std::optional<std::int64_t> SoloWorkChecklistScreenState::resolvedContactUserId() const
{
    return solowork::resolveSelectedContactUserId(listedUsers(), m_contactUserId, m_contactUserName);
}

// First the resolved id is looked up among listed users; failing that, a profile is made from the
// stored id and a non-blank name, so a contact missing from the directory, e.g. after a failed
// load, still shows. The made profile leaves email at its default.
std::optional<UserProfile> SoloWorkChecklistScreenState::shownContact() const
{
    const QList<UserProfile> users = listedUsers();
    if (const std::optional<std::int64_t> id = solowork::resolveSelectedContactUserId(users, m_contactUserId,
                                                                                       m_contactUserName)) {
        for (const UserProfile &user : users) {
            if (user.id == *id)
                return user;
        }
    }
    if (m_contactUserId && !text::isBlank(m_contactUserName)) {
        UserProfile made;
        made.id = *m_contactUserId;
        made.fullName = m_contactUserName;
        made.admin = 0;
        made.isActive = true;
        return made;
    }
    return std::nullopt;
}

// No contact gives the search placeholder; otherwise the name with the email in brackets, where a
// made profile shows its default email.
QString SoloWorkChecklistScreenState::shownContactText() const
{
    const std::optional<UserProfile> contact = shownContact();
    if (!contact)
        return QStringLiteral("Søk etter navn eller e-post");
    return contact->fullName + QStringLiteral(" (") + contact->email + QLatin1Char(')');
}

// During an approval it is always off. While followUpRunning() holds the button only ends the
// follow-up, so approval state and checks no longer matter; starting one needs the first three
// checks on an unapproved checklist.
bool SoloWorkChecklistScreenState::followUpEnabled() const
{
    if (m_isApproving)
        return false;
    if (followUpRunning())
        return !m_isUpdatingMonitoring && !m_isOfflineMode;
    return !m_isUpdatingMonitoring && !m_isOfflineMode && !m_completed && allChecksCompleted();
}

// Ignores offline mode and approval state; deactivateMonitoringTask itself reports offline mode
// and refuses during an approval.
bool SoloWorkChecklistScreenState::monitorDeactivateEnabled() const
{
    return !m_isUpdatingMonitoring && m_monitoringActive && !m_isHydratingSession;
}

// Needs an active follow-up and no check-in, approval or session look-up in progress; the session
// id is resolved in checkInTask if missing.
bool SoloWorkChecklistScreenState::checkInEnabled() const
{
    return !m_isOfflineMode && m_monitoringActive && !m_isCheckingIn && !m_isHydratingSession && !m_isApproving;
}

// Uses the current local time on each call; the overdue timer calls changedState at the deadline
// so the UI reads this again then.
bool SoloWorkChecklistScreenState::overdue() const
{
    return solowork::isMonitoringOverdue(m_monitoringActive, m_lastCheckInAt, m_checkInIntervalMinutes,
                                         DateTime::nowLocal());
}

QString SoloWorkChecklistScreenState::statusTitle() const
{
    if (m_monitoringActive)
        return overdue() ? QStringLiteral("Aktiv oppfølging - mangler status") : QStringLiteral("Aktiv oppfølging");
    return QStringLiteral("Oppfølging ikke aktivert");
}

// A blank or whitespace-only name asks for a person; otherwise the stored name is shown as is, not
// the directory entry.
QString SoloWorkChecklistScreenState::statusRecipient() const
{
    if (text::trim(m_contactUserName).isEmpty())
        return QStringLiteral("Velg en person som skal følge opp kommunikasjonen.");
    return QStringLiteral("Mottaker: ") + m_contactUserName;
}

// formatDateTime receives the optional check-in time also when none is known.
QString SoloWorkChecklistScreenState::statusLastCheckIn() const
{
    return QStringLiteral("Siste ") + QLatin1Char('"') + QStringLiteral("Alt bra") + QLatin1Char('"')
        + QStringLiteral(": ") + solowork::formatDateTime(m_lastCheckInAt);
}

QString SoloWorkChecklistScreenState::statusInterval() const
{
    return QStringLiteral("Varsel etter: ") + solowork::formatCheckInInterval(m_checkInIntervalMinutes)
        + QStringLiteral(" uten bekreftelse.");
}

// Ignored when content is locked, the index is out of range or the value is unchanged, so
// changedState fires only on a real change.
void SoloWorkChecklistScreenState::setCheck(int index, bool value)
{
    if (contentLocked() || index < 0 || std::size_t(index) >= m_checks.size() || m_checks[std::size_t(index)] == value)
        return;
    m_checks[std::size_t(index)] = value;
    changedState();
}

// Out-of-range indexes give an empty string instead of failing.
QString SoloWorkChecklistScreenState::note(int index) const
{
    return index >= 0 && std::size_t(index) < m_notes.size() ? m_notes[std::size_t(index)] : QString();
}

// Stored untrimmed; trimming happens only in requiredNotesCompleted and buildPayload, so the
// user's spacing stays while typing.
void SoloWorkChecklistScreenState::setNote(int index, const QString &value)
{
    if (contentLocked() || index < 0 || std::size_t(index) >= m_notes.size() || m_notes[std::size_t(index)] == value)
        return;
    m_notes[std::size_t(index)] = value;
    changedState();
}

// Rows come from the listed users filtered by the query; a row is marked selected when its id
// equals the resolved contact id.
QVariantList SoloWorkChecklistScreenState::searchContacts(const QString &query) const
{
    const QList<UserProfile> users = listedUsers();
    const std::optional<std::int64_t> resolved =
        solowork::resolveSelectedContactUserId(users, m_contactUserId, m_contactUserName);
    QVariantList rows;
    for (const UserProfile &user : solowork::filterContacts(users, query)) {
        rows.append(QVariantMap{{QStringLiteral("userId"), qint64(user.id)},
                                {QStringLiteral("fullName"), user.fullName},
                                {QStringLiteral("email"), user.email},
                                {QStringLiteral("isGuest"), user.isGuest},
                                {QStringLiteral("selected"), resolved == user.id}});
    }
    return rows;
}

// Only an id found among listed users is taken, so the signed-in user or an unknown id changes
// nothing; the name is copied from the directory entry.
void SoloWorkChecklistScreenState::chooseContact(qint64 userId)
{
    if (contactLocked())
        return;
    for (const UserProfile &user : listedUsers()) {
        if (user.id == userId) {
            m_contactUserId = user.id;
            m_contactUserName = user.fullName;
            changedState();
            return;
        }
    }
}

// Clears both id and name, so shownContact cannot rebuild a profile from either.
void SoloWorkChecklistScreenState::clearContact()
{
    if (contactLocked())
        return;
    m_contactUserId.reset();
    m_contactUserName.clear();
    changedState();
}

// A minute count outside checkInIntervals is ignored, as is any change while intervalEnabled is
// false.
void SoloWorkChecklistScreenState::setCheckInInterval(int minutes)
{
    if (!intervalEnabled() || !solowork::checkInIntervals().contains(minutes) || m_checkInIntervalMinutes == minutes)
        return;
    m_checkInIntervalMinutes = minutes;
    changedState();
}

// Any failure of the store counts as online. The result is dropped when the page was destroyed
// during the wait.
QCoro::Task<> SoloWorkChecklistScreenState::loadOfflineStatus(std::int64_t jobId)
{
    QPointer self(this);
    std::shared_ptr<OfflineJobStore> store = m_offlineStore;
    bool offline = false;
    try {
        offline = co_await store->isOfflineAvailable(jobId);
    } catch (...) {
        offline = false;
    }
    if (!self)
        co_return;
    m_isOfflineMode = offline;
    changedState();
}

QCoro::Task<> SoloWorkChecklistScreenState::loadDirectoryUsers()
{
    QPointer self(this);
    std::shared_ptr<UserDirectoryApi> api = m_directoryApi;
    // Each call takes a new sequence number. Example: loads 1 and 2 start, 2 finishes first and is
    // applied, then 1 finishes with load != m_directoryLoads and is dropped.
    const quint64 load = ++m_directoryLoads;
    const std::optional<std::int64_t> jobId = m_jobId;
    QList<UserProfile> users;
    try {
        users = co_await api->fetchDirectory(jobId);
    } catch (...) {
        // A failed load, first or later, leaves the list empty; a stored person is still shown
        // from its id and name.
    }
    // Only the latest load counts.
    if (!self || load != m_directoryLoads)
        co_return;
    m_users = users;
    changedState();
}

// Fire-and-forget; the newest load wins through the sequence check in loadDirectoryUsers.
void SoloWorkChecklistScreenState::refreshDirectoryUsers()
{
    detached(loadDirectoryUsers());
}

// Parameters are taken by value so the coroutine keeps its own copies across the wait; a fetch
// error propagates to the caller, and a negative index means no match.
QCoro::Task<std::optional<SoloWorkSession>> SoloWorkChecklistScreenState::lookUpSession(
    std::shared_ptr<SoloWorkApi> api, std::int64_t jobId, QString displayName, QStringList otherChecklistNames)
{
    const QList<SoloWorkSession> sessions = co_await api->fetchCurrentUserSessions();
    const qsizetype index = solowork::findChecklistSession(sessions, jobId, displayName, otherChecklistNames);
    if (index < 0)
        co_return std::nullopt;
    co_return sessions[index];
}

// A page without a job id asks with job id 0.
QCoro::Task<std::optional<SoloWorkSession>> SoloWorkChecklistScreenState::lookUpSession() const
{
    return lookUpSession(m_soloWorkApi, m_jobId.value_or(0), m_displayName, m_otherChecklistNames);
}

// One look-up at a time and only with arguments; on failure the stored entry stays. It ends
// through monitoringRequestEnded so a queued approval or a deferred close can go on.
QCoro::Task<> SoloWorkChecklistScreenState::hydrateActiveSession()
{
    if (m_isHydratingSession || !m_hasArguments)
        co_return;
    QPointer self(this);
    m_isHydratingSession = true;
    changedState();
    std::optional<SoloWorkSession> found;
    try {
        QCoro::Task<std::optional<SoloWorkSession>> looking = lookUpSession();
        found = co_await std::move(looking);
    } catch (...) {
        // The page shows what the entry stored.
    }
    if (!shown(self))
        co_return;
    if (found)
        applySession(*found);
    m_isHydratingSession = false;
    monitoringRequestEnded();
}

void SoloWorkChecklistScreenState::applySession(const SoloWorkSession &session)
{
    // A session whose record leaves out its id, or its contact's name, keeps the ones known here.
    const bool sameContact = m_contactUserId == session.contactUserId;
    // An id of 0 means the record left it out, so the known id stays.
    if (session.id != 0)
        m_sessionId = session.id;
    m_monitoringActive = session.isActive;
    m_lastCheckInAt = session.lastCheckInAt;
    m_contactUserId = session.contactUserId;
    // Example: stored contact 7 with a name, session contact 7 with an empty name keeps the name;
    // session contact 9 with an empty name clears it, since the old name belongs to another
    // person.
    if (!session.contactName.isEmpty() || !sameContact)
        m_contactUserName = session.contactName;
    // The server's interval is fitted to an allowed value instead of being taken as is.
    m_checkInIntervalMinutes = solowork::fitCheckInInterval(session.checkInIntervalMinutes);
    changedState();
}

void SoloWorkChecklistScreenState::applyEnded(const std::optional<SoloWorkSession> &session)
{
    if (session) {
        applySession(*session);
        return;
    }
    // Ended; the answer named no session. What is known of it stays: the request's contact is the
    // other party, which for the follow-up person is the worker, not the session's contact.
    m_monitoringActive = false;
    changedState();
}

void SoloWorkChecklistScreenState::activateMonitoring()
{
    detached(activateMonitoringTask());
}

// Busy, approved, closing or approving pages return silently; offline mode, missing checks and a
// missing contact each tell the user. The request values are copied before the first wait so later
// edits on the page do not change what is sent.
QCoro::Task<> SoloWorkChecklistScreenState::activateMonitoringTask()
{
    if (m_isUpdatingMonitoring || m_completed || m_closing || m_isApproving)
        co_return;
    if (m_isOfflineMode) {
        emit message(offlineFollowUpText());
        co_return;
    }
    if (!allChecksCompleted()) {
        emit message(QStringLiteral("Huk av de tre første punktene før oppfølging av kommunikasjon aktiveres."));
        co_return;
    }
    if (!m_hasArguments || !m_contactUserId) {
        emit message(QStringLiteral("Velg oppfølgingsperson først."));
        co_return;
    }
    QPointer self(this);
    m_isUpdatingMonitoring = true;
    m_followUpProblem.clear();
    changedState();
    std::shared_ptr<SoloWorkApi> api = m_soloWorkApi;
    const std::int64_t jobId = m_jobId.value_or(0);
    const QString displayName = m_displayName;
    const QStringList otherChecklistNames = m_otherChecklistNames;
    const std::int64_t contactId = *m_contactUserId;
    const std::int64_t interval = m_checkInIntervalMinutes;
    QString failure;
    // The write and the look-up after it: held as one.
    const PendingSaves::Hold action = PendingSaves::action();
    try {
        // Sent as active with the chosen interval; the answer may or may not name the session.
        auto writing = action.start([&] { return api->upsertSession(jobId, displayName, contactId, true, interval); });
        std::optional<SoloWorkSession> session = co_await std::move(writing);
        if (!session) {
            // The server took the activation without naming its session. "Alt bra" needs the
            // session's id, so the follow-up shows as running only once the session is found
            // running among the user's sessions.
            try {
                QCoro::Task<std::optional<SoloWorkSession>> looking =
                    lookUpSession(api, jobId, displayName, otherChecklistNames);
                session = co_await std::move(looking);
            } catch (...) {
            }
            // A found session without an id or not running counts as not found, because check-in
            // needs a running session's id.
            if (session && (session->id == 0 || !session->isActive))
                session.reset();
        }
        if (!shown(self))
            co_return;
        if (!session) {
            // Kept in m_followUpProblem for the page rather than sent as a message.
            m_followUpProblem = activationNotFoundText();
        } else {
            applySession(*session);
            refreshDirectoryUsers();
            const QString contactName = text::trim(m_contactUserName);
            // The local alert is awaited before the message; the page may close meanwhile, hence
            // the second shown check.
            co_await IosLocalAlerts::showSoloWorkActivated(contactName, displayName);
            if (!shown(self))
                co_return;
            emit message(activatedText(contactName));
        }
    } catch (const ApiException &error) {
        // An ApiException's own text is shown; any other error gets the generic text below.
        failure = error.message();
    } catch (...) {
        failure = QStringLiteral("Kunne ikke aktivere oppfølging akkurat nå.");
    }
    if (!shown(self))
        co_return;
    if (!failure.isEmpty())
        emit message(failure);
    // Cleared only while the page is shown; monitoringRequestEnded may then start a queued
    // approval or a deferred close.
    m_isUpdatingMonitoring = false;
    monitoringRequestEnded();
}

void SoloWorkChecklistScreenState::checkIn()
{
    detached(checkInTask());
}

QCoro::Task<> SoloWorkChecklistScreenState::checkInTask()
{
    // The button is disabled while one runs, during an approval and on an approved checklist.
    if (m_isCheckingIn || m_completed || m_isApproving)
        co_return;
    if (m_isOfflineMode) {
        emit message(QStringLiteral("Alt bra-oppdatering er deaktivert når prosjektet er satt i offline-modus."));
        co_return;
    }
    QPointer self(this);
    m_isCheckingIn = true;
    changedState();
    std::shared_ptr<SoloWorkApi> api = m_soloWorkApi;
    // Copied so a session id learnt by another request during the waits does not change which
    // session this check-in targets.
    std::optional<std::int64_t> sessionId = m_sessionId;
    QString failure;
    // A look-up and then the check-in: held as one.
    const PendingSaves::Hold action = PendingSaves::action();
    if (!sessionId) {
        // The page never learnt the session's id (an entry stored without it, the session not
        // found as the page opened): it is looked up now; "Alt bra" is sent or the user is told why not.
        std::optional<SoloWorkSession> found;
        try {
            QCoro::Task<std::optional<SoloWorkSession>> looking = lookUpSession();
            found = co_await std::move(looking);
            // A found session with id 0 is treated like no session, since the check-in needs an
            // id.
            if (!found || found->id == 0)
                failure = checkInNotSentText(QStringLiteral("fant ikke oppfølgingen på serveren."));
        } catch (...) {
            // errorText turns whatever was thrown into the reason after the fixed prefix.
            failure = checkInNotSentText(errorText(std::current_exception()));
        }
        if (failure.isEmpty()) {
            // found holds a session with a nonzero id here, because failure stays empty only in
            // that case; the id is used even if the page is no longer shown.
            sessionId = found->id;
            if (shown(self))
                applySession(*found);
        }
    }
    if (failure.isEmpty()) {
        try {
            // Runs under the PendingSaves hold taken above, together with any look-up before it.
            auto writing = action.start([&] { return api->checkIn(*sessionId); });
            co_await std::move(writing);
        } catch (...) {
            failure = QStringLiteral("Kunne ikke oppdatere status akkurat nå.");
        }
    }
    if (!shown(self))
        co_return;
    if (failure.isEmpty()) {
        // The check-in time comes from the local clock, not from the server;
        // monitoringRequestEnded then re-arms the overdue timer from it.
        m_lastCheckInAt = DateTime::nowLocal();
        m_monitoringActive = true;
        emit message(QStringLiteral("Status oppdatert: Alt bra."));
    } else {
        emit message(failure);
    }
    m_isCheckingIn = false;
    monitoringRequestEnded();
}

void SoloWorkChecklistScreenState::deactivateMonitoring()
{
    detached(deactivateMonitoringTask());
}

QCoro::Task<> SoloWorkChecklistScreenState::deactivateMonitoringTask()
{
    // A running session can always be ended, also on an approved (locked) checklist.
    if (!m_hasArguments || m_isUpdatingMonitoring || (m_completed && !followUpRunning()) || m_closing || m_isApproving)
        co_return;
    if (m_isOfflineMode) {
        emit message(offlineFollowUpText());
        co_return;
    }
    QPointer self(this);
    m_isUpdatingMonitoring = true;
    m_followUpProblem.clear();
    changedState();
    QString failure;
    try {
        // The look-up, the choice of the other party and the write happen in
        // deactivateMonitoringSession; its errors land in the catches below.
        const std::optional<SoloWorkSession> session = co_await deactivateMonitoringSession();
        if (!shown(self))
            co_return;
        // Applies the ended session the server returned, or only marks the follow-up inactive when
        // it returned none.
        applyEnded(session);
        refreshDirectoryUsers();
        emit message(QStringLiteral("Oppfølging deaktivert."));
    } catch (const ApiException &error) {
        failure = error.message();
    } catch (...) {
        failure = QStringLiteral("Kunne ikke deaktivere oppfølging akkurat nå.");
    }
    if (!shown(self))
        co_return;
    if (!failure.isEmpty())
        emit message(failure);
    m_isUpdatingMonitoring = false;
    monitoringRequestEnded();
}

QCoro::Task<std::optional<SoloWorkSession>> SoloWorkChecklistScreenState::deactivateMonitoringSession()
{
    // Everything is read before the first wait: once asked for, the follow-up ends on the server
    // even when the page closes meanwhile.
    std::shared_ptr<SoloWorkApi> api = m_soloWorkApi;
    const std::int64_t jobId = m_jobId.value_or(0);
    const QString displayName = m_displayName;
    const QStringList otherChecklistNames = m_otherChecklistNames;
    // Read now because it depends on the current session and the signed-in user, both of which can
    // change during the wait.
    const bool currentUserIsMonitor = isCurrentUserMonitor();
    const std::optional<std::int64_t> contactUserId = m_contactUserId;
    const std::optional<std::int64_t> storedSessionId = m_sessionId;
    // A look-up and then the write that ends the follow-up: held as one, so that closing the
    // window during the look-up still ends it on the server.
    const PendingSaves::Hold action = PendingSaves::action();

    QCoro::Task<std::optional<SoloWorkSession>> looking = lookUpSession(api, jobId, displayName, otherChecklistNames);
    const std::optional<SoloWorkSession> found = co_await std::move(looking);

    // The other party of the session: the owner when the follow-up person ends it, else the contact.
    std::optional<std::int64_t> userId;
    if (found) {
        // An id of 0 means the field was absent, so the stored contact is used instead.
        const std::int64_t id = currentUserIsMonitor ? found->ownerUserId : found->contactUserId;
        if (id != 0)
            userId = id;
    }
    if (!userId)
        userId = contactUserId;
    if (!userId)
        throw ApiException(QStringLiteral("Fant ikke aktiv oppfølging å deaktivere."));
    // The stored id wins over the found one. Example: no stored id and found session 42 gives 42;
    // neither gives none.
    const std::optional<std::int64_t> sessionId =
        storedSessionId ? storedSessionId : (found ? std::optional(found->id) : std::nullopt);

    try {
        auto writing = action.start([&] { return api->deactivateSessionForJobChecklist(jobId, displayName, *userId); });
        std::optional<SoloWorkSession> ended = co_await std::move(writing);
        co_return ended;
    } catch (const ApiException &error) {
        // Only a not-found answer falls through to the fallbacks; any other error propagates to
        // the caller.
        if (!solowork::isNotFoundError(error.message()))
            throw;
    }
    // The server no longer knows the session under this checklist: end it by its id, or, without
    // one, send the checklist as inactive.
    if (sessionId) {
        auto writing = action.start([&] { return api->deactivateSession(*sessionId); });
        std::optional<SoloWorkSession> ended = co_await std::move(writing);
        co_return ended;
    }
    // Sent as inactive for the other party, without an interval.
    auto writing = action.start([&] { return api->upsertSession(jobId, displayName, *userId, false); });
    std::optional<SoloWorkSession> ended = co_await std::move(writing);
    co_return ended;
}

// The follow-up person and locked, closing or approving pages cannot save. Saving without approval
// closes at once with completed=false; approving only asks for confirmation, and a second request
// while one waits is ignored.
void SoloWorkChecklistScreenState::saveChecklist(bool approve)
{
    if (!m_loaded || contentLocked() || m_closing || m_isApproving || isCurrentUserMonitor())
        return;
    if (!approve) {
        close(buildPayload(false));
        return;
    }
    if (!canApprove() || m_awaitingConfirmation)
        return;
    m_awaitingConfirmation = true;
    emit approvalConfirmationRequested();
}

// An answer with no pending question is ignored; a no only clears the wait, leaving the page open.
void SoloWorkChecklistScreenState::answerApproval(bool confirmed)
{
    if (!m_awaitingConfirmation)
        return;
    m_awaitingConfirmation = false;
    if (confirmed)
        detached(approveTask());
}

// m_isApproving is set before the queued check so buttons and further requests stay off until
// finishApproval closes the page.
QCoro::Task<> SoloWorkChecklistScreenState::approveTask()
{
    if (contentLocked() || m_closing || m_isApproving)
        co_return;
    // Until the follow-up has ended the page neither closes nor takes another action.
    m_isApproving = true;
    changedState();
    // A follow-up request already on its way is answered first: ending the follow-up before an
    // activation lands would leave the session running under an approved checklist.
    if (monitoringRequestRunning()) {
        // monitoringRequestEnded starts finishApproval once no follow-up request is running.
        m_approvalQueued = true;
        co_return;
    }
    co_await finishApproval();
}

// Ends the follow-up when one is active or a session id is known, then closes whether or not
// ending succeeded.
QCoro::Task<> SoloWorkChecklistScreenState::finishApproval()
{
    QPointer self(this);
    bool endFailed = false;
    if (m_hasArguments && (m_monitoringActive || m_sessionId)) {
        try {
            const std::optional<SoloWorkSession> session = co_await deactivateMonitoringSession();
            if (self)
                applyEnded(session);
        } catch (...) {
            endFailed = true;
        }
        if (!self)
            co_return;
    }
    m_isApproving = false;
    // completed is forced because the approval was already confirmed; ending the follow-up may
    // have changed the state canApprove reads.
    close(buildPayload(true, true));
    // The approval stands; only the follow-up is left running.
    if (endFailed)
        emit message(QStringLiteral("Sjekklisten ble godkjent, men oppfølgingen kunne ikke avsluttes akkurat nå."));
}

// The three follow-up requests that approval and a deferred close wait for.
bool SoloWorkChecklistScreenState::monitoringRequestRunning() const
{
    return m_isUpdatingMonitoring || m_isCheckingIn || m_isHydratingSession;
}

// Called at the end of every follow-up request: it refreshes state, starts a queued approval once
// nothing runs, then tries a deferred close.
void SoloWorkChecklistScreenState::monitoringRequestEnded()
{
    changedState();
    if (m_approvalQueued && !monitoringRequestRunning()) {
        m_approvalQueued = false;
        detached(finishApproval());
    }
    finishCloseAfterDrop();
}

// Closes without an entry now, or later from monitoringRequestEnded when closeAllowed or a running
// request blocks it.
void SoloWorkChecklistScreenState::closeAfterDrop()
{
    m_closeAfterDrop = true;
    finishCloseAfterDrop();
}

void SoloWorkChecklistScreenState::finishCloseAfterDrop()
{
    // An approval closes the page itself, with its own entry.
    if (!m_closeAfterDrop || !closeAllowed() || monitoringRequestRunning())
        return;
    m_closeAfterDrop = false;
    close(std::nullopt);
}

// Keeps the approval flag as it was: completed is forced only for an already approved checklist.
void SoloWorkChecklistScreenState::closeWithCurrentPayload()
{
    if (!m_loaded || !closeAllowed())
        return;
    close(buildPayload(false, m_completed));
}

// Runs at most once per page. A missing entry becomes an invalid QVariant as the result.
void SoloWorkChecklistScreenState::close(const std::optional<Json> &entry)
{
    if (m_closing)
        return;
    // A second tap while the page goes away must not close the page below it.
    m_closing = true;
    // Stopped so no overdue update fires on a closing page.
    m_overdueTimer.stop();
    const QVariant result = entry ? QVariant::fromValue(JsonDocumentValue{*entry}) : QVariant();
    // changed is emitted directly, since changedState would re-arm the stopped timer.
    emit changed();
    emit closing(result);
    // The approval may end after a wait: it closes this page only, never one opened above it.
    if (Navigator *navigator = OwnPage(this).navigatorIfCurrent())
        navigator->pop(result);
}

// completed is true when forced, or when asked and canApprove holds; e.g. completed=true with no
// contact chosen gives false. Optional ids become JSON null, a missing check-in time an empty
// string, and notes are trimmed.
Json SoloWorkChecklistScreenState::buildPayload(bool completed, bool forceCompleted) const
{
    Json points = Json::array();
    for (const QString &text : checkPointTexts())
        points.push_back(json::toStd(text));
    Json out = Json::object();
    out["points"] = std::move(points);
    out["completed"] = forceCompleted || (completed && canApprove());
    out["contact_user_id"] = m_contactUserId ? Json(*m_contactUserId) : Json(nullptr);
    out["contact_user_name"] = json::toStd(m_contactUserName);
    out["session_id"] = m_sessionId ? Json(*m_sessionId) : Json(nullptr);
    out["monitoring_active"] = m_monitoringActive;
    out["check_in_interval_minutes"] = m_checkInIntervalMinutes;
    out["last_check_in_at"] = m_lastCheckInAt ? json::toStd(m_lastCheckInAt->toIso()) : std::string();
    for (std::size_t i = 0; i < m_checks.size(); ++i)
        out["check_" + std::to_string(i + 1)] = bool(m_checks[i]);
    for (std::size_t i = 0; i < m_notes.size(); ++i)
        out["note_" + std::to_string(i + 1)] = json::toStd(text::trim(m_notes[i]));
    return out;
}

} // namespace vek
