#pragma once

#include "AdminArea.h"
#include "json/Json.h"

#include <QCoroTask>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <utility>

namespace vek {

// The default texts of the generator's organisation plan, VEK plan and notification plan, per
// scope: all LBUs, one LBU, or one LBU and LPG. Every field of the three documents exists from the
// start; "Ansvarlig for sikkerhet" and "LFS" always hold the same value.
class AdminDocumentDefaultsArea : public AdminArea
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of the admin page's state")
    Q_PROPERTY(QStringList lbuChoices READ lbuChoices CONSTANT)
    Q_PROPERTY(QString lbu READ lbu NOTIFY scopeChanged)
    Q_PROPERTY(QStringList lpgChoices READ lpgChoices NOTIFY scopeChanged)
    Q_PROPERTY(QString lpg READ lpg NOTIFY scopeChanged)
    // The documents with their fields: [{key, title, fields: [{key, label, multiLine}]}].
    Q_PROPERTY(QVariantList documents READ documents CONSTANT)
    // Counts every change of a field's text, for bindings that read fieldText().
    Q_PROPERTY(int revision READ revision NOTIFY fieldsChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY busyChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY busyChanged)
    // The fields hold the texts of the scope the dropdowns show: only then may "Lagre" store them.
    Q_PROPERTY(bool scopeLoaded READ scopeLoaded NOTIFY busyChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY busyChanged)
    // Why "Lagre" is off after a failed load ("" otherwise).
    Q_PROPERTY(QString notLoadedText READ notLoadedText NOTIFY busyChanged)

public:
    static QString allLbu() { return QStringLiteral("Alle LBU"); }
    static QString allLpg() { return QStringLiteral("Alle LPG"); }

    explicit AdminDocumentDefaultsArea(AdminScreenState *screen);

    void enter() override { load(); }
    void refresh() override { load(); }

    QStringList lbuChoices() const;
    QString lbu() const { return m_lbu; }
    QStringList lpgChoices() const;
    // The chosen LPG, or "Alle LPG" when it is not among the choices.
    QString lpg() const;
    QVariantList documents() const;
    int revision() const { return m_revision; }
    bool loading() const { return m_loading; }
    bool saving() const { return m_saving; }
    bool scopeLoaded() const;
    bool canSave() const { return !m_loading && !m_saving && scopeLoaded(); }
    QString notLoadedText() const;

    Q_INVOKABLE QString fieldText(const QString &document, const QString &field) const;
    // A field typed into; the LFS pair follows each other.
    Q_INVOKABLE void setFieldText(const QString &document, const QString &field, const QString &text);
    Q_INVOKABLE void chooseLbu(const QString &lbu);
    Q_INVOKABLE void chooseLpg(const QString &lpg);
    Q_INVOKABLE void load();
    Q_INVOKABLE void save();

    // What a save sends: the LFS pair made equal first, then every field as typed.
    Json payload();

    // The work itself, for tests. None of them fails.
    QCoro::Task<> loadDefaults();
    QCoro::Task<> saveDefaults();

signals:
    void scopeChanged();
    void fieldsChanged();
    void busyChanged();

private:
    void apply(const Json &documentFields);
    void reconcileLfs();
    void setSharedLfs(const QString &text);
    void write(const QString &document, const QString &field, const QString &text);

    QHash<QString, QHash<QString, QString>> m_texts;
    QString m_lbu = allLbu();
    QString m_lpg = allLpg();
    bool m_loading = false;
    bool m_saving = false;
    bool m_syncingLfs = false;
    // The scope values (lbu, lpg) of the last successful load.
    std::optional<std::pair<QString, QString>> m_loadedScope;
    // The scope values of the last failed load.
    std::optional<std::pair<QString, QString>> m_failedScope;
    int m_revision = 0;
};

} // namespace vek
