#pragma once

#include "AdminTabState.h"
#include "models/AccessRule.h"
#include "models/InstructionLink.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <memory>
#include <optional>

namespace vek {

class AdminCodeEditorState;
class InstructionsApi;

// The tab "Instrukser" of the admin page: the rules that give LBU/LPG the instructions box of the
// tools page, and the instruction links. Both lists load together, filtered by LBU on the server
// and searched here; a newer load wins over an older one whichever answers first.
class InstructionsAdminTabState : public AdminTabState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList filterCodes READ filterCodes CONSTANT)
    Q_PROPERTY(QStringList filterLabels READ filterLabels CONSTANT)
    Q_PROPERTY(QString filter READ filter NOTIFY listsChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY listsChanged)
    // [{id, title, subtitle, chips: [{text, color}], deleting}], searched and sorted.
    Q_PROPERTY(QVariantList instructions READ visibleInstructions NOTIFY listsChanged)
    Q_PROPERTY(QVariantList rules READ visibleRules NOTIFY listsChanged)

public:
    explicit InstructionsAdminTabState(QObject *parent = nullptr);
    ~InstructionsAdminTabState() override;

    QStringList filterCodes() const;
    QStringList filterLabels() const;
    QString filter() const { return m_filter; }
    bool loading() const { return m_loading; }
    QVariantList visibleInstructions() const;
    QVariantList visibleRules() const;

    Q_INVOKABLE void setSearchText(const QString &text);
    // A filter chosen in the dropdown: both lists load again.
    Q_INVOKABLE void chooseFilter(const QString &code);
    Q_INVOKABLE void reload();

    Q_INVOKABLE void prepareNewInstruction(vek::AdminCodeEditorState *editor) const;
    Q_INVOKABLE void prepareInstruction(vek::AdminCodeEditorState *editor, qint64 linkId) const;
    Q_INVOKABLE void prepareNewAccess(vek::AdminCodeEditorState *editor) const;
    Q_INVOKABLE void prepareAccess(vek::AdminCodeEditorState *editor, qint64 ruleId) const;
    Q_INVOKABLE void saveInstruction(vek::AdminCodeEditorState *editor);
    Q_INVOKABLE void saveAccess(vek::AdminCodeEditorState *editor);
    // After the question was answered yes.
    Q_INVOKABLE void deleteInstruction(qint64 linkId);
    Q_INVOKABLE void deleteAccessRule(qint64 ruleId);
    // The questions before a delete.
    Q_INVOKABLE QString instructionDeleteQuestion(qint64 linkId) const;

    QCoro::Task<> loadData(bool force);
    QCoro::Task<> runSaveInstruction(QPointer<AdminCodeEditorState> editor);
    QCoro::Task<> runSaveAccess(QPointer<AdminCodeEditorState> editor);
    QCoro::Task<> runDelete(bool rule, std::int64_t id);

signals:
    void listsChanged();

private:
    std::shared_ptr<InstructionsApi> m_api;
    QList<InstructionLink> m_links;
    QList<InstructionModuleAccessRule> m_rules;
    bool m_loading = true;
    int m_loadSerial = 0;
    bool m_deleting = false;
    std::optional<std::int64_t> m_deletingLinkId;
    std::optional<std::int64_t> m_deletingRuleId;
    QString m_filter = QStringLiteral("ALL");
    QString m_search;
};

} // namespace vek
