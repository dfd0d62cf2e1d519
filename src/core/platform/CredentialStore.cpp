/*
 * Implements the credential store over QtKeychain jobs awaited as coroutines, plus an in-memory
 * double for tests. The process-wide store sits in a shared pointer that is created lazily. Each
 * keychain operation builds a job that does not delete itself, runs it through run(), then maps
 * the job's error: no error returns the data, and a missing entry or missing backend counts as
 * nothing stored. Any other error throws CredentialStoreError.
 */
#include "platform/CredentialStore.h"

#include "config/Durations.h"
#include "platform/Wakeup.h"

#include <qt6keychain/keychain.h>

namespace vek {

namespace {

// Empty until instance() first runs or setInstance() fills it; setting it to null makes the next
// instance() build a new keychain store.
std::shared_ptr<CredentialStore> &currentStore()
{
    static std::shared_ptr<CredentialStore> store;
    return store;
}

bool storeMissing(QKeychain::Error error)
{
    // Without a running secret service QtKeychain answers OtherError (or NoBackendAvailable).
    return error == QKeychain::NoBackendAvailable || error == QKeychain::NotImplemented
           || error == QKeychain::OtherError;
}

// Starts the job and waits for its end. The job may finish inside start() already.
QCoro::Task<> run(QKeychain::Job *job)
{
    auto done = std::make_shared<bool>(false);
    // The flag catches a finish signalled inside start(); a waiter set up only after start() would
    // miss that signal and never resume.
    QObject::connect(job, &QKeychain::Job::finished, job, [done] { *done = true; });
    job->start();
    if (!*done) {
        Wakeup finished;
        finished.on(job, &QKeychain::Job::finished);
        co_await finished;
    }
}

template<typename J>
std::unique_ptr<J> makeJob(const QString &service, const QString &key)
{
    auto job = std::make_unique<J>(service);
    // The unique_ptr owns the job, so the job must not delete itself when it finishes.
    job->setAutoDelete(false);
    job->setInsecureFallback(false); // never a file in clear when no keychain exists
    job->setKey(key);
    return job;
}

} // namespace

CredentialStore::~CredentialStore() = default;

std::shared_ptr<CredentialStore> CredentialStore::instance()
{
    auto &store = currentStore();
    if (!store)
        store = std::make_shared<KeychainCredentialStore>();
    return store;
}

void CredentialStore::setInstance(std::shared_ptr<CredentialStore> store)
{
    currentStore() = std::move(store);
}

KeychainCredentialStore::KeychainCredentialStore(QString service)
    : m_service(std::move(service))
{
}

QCoro::Task<std::optional<QString>> KeychainCredentialStore::read(QString key)
{
    auto job = makeJob<QKeychain::ReadPasswordJob>(m_service, key);
    co_await run(job.get());
    const QKeychain::Error error = job->error();
    if (error == QKeychain::NoError)
        co_return job->textData();
    if (error == QKeychain::EntryNotFound || storeMissing(error))
        co_return std::nullopt;
    // Any error other than a missing entry or missing backend reaches the caller.
    throw CredentialStoreError(job->errorString().toStdString());
}

QCoro::Task<> KeychainCredentialStore::write(QString key, QString value)
{
    auto job = makeJob<QKeychain::WritePasswordJob>(m_service, key);
    job->setTextData(value);
    co_await run(job.get());
    const QKeychain::Error error = job->error();
    if (error != QKeychain::NoError && !storeMissing(error))
        throw CredentialStoreError(job->errorString().toStdString());
}

QCoro::Task<> KeychainCredentialStore::remove(QString key)
{
    auto job = makeJob<QKeychain::DeletePasswordJob>(m_service, key);
    co_await run(job.get());
    const QKeychain::Error error = job->error();
    // Deleting an entry that is not there counts as success.
    if (error != QKeychain::NoError && error != QKeychain::EntryNotFound && !storeMissing(error))
        throw CredentialStoreError(job->errorString().toStdString());
}

QCoro::Task<std::optional<QString>> MemoryCredentialStore::read(QString key)
{
    ++reads;
    // The failure is checked before availability, so a failing store throws even when it is marked
    // unavailable; the read is counted either way.
    if (failing)
        throw CredentialStoreError("credential store failed");
    if (!available || !entries.contains(key))
        co_return std::nullopt;
    co_return entries.value(key);
}

QCoro::Task<> MemoryCredentialStore::write(QString key, QString value)
{
    // The delay comes before the failure check, so a slow failing write throws only after waiting.
    if (writeDelay.count() > 0)
        co_await durations::sleep(writeDelay);
    if (failing)
        throw CredentialStoreError("credential store failed");
    if (available)
        entries.insert(key, value);
    co_return;
}

QCoro::Task<> MemoryCredentialStore::remove(QString key)
{
    if (failing)
        throw CredentialStoreError("credential store failed");
    if (available)
        entries.remove(key);
    co_return;
}

} // namespace vek
