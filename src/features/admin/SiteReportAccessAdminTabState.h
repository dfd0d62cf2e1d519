#pragma once

#include "AdminTabState.h"
#include "models/AccessRule.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <memory>

namespace vek {

class AdminCodeEditorState;
class SiteReportAccessApi;

// The tab "Anleggsrapport" of the admin page: the rules that give BU codes and product groups the
// site report. Loads the rules when it is made; the list is searched here and never sorted.
class SiteReportAccessAdminTabState : public AdminTabState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY rulesChanged)
    // The rules that match the search, in server order:
    // [{id, buText, groupText, sortText, active, deleting}].
    Q_PROPERTY(QVariantList rules READ visibleRules NOTIFY rulesChanged)

public:
    explicit SiteReportAccessAdminTabState(QObject *parent = nullptr);
    ~SiteReportAccessAdminTabState() override;

    bool loading() const { return m_loading; }
    QVariantList visibleRules() const;
    const QList<SiteReportAccessRule> &allRules() const { return m_rules; }

    // The search field's text: only redraws.
    Q_INVOKABLE void setSearchText(const QString &text);
    Q_INVOKABLE void prepareNew(vek::AdminCodeEditorState *editor) const;
    Q_INVOKABLE void prepareExisting(vek::AdminCodeEditorState *editor, qint64 ruleId) const;
    Q_INVOKABLE void save(vek::AdminCodeEditorState *editor);
    // After the question was answered yes.
    Q_INVOKABLE void deleteRule(qint64 ruleId);

    QCoro::Task<> loadRules(bool force);
    QCoro::Task<> runSave(QPointer<AdminCodeEditorState> editor);
    QCoro::Task<> runDelete(std::int64_t ruleId);

signals:
    void rulesChanged();

private:
    std::shared_ptr<SiteReportAccessApi> m_api;
    QList<SiteReportAccessRule> m_rules;
    bool m_loading = true;
    int m_loadSerial = 0;
    bool m_deleting = false;
    std::optional<std::int64_t> m_deletingRuleId;
    QString m_search;
};

} // namespace vek
