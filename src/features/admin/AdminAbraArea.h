#pragma once

#include "AdminArea.h"
#include "models/Abra.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace vek {

class AbraApi;
class AdminStatisticsArea;

// The ABRA catalogue: the list with its search, the import of one ABRA file with its metadata, the
// metadata editor and the delete. The list is read once; refresh, import, save and delete read it
// again. The statistics area deletes through here as well.
class AdminAbraArea : public AdminArea
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of the admin page's state")
    Q_PROPERTY(QVariantList rows READ rows NOTIFY listChanged)
    Q_PROPERTY(bool hasAbras READ hasAbras NOTIFY listChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY busyChanged)
    Q_PROPERTY(QString search READ search NOTIFY listChanged)
    Q_PROPERTY(QString resultMessage READ resultMessage NOTIFY resultMessageChanged)
    // The ABRAs whose delete runs, each marked until its own answer.
    Q_PROPERTY(QVariantList deletingIds READ deletingIdValues NOTIFY busyChanged)
    Q_PROPERTY(bool deleting READ deleting NOTIFY busyChanged)
    Q_PROPERTY(bool savingMetadata READ savingMetadata NOTIFY busyChanged)
    Q_PROPERTY(QStringList phases READ phases CONSTANT)
    Q_PROPERTY(QStringList buChoices READ buChoices CONSTANT)
    // The import dialog, started afresh by openImport().
    Q_PROPERTY(QString importBu READ importBu NOTIFY importChanged)
    Q_PROPERTY(QStringList importLpgChoices READ importLpgChoices NOTIFY importChanged)
    Q_PROPERTY(QStringList importLpgSelected READ importLpgSelected NOTIFY importChanged)
    Q_PROPERTY(QString importPhase READ importPhase NOTIFY importChanged)
    Q_PROPERTY(QString importPath READ importPath NOTIFY importChanged)
    Q_PROPERTY(QString importTitle READ importTitle WRITE setImportTitle NOTIFY importChanged)
    Q_PROPERTY(QString importVersion READ importVersion WRITE setImportVersion NOTIFY importChanged)
    Q_PROPERTY(bool importing READ importing NOTIFY importChanged)
    Q_PROPERTY(QString importMessage READ importMessage NOTIFY importChanged)

public:
    explicit AdminAbraArea(AdminScreenState *screen);
    ~AdminAbraArea() override;

    void enter() override { load(false); }
    void refresh() override { load(true); }
    void setStatistics(AdminStatisticsArea *statistics) { m_statistics = statistics; }

    const QList<AbraSummary> &abras() const { return m_abras; }
    QVariantList rows() const;
    bool hasAbras() const { return !m_abras.isEmpty(); }
    bool loading() const { return m_loading; }
    // As typed; the list is filtered by it trimmed.
    QString search() const { return m_searchText; }
    QString resultMessage() const { return m_resultMessage; }
    bool isDeleting(std::int64_t id) const { return m_deletingIds.contains(id); }
    QVariantList deletingIdValues() const;
    bool deleting() const { return !m_deletingIds.isEmpty(); }
    bool savingMetadata() const { return m_savingMetadata; }
    QStringList phases() const;
    QStringList buChoices() const;

    QString importBu() const { return m_importBu; }
    QStringList importLpgChoices() const;
    QStringList importLpgSelected() const { return m_importLpg; }
    QString importPhase() const { return m_importPhase; }
    QString importPath() const { return m_importPath; }
    QString importTitle() const { return m_importTitle; }
    QString importVersion() const { return m_importVersion; }
    bool importing() const { return m_importing; }
    QString importMessage() const { return m_importMessage; }
    // The LPG text the import sends.
    QString importLpgText() const;

    Q_INVOKABLE void setSearch(const QString &text);
    Q_INVOKABLE void load(bool force = false);

    // The import dialog.
    Q_INVOKABLE void openImport();
    Q_INVOKABLE void chooseImportBu(const QString &bu);
    Q_INVOKABLE void setImportLpg(const QString &code, bool on);
    Q_INVOKABLE void chooseImportPhase(const QString &phase);
    void setImportTitle(const QString &text);
    void setImportVersion(const QString &text);
    Q_INVOKABLE void setImportPath(const QString &path);
    Q_INVOKABLE void pickImportFile();
    Q_INVOKABLE void runImport();

    // The editor's start values of an ABRA (title, activity, version, lbu, lpg, phase).
    Q_INVOKABLE QVariantMap editorValues(qint64 id) const;
    Q_INVOKABLE void saveMetadata(qint64 id, const QString &title, const QString &activity, const QString &version,
                                  const QString &lbu, const QString &lpg, const QString &phase);
    // Asks "Slett ABRA" and deletes on yes.
    Q_INVOKABLE void askDelete(qint64 id);
    Q_INVOKABLE void answerQuestion(bool yes);

    // The work itself, for tests. None of them fails.
    QCoro::Task<> loadAbras(bool force = false);
    QCoro::Task<> importAbra();
    QCoro::Task<> saveAbraMetadata(std::int64_t id, QString title, QString activity, QString version, QString lbu,
                                   QString lpg, QString phase);
    QCoro::Task<> deleteAbra(AbraSummary abra);
    // The question, then the delete on yes; done runs afterwards either way (while the area lives).
    void askDelete(const AbraSummary &abra, std::function<void()> done);

signals:
    void listChanged();
    void busyChanged();
    void resultMessageChanged();
    void importChanged();
    // The dialog closes after a finished import.
    void importFinished();
    // A yes/no question for the page's dialog; answerQuestion() gives the answer.
    void questionAsked(const QString &title, const QString &text, const QString &confirmText);

private:
    void showImportMessage(const QString &text);
    void setDeleting(std::int64_t id, bool on);
    QCoro::Task<> pickFile();
    // Reads the server's own list, whatever other load runs, and shows it; none when it failed.
    QCoro::Task<std::optional<QList<AbraSummary>>> reloadFromServer();
    // The server's list as it is now (none when it cannot be read); touches nothing of the area.
    static QCoro::Task<std::optional<QList<AbraSummary>>> fetchFresh(std::shared_ptr<AbraApi> api);
    void showList(const QList<AbraSummary> &list);
    static QString importFailedText();
    static QString importedText(bool metadataSaved);
    QCoro::Task<> deleteThen(AbraSummary abra, std::function<void()> done);

    AdminStatisticsArea *m_statistics = nullptr;
    QList<AbraSummary> m_abras;
    bool m_loading = false;
    // Counts the lists read afresh (reloadFromServer): an older load's answer does not replace one.
    int m_listGeneration = 0;
    QString m_search;
    QString m_searchText;
    QSet<std::int64_t> m_deletingIds;
    bool m_savingMetadata = false;
    QString m_resultMessage;

    QString m_importBu;
    QStringList m_importLpg;
    QString m_importPhase;
    QString m_importPath;
    QString m_importTitle;
    QString m_importVersion;
    bool m_importing = false;
    QString m_importMessage;

    std::function<void(bool)> m_pendingAnswer;
};

} // namespace vek
