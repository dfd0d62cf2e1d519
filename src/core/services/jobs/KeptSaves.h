#pragma once

// Edits of a job's documents (its state and its site report) kept on this computer for the account
// that made them until the server or the job's offline pack has them, in that account's folder
// (AppFolders::account):
//
//   <account folder>/unsent_saves/job_N_state.json        {"kept": 2, "state" (or "report"): the
//   <account folder>/unsent_saves/job_N_site_report.json   document as that account last saved it,
//                                                          "base": the document it was made from,
//                                                          "earlier": the kept saves it replaced
//                                                          that went out, newest last, "sent":
//                                                          whether it went out, "refused": the
//                                                          server's refusal of it}
//
// The rule (docs/ARCHITECTURE.md, pattern 4): an edit is written here before any request of its
// save goes out, with its account (the folder) and the document it was made from (the base: the
// server's or the pack's copy as the page read it, or what this computer's own last save left
// there), leaves only when the server or the job's offline pack has that save or a newer one, and
// is never written over newer work. JobStateApi's one save path writes the file first; it stays
// when the save fails, also when the server refuses the document (a 4xx answer other than 401, 408
// and 429: the pages tell it, refusalText, and it waits for the user), and when a close or sign-out
// gives up on it. That account's reads of the document answer it instead of the server's copy. A
// kept edit is sent again, through the same save path (one save of a document at a time), when the
// document is read (a site report also when the job is taken offline), after a pause that grows with each failure
// while the program runs, and when its account signs in (after a restart too); only while that
// account is the signed-in one, and not while another account's sign-in has begun its session but
// has not yet named its user (the former user is still the current one then, but a client made now
// would go with the new session's token). Sent again, and so is a page's save of a document with a
// kept edit or read from one, it first reads the document it would replace (the pack's copy of a
// job held offline, else the server's): when that is neither its base nor one of the earlier kept
// saves it replaced that went out (their outcome not known), it is a conflict: nothing is written,
// the edit stays, the pages where the document is opened tell it (conflictText) and the user
// chooses (settleConflict). A file of an earlier version records no base and is treated as made
// from a document no longer known: it goes only over a copy that already holds it (then it is
// simply removed) or by the user's choice; a site report kept by an earlier version
// (site_report_drafts/job_N.json) is taken over into this store when first read. A failure is told
// once (noticeRequested, shown by the navigator on whatever page is current). Files are read and
// written on the writer lane (platform/WriterLane.h: no read holds them up, and the program's end
// waits for them), one step at a time (change), each replaced whole and flushed.

#include "json/Json.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace vek {

// The documents of a job whose unsent edits are kept: its state and its site report.
enum class KeptKind { State, SiteReport };

// What is kept of one of a job's documents.
struct KeptState
{
    Json state; // the document as the account last saved it
    // The document the edit was made from; none when it is not known (a file of an earlier version).
    std::optional<Json> base;
    // Earlier kept saves this one replaced that went out with their outcome unknown, newest last (at
    // most kEarlierKept): each may have reached the server without its answer, so the job holding
    // one is no change made elsewhere. A kept save that never went out is not among them.
    std::vector<Json> earlier;
    // This save went out (or may have): its request was started.
    bool sent = true;
    // The server's refusal of it (its words); empty: not refused.
    QString refused;

    // What the next kept save of the document, which replaces this one, records as earlier.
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
    // How many replaced kept saves that went out a kept file remembers.
    static constexpr std::size_t kEarlierKept = 16;

    static KeptSaves &instance();
    // "Endringene er ikke lagret på serveren ennå. De sendes når serveren svarer."
    static QString noticeText();

    // "Jobben er endret et annet sted etter endringene dine. De er ikke sendt." (the state), or
    // "Anleggsrapporten er endret et annet sted etter endringene dine. De er ikke sendt."
    static QString conflictText(KeptKind kind = KeptKind::State);
    // "Endringene dine ble avvist av serveren og er ikke sendt: " and the server's message.
    static QString refusalText(const QString &message);

    // The files of account (its folder, AppFolders::account), written whole and flushed on the
    // writer lane. A site report kept by an earlier version (site_report_drafts/job_N.json) is
    // taken over into this store the first time it is read, listed or dropped.
    static QCoro::Task<> keep(QString account, std::int64_t jobId, KeptKind kind, KeptState kept);
    static QCoro::Task<std::optional<KeptState>> read(QString account, std::int64_t jobId, KeptKind kind);
    static QCoro::Task<> drop(QString account, std::int64_t jobId, KeptKind kind);
    // One step on the kept file that no other step on a kept file interleaves with: change gets
    // what is kept now (none: nothing) and answers what to do; the step answers what was kept
    // before it. It runs on the writer lane.
    struct Change
    {
        enum class Do { Leave, Write, Remove };
        Do what = Do::Leave;
        KeptState next;
    };
    static QCoro::Task<std::optional<KeptState>> change(QString account, std::int64_t jobId, KeptKind kind,
                                                        std::function<Change(const std::optional<KeptState> &)> change);
    // The job's state (kept with no refusal).
    static QCoro::Task<> keepState(QString account, std::int64_t jobId, Json state, std::optional<Json> base,
                                   std::vector<Json> earlier = {});
    static QCoro::Task<std::optional<KeptState>> readState(QString account, std::int64_t jobId);
    // The documents account keeps.
    struct KeptDocument
    {
        std::int64_t jobId = 0;
        KeptKind kind = KeptKind::State;
        friend bool operator==(const KeptDocument &, const KeptDocument &) = default;
    };
    static QCoro::Task<QList<KeptDocument>> keptDocuments(QString account);
    // The jobs whose state account keeps.
    static QCoro::Task<QList<std::int64_t>> keptJobs(QString account);

    // A save of account's was kept: the user is told (once until it gets through; not when its page
    // told it itself: told), and it is sent again after the pause.
    void noteKept(const QString &account, std::int64_t jobId, KeptKind kind = KeptKind::State, bool told = false);
    // The document of account reached the server or the pack: nothing is kept any more.
    void noteDelivered(const QString &account, std::int64_t jobId, KeptKind kind = KeptKind::State);
    // Sends account's kept save of the document again now (it is read), in the background.
    void sendSoon(const QString &account, std::int64_t jobId, KeptKind kind = KeptKind::State);
    // account signed in: its kept saves on disk are sent now.
    void resume(const QString &account);
    // Forgets what is held in memory, as a restart does (tests).
    void forget();

    // Two versions of a document are the same as the server stores it (whatever the order of
    // keys; the state as its server form).
    static bool sameDocument(KeptKind kind, const Json &a, const Json &b);

    // The documents edits are made from. A stamp orders them: each one given is newer than all before.
    struct Base
    {
        std::optional<Json> state; // none: not known
        quint64 stamp = 0;
    };
    quint64 nextStamp() { return ++m_stamp; }
    // A save made on this computer by account reached the server or the pack with document (or
    // the user chose to write over it): the job's later edits on this computer are made on it.
    void noteMadeOn(const QString &account, std::int64_t jobId, Json document, KeptKind kind = KeptKind::State);
    std::optional<Base> madeOn(const QString &account, std::int64_t jobId, KeptKind kind = KeptKind::State) const;

    // account's kept edit of the document was not sent: the job changed elsewhere since its base
    // (to current). It waits for the user's choice; the account's later saves of it are kept with
    // it, not sent.
    void noteConflict(const QString &account, std::int64_t jobId, Json current, KeptKind kind = KeptKind::State);
    bool hasConflict(const QString &account, std::int64_t jobId, KeptKind kind = KeptKind::State) const;
    // account's kept edit of the document was refused by the server (message: its words), which
    // would refuse it again. It waits for the user's choice like a conflict.
    void noteRefused(const QString &account, std::int64_t jobId, QString message, KeptKind kind = KeptKind::State);
    std::optional<QString> refusal(const QString &account, std::int64_t jobId, KeptKind kind = KeptKind::State) const;
    // The kept edit waits for the user's choice: a conflict or a refusal. The account's saves of
    // the document are kept with it, not sent.
    bool waitsForChoice(const QString &account, std::int64_t jobId, KeptKind kind = KeptKind::State) const;
    // What the pages tell while it waits: conflictText() or refusalText().
    QString choiceText(const QString &account, std::int64_t jobId, KeptKind kind = KeptKind::State) const;
    // The user's choice: the kept edit is sent (sendMine: over the document as it was found, or
    // once more after a refusal), or removed. The document's saves that wait or run end first
    // (those are kept with it); while it runs the document's saves wait for it. The send is made
    // here: one that does not get through fails with its reason and the choice waits again (a
    // refusal or a conflict as found; a failure: as it was).
    QCoro::Task<> settleConflict(QString account, std::int64_t jobId, bool sendMine, KeptKind kind = KeptKind::State);
    // How many times the user has dropped account's kept edit of the document: a save built before
    // a drop never goes (JobStateApi).
    int drops(const QString &account, std::int64_t jobId, KeptKind kind = KeptKind::State) const;

signals:
    void noticeRequested(const QString &text);
    // A conflict or refusal was found or settled.
    void conflictsChanged();
    // The user chose for account's kept edit of the job's document (either way): a page that shows
    // it reads it again.
    void choiceMade(const QString &account, std::int64_t jobId, vek::KeptKind kind);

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

    // The document is no longer among account's kept saves a round sends.
    void unqueue(const QString &account, std::int64_t jobId, KeptKind kind);
    // The account that may send now has kept saves that are neither sent nor in conflict.
    bool waitsToSend(const QString &account) const;

    using Queued = QPair<qint64, int>; // job, kind
    QTimer m_timer;
    QHash<QString, QSet<Queued>> m_kept;       // by account: the documents that wait
    QHash<QString, Json> m_conflicts;          // account + job + kind: the document found instead of the base
    QHash<QString, QString> m_refusals;        // account + job + kind: the server's words
    QHash<QString, int> m_drops;               // account + job + kind: the user's drops
    QHash<QString, Base> m_madeOn;             // server + job + kind: the last document this computer's saves left
    quint64 m_stamp = 0;
    QSet<QString> m_told;                      // account + job + kind: the user was told
    std::chrono::milliseconds m_pause = kFirstPause;
    bool m_sending = false;
    bool m_again = false; // asked to send while a round ran
    int m_generation = 0; // forget() ends the rounds under way
    QString m_namedAccount;   // the current account as last seen
    quint64 m_namedIn = 0;    // the session it was named (or its sign-in ended) in
};

} // namespace vek
