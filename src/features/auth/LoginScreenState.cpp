#include "LoginScreenState.h"

#include "Navigator.h"
#include "config/ApiConfig.h"
#include "services/net/ApiClient.h"
#include "services/net/ApiException.h"
#include "services/auth/AuthApi.h"
#include "services/auth/AuthSession.h"
#include "services/auth/LoginPreferences.h"
#include "text/Text.h"

#include <QVariantMap>

namespace vek {

QString LoginScreenState::emptyAddressText()
{
    return QStringLiteral("Legg inn serveradresse før du logger inn.");
}

QString LoginScreenState::badSchemeText()
{
    return ApiConfig::badSchemeText();
}

QString LoginScreenState::signInFailedText()
{
    return QStringLiteral("Kunne ikke logge inn akkurat nå.");
}

QString LoginScreenState::syncText(const std::optional<DateTime> &lastSyncedAt)
{
    if (!lastSyncedAt)
        return QStringLiteral("Ikke synkronisert ennå");
    return QStringLiteral("Synkronisert ") + lastSyncedAt->toLocal().format(QStringLiteral("dd.MM.yyyy HH:mm"));
}

QVariantMap LoginScreenState::tileOf(const OfflineJobEntry &entry)
{
    return QVariantMap{
        {QStringLiteral("title"), entry.job.title.isEmpty() ? QStringLiteral("Uten navn") : entry.job.title},
        {QStringLiteral("subtitle"), entry.job.subtitleParts()},
        {QStringLiteral("abraText"),
         QString::number(entry.status.cachedAbraCount()) + QStringLiteral(" ABRA-er lagret lokalt")},
        {QStringLiteral("syncText"), syncText(entry.status.lastSyncedAt())},
    };
}

LoginScreenState::LoginScreenState(QObject *parent)
    : QObject(parent)
    , m_authApi(std::make_unique<AuthApi>(std::make_shared<ApiClient>()))
    , m_offlineStore(std::make_shared<OfflineJobStore>())
{
    // Opening the page: the offline list, then the remembered sign-in data. Both tasks guard
    // themselves and catch everything.
    readOfflineJobs();
    loadPreferences();
}

LoginScreenState::~LoginScreenState() = default;

void LoginScreenState::setEmail(const QString &email)
{
    if (m_email == email)
        return;
    m_typed |= TypedEmail;
    m_email = email;
    emit emailChanged();
    startSaveOnChange();
}

void LoginScreenState::setPassword(const QString &password)
{
    if (m_password == password)
        return;
    m_typed |= TypedPassword;
    m_password = password;
    emit passwordChanged();
}

void LoginScreenState::setServerUrl(const QString &serverUrl)
{
    if (m_serverUrl == serverUrl)
        return;
    m_typed |= TypedServerUrl;
    m_serverUrl = serverUrl;
    emit serverUrlChanged();
    startSaveOnChange();
}

void LoginScreenState::setRememberMe(bool remember)
{
    if (m_rememberMe != remember) {
        m_typed |= TypedRememberMe;
        m_rememberMe = remember;
        emit rememberMeChanged();
    }
    // A change of the box saves even while the remembered data is still loading.
    saveOnChange();
}

void LoginScreenState::setAddressShown(bool shown)
{
    if (m_addressShown == shown)
        return;
    m_addressShown = shown;
    emit addressShownChanged();
}

void LoginScreenState::fieldTouched()
{
    startSaveOnChange();
}

void LoginScreenState::setSigningIn(bool value)
{
    if (m_signingIn == value)
        return;
    m_signingIn = value;
    emit signingInChanged();
}

void LoginScreenState::setSavingPreferences(bool value)
{
    if (m_savingPreferences == value)
        return;
    m_savingPreferences = value;
    emit savingPreferencesChanged();
}

void LoginScreenState::setErrorText(const QString &text)
{
    if (m_errorText == text)
        return;
    m_errorText = text;
    emit errorTextChanged();
}

void LoginScreenState::setOfflineLoading(bool value)
{
    if (m_offlineLoading == value)
        return;
    m_offlineLoading = value;
    emit offlineLoadingChanged();
}

QVariantList LoginScreenState::offlineJobs() const
{
    QVariantList tiles;
    tiles.reserve(m_offlineEntries.size());
    for (const OfflineJobEntry &entry : m_offlineEntries)
        tiles.append(tileOf(entry));
    return tiles;
}

void LoginScreenState::startSaveOnChange()
{
    // Changes made while the remembered data is filled in save nothing.
    if (m_loadingPreferences)
        return;
    saveOnChange();
}

QCoro::Task<> LoginScreenState::saveOnChange()
{
    QPointer self(this);
    if (m_savingPreferences) {
        // Not dropped: the running save is followed by one more, which writes what is current then.
        m_saveAgain = true;
        co_return;
    }
    setSavingPreferences(true);
    do {
        m_saveAgain = false;
        const QString email = text::trim(m_email);
        const QString address = ApiConfig::sanitizeUrl(m_serverUrl);
        const bool remember = m_rememberMe;
        try {
            co_await LoginPreferences::save(email, QString(), remember, address);
        } catch (...) {
            // A failed save is not shown.
        }
        if (!self)
            co_return;
    } while (m_saveAgain);
    setSavingPreferences(false);
}

QCoro::Task<> LoginScreenState::loadPreferences()
{
    QPointer self(this);
    LoginPreferencesData data;
    try {
        data = co_await LoginPreferences::load();
    } catch (...) {
        data = LoginPreferencesData{}; // load never fails; a detached task lets nothing escape
    }
    if (!self)
        co_return;
    // The store may answer late (a keyring that first asks the user): what the user has typed or
    // ticked meanwhile stays, and the remembered data fills in only the rest.
    const unsigned typed = m_typed;
    if (!(typed & TypedRememberMe) && m_rememberMe != data.rememberMe) {
        m_rememberMe = data.rememberMe;
        emit rememberMeChanged();
    }
    if (!(typed & TypedServerUrl))
        setServerUrl(data.serverUrl);
    if (!(typed & TypedEmail))
        setEmail(data.email);
    if (!(typed & TypedPassword))
        setPassword(m_rememberMe ? data.password : QString());
    m_typed = typed;
    m_loadingPreferences = false;
    emit loadingPreferencesChanged();
    // Once a sign-in has started (or an offline project opened) the session is its own: a late
    // answer must never send the next request, with its token, to the remembered address. A
    // signed-in session is left alone too (another address would end it).
    if (!m_sessionTaken && AuthSession::sessionId() == 0)
        AuthSession::setBaseUrl(ApiConfig::sanitizeUrl(m_serverUrl));
}

QCoro::Task<> LoginScreenState::readOfflineJobs()
{
    QPointer self(this);
    const int read = ++m_offlineRead;
    const std::shared_ptr<OfflineJobStore> store = m_offlineStore;
    setOfflineLoading(true);
    QList<OfflineJobEntry> entries;
    bool failed = false;
    try {
        entries = co_await store->readAvailableJobs();
    } catch (...) {
        failed = true;
    }
    if (!self || read != m_offlineRead)
        co_return;
    // A failed read shows no list at all.
    m_offlineEntries = failed ? QList<OfflineJobEntry>() : entries;
    setOfflineLoading(false);
    emit offlineJobsChanged();
}

void LoginScreenState::signIn()
{
    [](QPointer<LoginScreenState> self) -> QCoro::Task<> {
        try {
            if (self)
                co_await self->runSignIn();
        } catch (...) {
        }
    }(this);
}

QCoro::Task<> LoginScreenState::runSignIn()
{
    QPointer self(this);
    if (m_signingIn)
        co_return;
    emit clearFocusRequested();

    const QString address = ApiConfig::sanitizeUrl(m_serverUrl);
    if (address.isEmpty()) {
        setErrorText(emptyAddressText());
        co_return;
    }
    if (!ApiConfig::hasSignInScheme(address)) {
        setErrorText(badSchemeText());
        co_return;
    }
    setSigningIn(true);
    setErrorText(QString());
    m_sessionTaken = true;

    const QString email = text::trim(m_email);
    const QString password = m_password;
    const bool remember = m_rememberMe;
    QString failure;
    bool signedIn = false;
    try {
        co_await m_authApi->login(email, password, address);
        signedIn = true;
    } catch (const ApiException &error) {
        failure = error.message();
    } catch (...) {
        failure = signInFailedText();
    }
    if (!self)
        co_return;

    if (signedIn) {
        try {
            // The password is stored when the credential store answers: a desktop keyring that
            // first asks the user (to unlock or create it) must not hold the sign-in.
            LoginPreferences::saveWithoutWaitingForStore(email, password, remember, address);
        } catch (...) {
            // The sign-in goes on without remembered data.
        }
        // Only from the sign-in page itself: a job opened from the offline list meanwhile stays.
        if (Navigator *navigator = OwnPage(this).navigatorIfCurrent())
            navigator->replaceNamed(QStringLiteral("/jobs"));
    } else {
        setErrorText(failure);
    }
    if (self)
        setSigningIn(false);
}

void LoginScreenState::openOffline(int index)
{
    [](QPointer<LoginScreenState> self, int index) -> QCoro::Task<> {
        try {
            if (self)
                co_await self->runOpenOffline(index);
        } catch (...) {
        }
    }(this, index);
}

QCoro::Task<> LoginScreenState::runOpenOffline(int index)
{
    QPointer self(this);
    if (index < 0 || index >= m_offlineEntries.size())
        co_return;
    const Job job = m_offlineEntries.at(index).job;
    emit clearFocusRequested();

    m_sessionTaken = true;
    AuthSession::setToken(std::nullopt);
    AuthSession::setCurrentUser(std::nullopt);
    AuthSession::setPassword(std::nullopt);
    AuthSession::setBaseUrl(ApiConfig::sanitizeUrl(m_serverUrl));

    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    co_await navigator->pushNamed(QStringLiteral("/job-detail"), QVariant::fromValue(job));
    if (!self)
        co_return;
    co_await readOfflineJobs();
}

} // namespace vek
