#pragma once

#include "AdminArea.h"
#include "models/AiFeatureScope.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace vek {

// The scopes (LBU and LPG, either of which may stand for all) for which the program's AI buttons
// are on. Edits stay here until they are saved; the list is read once unless a refresh forces it.
class AdminAiArea : public AdminArea
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of the admin page's state")
    Q_PROPERTY(QStringList lbuChoices READ lbuChoices CONSTANT)
    Q_PROPERTY(QString lbu READ lbu NOTIFY choiceChanged)
    Q_PROPERTY(QStringList lpgOptions READ lpgOptions NOTIFY choiceChanged)
    // The LPG dropdown's value: the choice when it is one of the options, else "Alle LPG".
    Q_PROPERTY(QString shownLpg READ shownLpg NOTIFY choiceChanged)
    Q_PROPERTY(QVariantList scopes READ scopeRows NOTIFY scopesChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY busyChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY busyChanged)

public:
    static QString allLbu() { return QStringLiteral("Alle LBU"); }
    static QString allLpg() { return QStringLiteral("Alle LPG"); }

    explicit AdminAiArea(AdminScreenState *screen);

    void enter() override { load(false); }
    void refresh() override { load(true); }

    QStringList lbuChoices() const;
    QString lbu() const { return m_lbu; }
    QString lpg() const { return m_lpg; }
    QStringList lpgOptions() const;
    QString shownLpg() const;
    const QList<AiFeatureScope> &scopes() const { return m_scopes; }
    QVariantList scopeRows() const;
    bool loading() const { return m_loading; }
    bool saving() const { return m_saving; }
    bool loaded() const { return m_loaded; }

    // An empty choice is ignored; another LBU sets the LPG back to "Alle LPG".
    Q_INVOKABLE void chooseLbu(const QString &choice);
    Q_INVOKABLE void chooseLpg(const QString &choice);
    // Adds the chosen pair unless exactly that pair is listed. Sends nothing.
    Q_INVOKABLE void addScope();
    // Drops every scope equal to the one at that row. Sends nothing.
    Q_INVOKABLE void removeScope(int row);
    // Started and never awaited.
    Q_INVOKABLE void load(bool force = false);
    Q_INVOKABLE void save();

    // The work itself, for tests. None of them fails.
    QCoro::Task<> loadAiFeatureSettings(bool force = false);
    QCoro::Task<> saveAiFeatureSettings();

signals:
    void choiceChanged();
    void scopesChanged();
    void busyChanged();

private:
    QString m_lbu = allLbu();
    QString m_lpg = allLpg();
    QList<AiFeatureScope> m_scopes;
    bool m_loading = false;
    bool m_saving = false;
    bool m_loaded = false;
};

} // namespace vek
