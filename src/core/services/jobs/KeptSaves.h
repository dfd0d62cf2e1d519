#pragma once

// Saves of a job's state that the server has not taken, kept on this computer for the account that
// made them until it takes them, in that account's folder (AppFolders::account):
//
//   <account folder>/unsent_saves/job_N_state.json   the job state as that account last saved it
//
// JobStateApi writes the file when a save to the server fails (not when the server refuses the
// document: a 4xx answer other than 401, 408 and 429), answers it instead of the server's copy when
// that account reads the job's state, and removes it once a save of the state has reached the
// server or the job's offline pack. A kept save is sent again, through the same save path (one save
// of a job's state at a time), when the document is read, after a pause that grows with each
// failure while the program runs, and when its account signs in (after a restart too); only while
// that account is the signed-in one, and not while another account's sign-in has begun its session
// but has not yet named its user (the former user is still the current one then, but a client made
// now would go with the new session's token). The user is told once (noticeRequested, shown by the
// navigator on whatever page is current). Files are read and written on the reader pool, each
// replaced whole and flushed.

#include "json/Json.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <optional>

namespace vek {

class KeptSaves : public QObject
{
    Q_OBJECT
public:
    // The first pause before a kept save is sent again; each round that leaves one unsent doubles
    // it, up to the longest.
    static constexpr std::chrono::milliseconds kFirstPause{5'000};
    static constexpr std::chrono::milliseconds kLongestPause{300'000};

    static KeptSaves &instance();
    // "Endringene er ikke lagret på serveren ennå. De sendes når serveren svarer."
    static QString noticeText();

    // The files of account (its folder, AppFolders::account).
    static QCoro::Task<> keepState(QString account, std::int64_t jobId, Json state);
    static QCoro::Task<std::optional<Json>> readState(QString account, std::int64_t jobId);
    static QCoro::Task<> dropState(QString account, std::int64_t jobId);
    static QCoro::Task<QList<std::int64_t>> keptJobs(QString account);

    // A save of account's was kept: the user is told (once until it gets through), and it is sent
    // again after the pause.
    void noteKept(const QString &account, std::int64_t jobId);
    // The job's state of account reached the server or the pack: nothing is kept any more.
    void noteDelivered(const QString &account, std::int64_t jobId);
    // Sends account's kept save of the job again now (the document is read), in the background.
    void sendSoon(const QString &account, std::int64_t jobId);
    // account signed in: its kept saves on disk are sent now.
    void resume(const QString &account);
    // Forgets what is held in memory, as a restart does (tests).
    void forget();

signals:
    void noticeRequested(const QString &text);

private:
    KeptSaves();
    // The account whose kept saves may be sent now: the signed-in one, when it was named in the
    // session now signed in; else none.
    QString sendingAccount() const;
    void followSession();
    // The current account was named in the session signed in now.
    void nameSession();
    QCoro::Task<> resumeFrom(QString account);
    QCoro::Task<> sendRound();
    void arm(std::chrono::milliseconds pause);

    QTimer m_timer;
    QHash<QString, QSet<std::int64_t>> m_kept; // by account: the jobs whose state waits
    QSet<QString> m_told;                      // account + job: the user was told
    std::chrono::milliseconds m_pause = kFirstPause;
    bool m_sending = false;
    bool m_again = false; // asked to send while a round ran
    int m_generation = 0; // forget() ends the rounds under way
    QString m_namedAccount;   // the current account as last seen
    quint64 m_namedIn = 0;    // the session it was named (or its sign-in ended) in
};

} // namespace vek
