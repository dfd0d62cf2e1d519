#pragma once

#include <QCoroTask>
#include <QHash>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>

namespace vek {

// A failure of the credential store other than its absence.
class CredentialStoreError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The platform's per-user protected store of named text entries. A store that is not available on
// this computer (no secret service) remembers nothing: reads find no entry and writes and removals
// do nothing. Secrets never go anywhere else.
class CredentialStore
{
public:
    virtual ~CredentialStore();

    // The entry's text; nullopt when there is none or the store is not available.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<> write(QString key, QString value) = 0;
    // Removing an absent entry is no failure.
    virtual QCoro::Task<> remove(QString key) = 0;

    // The process-wide store: the platform's keychain unless another one was set (tests).
    static std::shared_ptr<CredentialStore> instance();
    // nullptr puts the platform's keychain back.
    static void setInstance(std::shared_ptr<CredentialStore> store);
};

// The platform keychain through QtKeychain.
class KeychainCredentialStore : public CredentialStore
{
public:
    explicit KeychainCredentialStore(QString service = QStringLiteral("VekRezed"));
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

private:
    QString m_service;
};

// Entries in memory (tests). It can play a store that is not available or one whose every
// operation fails.
class MemoryCredentialStore : public CredentialStore
{
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    QHash<QString, QString> entries;
    bool available = true;
    bool failing = false;
    int reads = 0; // how often read() was called
    // Each write waits so long first (a wait: scaled in tests), as a keyring that is slow to answer.
    std::chrono::milliseconds writeDelay{0};
};

} // namespace vek
