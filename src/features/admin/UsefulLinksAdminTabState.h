#pragma once

#include "AdminTabState.h"
#include "models/UsefulLink.h"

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
class UsefulLinkApi;

// The tab "Lenker" of the admin page: the useful links of the tools page for internal users and
// guests. Loads filtered by BU code on the server, searches and sorts here; a newer load wins over
// an older one whichever answers first.
class UsefulLinksAdminTabState : public AdminTabState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList filterCodes READ filterCodes CONSTANT)
    Q_PROPERTY(QStringList filterLabels READ filterLabels CONSTANT)
    Q_PROPERTY(QString filter READ filter NOTIFY linksChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY linksChanged)
    // [{id, title, url, chips: [{text, color}], deleting}], searched and sorted.
    Q_PROPERTY(QVariantList links READ visibleLinks NOTIFY linksChanged)
    // The audience chips of the editor: [{value, label}].
    Q_PROPERTY(QVariantList audienceOptions READ audienceOptions CONSTANT)

public:
    explicit UsefulLinksAdminTabState(QObject *parent = nullptr);
    ~UsefulLinksAdminTabState() override;

    QStringList filterCodes() const;
    QStringList filterLabels() const;
    QString filter() const { return m_filter; }
    bool loading() const { return m_loading; }
    QVariantList visibleLinks() const;
    QVariantList audienceOptions() const;

    Q_INVOKABLE void setSearchText(const QString &text);
    Q_INVOKABLE void chooseFilter(const QString &code);
    Q_INVOKABLE void reload();
    Q_INVOKABLE void prepareNew(vek::AdminCodeEditorState *editor) const;
    Q_INVOKABLE void prepareExisting(vek::AdminCodeEditorState *editor, qint64 linkId) const;
    Q_INVOKABLE void save(vek::AdminCodeEditorState *editor);
    Q_INVOKABLE QString deleteQuestion(qint64 linkId) const;
    // After the question was answered yes.
    Q_INVOKABLE void deleteLink(qint64 linkId);

    QCoro::Task<> loadLinks(bool force);
    QCoro::Task<> runSave(QPointer<AdminCodeEditorState> editor);
    QCoro::Task<> runDelete(std::int64_t linkId);

signals:
    void linksChanged();

private:
    std::shared_ptr<UsefulLinkApi> m_api;
    QList<UsefulLink> m_links;
    bool m_loading = true;
    int m_loadSerial = 0;
    bool m_deleting = false;
    std::optional<std::int64_t> m_deletingLinkId;
    QString m_filter = QStringLiteral("ALL");
    QString m_search;
};

} // namespace vek
