#pragma once

#include "AdminArea.h"
#include "AdminAreaRules.h"
#include "KeyedListModel.h"
#include "models/UserMessage.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <optional>

namespace vek {

// Notices to users: the form (title, text, any number of links, the BU code and production group
// it is meant for) and the list of notices sent, each of which may be deleted. The form keeps what
// was typed across area changes until a send succeeds.
class AdminNoticesArea : public AdminArea
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of the admin page's state")
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY formChanged)
    Q_PROPERTY(QString body READ body WRITE setBody NOTIFY formChanged)
    // [{title, url}], never empty.
    Q_PROPERTY(QVariantList linkRows READ linkRows NOTIFY linksChanged)
    // The same rows, each keeping its fields (and what is being typed there) while others change.
    Q_PROPERTY(vek::KeyedListModel *linkRowModel READ linkRowModel CONSTANT)
    Q_PROPERTY(QStringList lbuChoices READ lbuChoices CONSTANT)
    Q_PROPERTY(QString targetLbu READ targetLbu NOTIFY formChanged)
    Q_PROPERTY(QStringList productGroupChoices READ productGroupChoices NOTIFY formChanged)
    Q_PROPERTY(QString targetProductGroup READ targetProductGroup NOTIFY formChanged)
    Q_PROPERTY(QVariantList notices READ noticeRows NOTIFY noticesChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY busyChanged)
    Q_PROPERTY(bool sending READ sending NOTIFY busyChanged)
    Q_PROPERTY(qint64 deletingId READ deletingIdValue NOTIFY busyChanged)

public:
    explicit AdminNoticesArea(AdminScreenState *screen);

    void enter() override { load(false); }
    void refresh() override { load(true); }

    QString title() const { return m_title; }
    QString body() const { return m_body; }
    void setTitle(const QString &text);
    void setBody(const QString &text);
    QVariantList linkRows() const;
    KeyedListModel *linkRowModel() const { return m_linkModel; }
    const QList<admin::NoticeLinkRow> &links() const { return m_links; }
    QStringList lbuChoices() const;
    QString targetLbu() const { return m_targetLbu; }
    QStringList productGroupChoices() const;
    // The chosen production group, or "Alle Production Group" when it is not among the choices.
    QString targetProductGroup() const;
    const QList<UserMessage> &notices() const { return m_notices; }
    QVariantList noticeRows() const;
    bool loading() const { return m_loading; }
    bool sending() const { return m_sending; }
    qint64 deletingIdValue() const { return m_deletingId.value_or(-1); }

    Q_INVOKABLE void setLinkTitle(int row, const QString &text);
    Q_INVOKABLE void setLinkUrl(int row, const QString &text);
    Q_INVOKABLE void addLink();
    // With several rows the row goes; the only row is emptied.
    Q_INVOKABLE void removeLink(int row);
    Q_INVOKABLE void chooseLbu(const QString &lbu);
    Q_INVOKABLE void chooseProductGroup(const QString &group);
    Q_INVOKABLE void load(bool force = false);
    Q_INVOKABLE void send();
    Q_INVOKABLE QString deleteQuestion(qint64 id) const;
    Q_INVOKABLE void deleteNotice(qint64 id);

    // The work itself, for tests. None of them fails.
    QCoro::Task<> loadMessages(bool force = false);
    QCoro::Task<> sendMessage();
    QCoro::Task<> deleteMessage(std::int64_t id);

signals:
    void formChanged();
    void linksChanged();
    void noticesChanged();
    void busyChanged();

private:
    void resetForm();

    QString m_title;
    QString m_body;
    QList<admin::NoticeLinkRow> m_links{admin::NoticeLinkRow{}};
    // A key per row of m_links, so a row keeps its fields in the view.
    QList<int> m_linkKeys{0};
    int m_nextLinkKey = 1;
    KeyedListModel *m_linkModel = nullptr;
    QString m_targetLbu = admin::allNoticeLbu();
    QString m_targetProductGroup = admin::allNoticeProductGroups();
    QList<UserMessage> m_notices;
    bool m_loading = false;
    bool m_sending = false;
    std::optional<std::int64_t> m_deletingId;
};

} // namespace vek
