#pragma once

// Edits of a job's state kept on this computer for the account that made them until the server
// has them, in that account's folder (AppFolders::account):
//
//   <account folder>/unsent_saves/job_N_state.json   {"kept": 2, "state": the job state as that
//                                                    account last saved it, "base": the state it
//                                                    was made from, "earlier": the states of the
//                                                    kept saves it replaced, newest last}
//
// The rule (docs/ARCHITECTURE.md, pattern 4): an edit is written here before its request goes out,
// with its account (the folder) and the state it was made from (the base: the server's or the
// pack's copy as the page read it, or what this computer's own last save left there), leaves only
// when the server or the job's offline pack has that save or a newer one, and is never written over
// newer work. JobStateApi writes the file before a save's first attempt; it stays when the save
// fails, also when the server refuses the document (a 4xx answer other than 401, 408 and 429: the
// pages tell it, refusalText, and it waits for the user), and when a close or sign-out gives up on
// it. That account's reads of the job's state answer it instead of the server's copy. A kept edit
// is sent again, through the same save path (one save of a job's state at a time), when the
// document is read, after a pause that grows with each failure while the program runs, and when
// its account signs in (after a restart too); only while that account is the signed-in one, and not
// while another account's sign-in has begun its session but has not yet named its user (the former
// user is still the current one then, but a client made now would go with the new session's
// token). Sent again, and so is a page's save of a job with a kept edit or read from one, it first
// reads the state it would replace (the pack's copy of a job held offline, else the server's): when
// that is neither its base nor one of the earlier kept saves it replaced (sent, their outcome not
// known), it is a conflict: nothing is written, the edit stays, the pages where the job's state is
// opened tell it (conflictText) and the user chooses (settleConflict). A file of an earlier version
// records no base and is treated as made from a state no longer known: it goes only over a copy
// that already holds it (then it is simply removed) or by the user's choice. A failure is told once (noticeRequested, shown by the navigator on
// whatever page is current). Files are read and written on the reader pool, each replaced whole and
// flushed.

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
#include <vector>

namespace vek {

// What is kept of one job's state.
struct KeptState
{
    Json state;
    // The state the edit was made from; none when it is not known (a file of an earlier version).
    std::optional<Json> base;
    // The kept saves this one replaced, newest last (at most kEarlierKept): each may have reached
    // the server without its answer, so the job holding one is no change made elsewhere.
    std::vector<Json> earlier;

    // What the next kept save of the job, which replaces this one, records as earlier.
    std::vector<Json> replaced() const;
};

class KeptSaves : public QObject
{
    Q_OBJECT
public:
    // The first pause before a kept save is sent again; each round that leaves one unsent doubles
    // it, up to the longest.
    static constexpr std::chrono::milliseconds kFirstPause{5'000};
    static constexpr std::chrono::milliseconds kLongestPause{300'000};
    // How many replaced kept saves a kept file remembers.
    static constexpr std::size_t kEarlierKept = 16;

    static KeptSaves &instance();
    // "Endringene er ikke lagret på serveren ennå. De sendes når serveren svarer."
    static QString noticeText();

    // "Jobben er endret et annet sted etter endringene dine. De er ikke sendt."
    static QString conflictText();
    // "Endringene dine ble avvist av serveren og er ikke sendt: " and the server's message.
    static QString refusalText(const QString &message);

    // The files of account (its folder, AppFolders::account).
    static QCoro::Task<> keepState(QString account, std::int64_t jobId, Json state, std::optional<Json> base,
                                   std::vector<Json> earlier = {});
    static QCoro::Task<std::optional<KeptState>> readState(QString account, std::int64_t jobId);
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

    // Two job states are the same document as the server stores it, whatever the order of keys.
    static bool sameState(const Json &a, const Json &b);

    // The states edits are made from. A stamp orders them: each one given is newer than all before.
    struct Base
    {
        std::optional<Json> state; // none: not known
        quint64 stamp = 0;
    };
    quint64 nextStamp() { return ++m_stamp; }
    // A save made on this computer by account reached the server or the pack with state (or the
    // user chose to write over state): the job's later edits on this computer are made on it.
    void noteMadeOn(const QString &account, std::int64_t jobId, Json state);
    std::optional<Base> madeOn(const QString &account, std::int64_t jobId) const;

    // account's kept edit of the job was not sent: the job changed elsewhere since its base (to
    // current). It waits for the user's choice; the account's later saves of the job are kept
    // with it, not sent.
    void noteConflict(const QString &account, std::int64_t jobId, Json current);
    bool hasConflict(const QString &account, std::int64_t jobId) const;
    // account's kept edit of the job was refused by the server (message: its words), which would
    // refuse it again. It waits for the user's choice like a conflict.
    void noteRefused(const QString &account, std::int64_t jobId, QString message);
    std::optional<QString> refusal(const QString &account, std::int64_t jobId) const;
    // The kept edit waits for the user's choice: a conflict or a refusal. The account's saves of
    // the job are kept with it, not sent.
    bool waitsForChoice(const QString &account, std::int64_t jobId) const;
    // What the pages tell while it waits: conflictText() or refusalText().
    QString choiceText(const QString &account, std::int64_t jobId) const;
    // The user's choice: the kept edit is sent (sendMine: over the job's state as it was found, or
    // once more after a refusal), or removed. The job's saves that wait or run end first (those
    // are kept with it); while it runs the job's saves wait for it.
    QCoro::Task<> settleConflict(QString account, std::int64_t jobId, bool sendMine);
    // How many times the user has dropped account's kept edit of the job: a save built before a
    // drop never goes (JobStateApi).
    int drops(const QString &account, std::int64_t jobId) const;

signals:
    void noticeRequested(const QString &text);
    // A conflict or refusal was found or settled.
    void conflictsChanged();
    // The user chose for account's kept edit of the job (either way): a page that shows the job's
    // state reads it again.
    void choiceMade(const QString &account, std::int64_t jobId);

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

    // The job is no longer among account's kept saves a round sends.
    void unqueue(const QString &account, std::int64_t jobId);
    // The account that may send now has kept saves that are neither sent nor in conflict.
    bool waitsToSend(const QString &account) const;

    QTimer m_timer;
    QHash<QString, QSet<std::int64_t>> m_kept; // by account: the jobs whose state waits
    QHash<QString, Json> m_conflicts;          // account + job: the state found instead of the base
    QHash<QString, QString> m_refusals;        // account + job: the server's words
    QHash<QString, int> m_drops;               // account + job: the user's drops
    QHash<QString, Base> m_madeOn;             // server + job: the last state this computer's saves left
    quint64 m_stamp = 0;
    QSet<QString> m_told;                      // account + job: the user was told
    std::chrono::milliseconds m_pause = kFirstPause;
    bool m_sending = false;
    bool m_again = false; // asked to send while a round ran
    int m_generation = 0; // forget() ends the rounds under way
    QString m_namedAccount;   // the current account as last seen
    quint64 m_namedIn = 0;    // the session it was named (or its sign-in ended) in
};

} // namespace vek
