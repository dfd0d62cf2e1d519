#pragma once

#include "services/admin/MessagesApi.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vek {

// The text of the unread badge: the count up to 99, "99+" from 100 on, "" at 0 (no badge).
QString unreadBadgeText(int count);

// The state of an UnreadMessagesIcon: follows the process-wide unread count and, when the icon is
// first shown, fetches the inbox once with its own messages client (a failed fetch sets the count
// to 0). An icon that is made but never shown (a bar's hidden icons, a page still below another)
// fetches nothing: its view binds `shown` to its own effective visibility.
class UnreadMessagesIconState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(bool badgeVisible READ badgeVisible NOTIFY countChanged)
    Q_PROPERTY(QString badgeText READ badgeText NOTIFY countChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)
public:
    explicit UnreadMessagesIconState(QObject *parent = nullptr);

    int count() const;
    bool badgeVisible() const { return count() > 0; }
    QString badgeText() const { return unreadBadgeText(count()); }
    bool loading() const { return m_loading; }
    bool shown() const { return m_shown; }
    void setShown(bool shown);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void countChanged();
    void loadingChanged();
    void shownChanged();

private:
    QCoro::Task<> loadOnce();
    void startIfShown();

    MessagesApi m_api;
    bool m_complete = false;
    bool m_shown = false;
    bool m_started = false;
    bool m_loading = false;
};

} // namespace vek
