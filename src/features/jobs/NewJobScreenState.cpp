/*
 * Backs the QML form that creates a job, or edits the Job passed as the route argument, and lets a
 * guest ask the administrators for wider access instead. The setters hold the three text fields,
 * and canSave and hintText are derived from those fields and from the session. save and
 * requestAccess start detached coroutines that run runSave or runRequestAccess. Each run sets its
 * busy flag before its first await and waits on the API through a PendingSaves hold. It then shows
 * the outcome in a snack bar and clears the flag only if the object still exists.
 */
#include "NewJobScreenState.h"

#include "Navigator.h"
#include "services/net/ApiException.h"
#include "services/auth/AuthSession.h"
#include "services/jobs/JobsApi.h"
#include "services/admin/MessagesApi.h"
#include "text/Text.h"
#include "services/saves/PendingSaves.h"

namespace vek {

// The guest check comes first, so a guest sees the refusal text whether creating or editing. Only
// a non-guest gets the fill-in instruction.
QString NewJobScreenState::hintFor(bool editing, bool guest)
{
    if (guest) {
        return editing ? QStringLiteral("Gjestebrukere kan ikke redigere oppdrag. Send en forespørsel til admin for å få utvidet tilgang.")
                       : QStringLiteral("Gjestebrukere kan ikke opprette oppdrag. Send en forespørsel til admin for å få utvidet tilgang.");
    }
    return editing ? QStringLiteral("Oppdater jobbnavn, kunde og prosjektnummer.")
                   : QStringLiteral("Fyll inn jobbnavn, kunde og prosjektnummer.");
}

QString NewJobScreenState::accessRequestTitle(bool editing)
{
    return editing ? QStringLiteral("Tilgangsforespørsel: rediger oppdrag")
                   : QStringLiteral("Tilgangsforespørsel: opprett oppdrag");
}

QString NewJobScreenState::accessRequestBody(bool editing, const std::optional<UserProfile> &user,
                                             const std::optional<Job> &editedJob)
{
    // The lines go in a fixed order: the request sentence, a blank separator, name, email, and
    // then the three job lines only when editing with a job present. Creating therefore yields
    // four lines and editing yields seven. A missing user gives placeholder name and email texts
    // instead of empty values.
    QStringList lines;
    lines << QStringLiteral("En gjestebruker ber om full tilgang til å ")
                 + (editing ? QStringLiteral("redigere oppdrag") : QStringLiteral("opprette oppdrag")) + QLatin1Char('.');
    lines << QString();
    lines << QStringLiteral("Navn: ") + (user ? user->fullName : QStringLiteral("Ukjent bruker"));
    lines << QStringLiteral("E-post: ") + (user ? user->email : QStringLiteral("Ukjent e-post"));
    if (editing && editedJob) {
        lines << QStringLiteral("Oppdrag: ") + editedJob->title;
        lines << QStringLiteral("Kunde: ") + editedJob->customer;
        lines << QStringLiteral("Prosjektnummer: ") + editedJob->projectNumber;
    }
    // The joined text is trimmed, so no stray leading or trailing whitespace reaches the message.
    return text::trim(lines.join(QLatin1Char('\n')));
}

NewJobScreenState::NewJobScreenState(QObject *parent)
    : QObject(parent)
{
    // isGuest and hintText read the session live rather than storing it, so each session change
    // must re-announce both.
    connect(&AuthSession::instance(), &AuthSession::changed, this, [this] {
        emit guestChanged();
        emit texts();
    });
}

QVariant NewJobScreenState::jobVariant() const
{
    // Returns an invalid QVariant when creating, which setJob in turn treats as no job.
    return m_editingJob ? QVariant::fromValue(*m_editingJob) : QVariant();
}

void NewJobScreenState::setJob(const QVariant &argument)
{
    // Only a variant holding exactly a Job selects editing. Any other type, or an invalid variant,
    // clears the edited job.
    if (argument.metaType() == QMetaType::fromType<Job>())
        m_editingJob = argument.value<Job>();
    else
        m_editingJob.reset();
    emit jobChanged();
    emit texts();
    // m_prefilled is set on the first call whatever the argument, so the fields are copied only if
    // that first call carried a Job. A later call still changes isEditing and the job that is
    // saved, but never the typed fields.
    if (m_editingJob && !m_prefilled) {
        m_title = m_editingJob->title;
        m_customer = m_editingJob->customer;
        m_projectNumber = m_editingJob->projectNumber;
        emit fieldsChanged();
    }
    m_prefilled = true;
}

bool NewJobScreenState::isGuest() const
{
    // With nobody signed in there is no user, and the form is then not treated as a guest's.
    const auto &user = AuthSession::currentUser();
    return user && user->isGuest;
}

void NewJobScreenState::setTitle(const QString &value)
{
    // Unchanged values return early, so fieldsChanged, which also re-evaluates canSave, fires only
    // on a real edit.
    if (m_title == value)
        return;
    m_title = value;
    emit fieldsChanged();
}

void NewJobScreenState::setCustomer(const QString &value)
{
    if (m_customer == value)
        return;
    m_customer = value;
    emit fieldsChanged();
}

void NewJobScreenState::setProjectNumber(const QString &value)
{
    if (m_projectNumber == value)
        return;
    m_projectNumber = value;
    emit fieldsChanged();
}

bool NewJobScreenState::canSave() const
{
    // Each field is trimmed before the test, so a title of "  " counts as empty and keeps saving
    // disabled.
    return !text::trim(m_title).isEmpty() && !text::trim(m_customer).isEmpty()
           && !text::trim(m_projectNumber).isEmpty();
}

void NewJobScreenState::setSaving(bool value)
{
    if (m_saving == value)
        return;
    m_saving = value;
    emit savingChanged();
}

void NewJobScreenState::setRequestingAccess(bool value)
{
    if (m_requestingAccess == value)
        return;
    m_requestingAccess = value;
    emit requestingAccessChanged();
}

void NewJobScreenState::save()
{
    // The pointer is passed as a parameter, not captured: parameters are copied into the coroutine
    // frame, while the temporary lambda is gone after the first suspension. Exceptions are
    // swallowed because runSave reports its own failures and nobody awaits this task.
    [](QPointer<NewJobScreenState> self) -> QCoro::Task<> {
        try {
            if (self)
                co_await self->runSave();
        } catch (...) {
        }
    }(this);
}

void NewJobScreenState::requestAccess()
{
    // Same pattern as save: the QPointer lives in the coroutine frame, and runRequestAccess shows
    // its own failures.
    [](QPointer<NewJobScreenState> self) -> QCoro::Task<> {
        try {
            if (self)
                co_await self->runRequestAccess();
        } catch (...) {
        }
    }(this);
}

QCoro::Task<> NewJobScreenState::runSave()
{
    // self becomes null if the object is deleted during an await. Every use of members after an
    // await is checked against it.
    QPointer self(this);
    // A guest never sends, whatever path reached here.
    if (isGuest() || !canSave() || m_saving)
        co_return;
    // Setting the flag before the first await makes a second press meet m_saving and return.
    setSaving(true);
    // The page is taken before the await. The result is then shown through that page's navigator,
    // and the move to /jobs happens only while that page is still current.
    const OwnPage page(this);
    const bool editing = isEditing();
    // Trimmed copies are taken before the await, so text typed while the request runs does not
    // change what is sent.
    const QString title = text::trim(m_title);
    const QString customer = text::trim(m_customer);
    const QString projectNumber = text::trim(m_projectNumber);
    QString failure;
    bool saved = false;
    try {
        const JobsApi api;
        const PendingSaves::Hold action = PendingSaves::action();
        auto writing = action.start([&] {
            return editing ? api.updateJobAccepted(m_editingJob->id, title, customer, projectNumber)
                           : api.createJobAccepted(title, customer, projectNumber, title); // the title is also the location
        });
        co_await std::move(writing);
        saved = true;
    } catch (const ApiException &error) {
        // An ApiException's message is shown as it is. Any other failure gets a generic text
        // chosen by editing.
        failure = error.message();
    } catch (...) {
        failure = editing ? QStringLiteral("Kunne ikke oppdatere oppdrag.") : QStringLiteral("Kunne ikke lagre jobb.");
    }
    // If the object was deleted during the request, nothing is shown and no flag is touched.
    if (!self)
        co_return;
    Navigator *navigator = page.navigator();
    if (saved) {
        if (navigator) {
            navigator->showSnackBar(editing ? QStringLiteral("Oppdrag oppdatert.") : QStringLiteral("Jobb lagret."), 4000);
            // Leaving for /jobs happens only if this page is still on top, so a user who already
            // moved elsewhere is not pulled back; the snack bar is shown either way.
            if (page.isCurrent())
                navigator->pushNamedAndRemoveUntil(QStringLiteral("/jobs"), nullptr);
        }
    } else if (navigator) {
        navigator->showSnackBar(failure, 4000);
    }
    if (self)
        setSaving(false);
}

QCoro::Task<> NewJobScreenState::runRequestAccess()
{
    QPointer self(this);
    // A request already running makes a second press return at once. No guest check is made here.
    if (m_requestingAccess)
        co_return;
    const bool editing = isEditing();
    // The body is built before the await from the session's user and the route's job, not from the
    // typed fields.
    const QString body = accessRequestBody(editing, AuthSession::currentUser(), m_editingJob);
    setRequestingAccess(true);
    QString message;
    try {
        const MessagesApi api;
        const PendingSaves::Hold action = PendingSaves::action();
        auto writing = action.start([&] {
            return api.sendMessageToAdmin(accessRequestTitle(editing), body, QStringLiteral("message"));
        });
        co_await std::move(writing);
        message = QStringLiteral("Tilgangsforespørselen er sendt til admin.");
    } catch (const ApiException &error) {
        message = error.message();
    } catch (...) {
        // Failures other than ApiException get a fixed text, so the snack bar always has something
        // to say.
        message = QStringLiteral("Kunne ikke sende tilgangsforespørselen akkurat nå.");
    }
    if (!self)
        co_return;
    // The navigator is looked up from this object after the await. If none is found, the flag is
    // still cleared below without a message.
    if (Navigator *navigator = Navigator::of(this))
        navigator->showSnackBar(message, 4000);
    setRequestingAccess(false);
}

} // namespace vek
