#pragma once

#include "HistoryRules.h"
#include "models/Job.h"
#include "services/jobs/JobsApi.h"

#include "KeyedListModel.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <memory>
#include <optional>

namespace vek {

// The cards of the history list: per row the texts a card shows and whether it offers a restore.
class HistoryJobModel : public StableRowsModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the history page")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        JobIdRole = Qt::UserRole + 1,
        TitleRole,
        CustomerRole,
        ProjectNumberRole,
        ScheduledDateRole,
        LbuRole,
        ProductGroupRole,
        YearRole,
        CreatorRole,
        LastModifiedRole, // "Sist endret ..." or ""
        ArchivedRole,
        RestoringRole, // its restore runs
    };

    explicit HistoryJobModel(QObject *parent = nullptr);

    void setJobs(QList<Job> jobs);
    const QList<Job> &jobs() const { return m_jobs; }
    int count() const { return int(m_jobs.size()); }
    bool isRestoring(std::int64_t jobId) const { return m_restoring.contains(jobId); }
    void setRestoring(std::int64_t jobId, bool on);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    QList<Job> m_jobs;
    QSet<std::int64_t> m_restoring;
};

// The state of the history page ("/history"): earlier jobs loaded page by page from the history
// resource, narrowed on the device by LBU, LPG, year, scope and a search; restoring archived jobs and
// opening the read-only view of a job. Full loads are numbered: the answer of an older one, and a
// further page asked for before a newer full load began, are dropped.
class HistoryScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // "loading", "error", "empty" (no job passes the filters) or "list".
    Q_PROPERTY(QString status READ status NOTIFY viewChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY viewChanged)
    Q_PROPERTY(bool loadingMore READ loadingMore NOTIFY viewChanged)
    Q_PROPERTY(vek::HistoryJobModel *jobs READ jobs CONSTANT)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(QStringList lbuOptions READ lbuOptions NOTIFY viewChanged)
    Q_PROPERTY(QStringList lpgOptions READ lpgOptions NOTIFY viewChanged)
    Q_PROPERTY(QStringList yearOptions READ yearOptions NOTIFY viewChanged)
    Q_PROPERTY(QString selectedLbu READ selectedLbu NOTIFY viewChanged)
    Q_PROPERTY(QString selectedLpg READ selectedLpg NOTIFY viewChanged)
    Q_PROPERTY(QString selectedYear READ selectedYear NOTIFY viewChanged)
    Q_PROPERTY(bool lbuEnabled READ lbuEnabled NOTIFY viewChanged)
    Q_PROPERTY(bool lpgEnabled READ lpgEnabled NOTIFY viewChanged)
    Q_PROPERTY(bool showsScopeChips READ showsScopeChips NOTIFY viewChanged)
    Q_PROPERTY(bool includeAllProjects READ includeAllProjects NOTIFY viewChanged)
    Q_PROPERTY(QString hitCountText READ hitCountText NOTIFY viewChanged)

public:
    // The cap on one page load, the client's own retry included.
    static constexpr std::chrono::milliseconds kPageTimeLimit{180'000};
    // Further pages load while less list than this lies below the visible part.
    static constexpr qreal kLoadMoreThreshold = 400;
    static constexpr int kSnackBarMs = 4000;

    explicit HistoryScreenState(QObject *parent = nullptr);
    ~HistoryScreenState() override;

    QString status() const;
    const QString &errorText() const { return m_loadError; }
    bool loadingMore() const { return m_isLoadingMore; }
    HistoryJobModel *jobs() { return &m_cards; }
    const QString &searchText() const { return m_searchText; }
    void setSearchText(const QString &text);
    const QStringList &lbuOptions() const { return m_options.lbu; }
    const QStringList &lpgOptions() const { return m_options.lpg; }
    const QStringList &yearOptions() const { return m_options.years; }
    const QString &selectedLbu() const { return m_selections.lbu; }
    const QString &selectedLpg() const { return m_selections.lpg; }
    const QString &selectedYear() const { return m_selections.year; }
    bool lbuEnabled() const;
    bool lpgEnabled() const;
    bool showsScopeChips() const;
    bool includeAllProjects() const { return m_includeAllProjects; }
    QString hitCountText() const;

    // What the page holds, for tests.
    const QList<Job> &loadedJobs() const { return m_jobs; }
    const QList<Job> &shownJobs() const { return m_cards.jobs(); }
    bool isLoading() const { return m_isLoading; }
    bool hasMore() const { return m_hasMore; }
    const QString &currentYear() const { return m_currentYear; }

    // Page actions; each starts its work and forgets it.
    Q_INVOKABLE void reload();
    Q_INVOKABLE void selectLbu(const QString &option);
    Q_INVOKABLE void selectLpg(const QString &option);
    Q_INVOKABLE void selectYear(const QString &option);
    Q_INVOKABLE void setProjectScope(bool includeAll);
    // The list's remaining extent below its visible part changed (scrolling, or a check after a
    // frame): loads the next page when it is short.
    Q_INVOKABLE void checkRemaining(qreal remaining);
    Q_INVOKABLE void loadMore();
    // "Hent tilbake" on the card at row: remembers that job (the list may change while the question
    // is open) and gives the question's text.
    Q_INVOKABLE QString prepareRestore(int row);
    Q_INVOKABLE QString restoreTitle() const { return history::restoreTitle(); }
    // The question was answered "Hent tilbake".
    Q_INVOKABLE void confirmRestore();
    Q_INVOKABLE void openJob(int row);

    // The work itself, for tests.
    QCoro::Task<> reloadJobs();
    QCoro::Task<> loadMoreJobs();
    QCoro::Task<> restoreJob(Job job);

signals:
    void viewChanged();
    void searchTextChanged();
    // The list may have become short: the view measures it after the next frame and answers with
    // checkRemaining().
    void loadMoreCheckRequested();
    // Every snack bar the page shows (also without a window); actionText is empty for a plain one.
    void snackBarShown(const QString &text, const QString &actionText);

private:
    QCoro::Task<HistoryPage> loadHistoryPage(int offset) const;
    void rebuild();
    void showSnackBar(const QString &text);
    void showLoadMoreFailed();

    std::shared_ptr<JobsApi> m_jobsApi;
    QString m_searchText;
    QList<Job> m_jobs;
    QString m_loadError;
    bool m_isLoading = true;
    bool m_isLoadingMore = false;
    bool m_hasMore = true;
    int m_requestGeneration = 0;
    // Rows the server has sent since the last full load: the offset of the next page.
    int m_rowsReceived = 0;
    QString m_currentYear;
    history::Selections m_selections;
    bool m_includeAllProjects = false;

    history::Options m_options;
    HistoryJobModel m_cards;
    std::optional<Job> m_pendingRestore;
};

} // namespace vek
