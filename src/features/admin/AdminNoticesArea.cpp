/*
 * Keeps the admin form for writing a notice to users and the list of notices already sent. Title,
 * body, links and target stay in members until a send succeeds. m_links and m_linkKeys are
 * parallel lists: each link row has a key from m_nextLinkKey, and the pair is fed to the
 * KeyedListModel on every linksChanged so a view row keeps its identity. Sending first checks the
 * trimmed text and the links, then creates the message through MessagesApi, resets the form and
 * reloads the list. Deleting also reloads, and every coroutine checks a QPointer to the area after
 * each await.
 */
#include "AdminNoticesArea.h"

#include "AdminScreenState.h"
#include "services/net/ApiException.h"
#include "services/net/DetachedTask.h"
#include "services/admin/MessagesApi.h"
#include "text/Text.h"
#include "services/saves/PendingSaves.h"

#include <QPointer>
#include <QVariantMap>

namespace vek {

AdminNoticesArea::AdminNoticesArea(AdminScreenState *screen)
    : AdminArea(screen),
      m_linkModel(new KeyedListModel(this))
{
    // A row without a key gets -1 - i (row 0 gives -1, row 1 gives -2), which never meets the
    // non-negative keys from m_nextLinkKey.
    const auto applyLinks = [this] {
        QList<KeyedListModel::Row> rows;
        const QVariantList values = linkRows();
        for (int i = 0; i < values.size(); ++i)
            rows.append({QString::number(m_linkKeys.value(i, -1 - i)), values.at(i)});
        m_linkModel->setRows(rows);
    };
    // Run once here so the model starts with the single empty row, then again after each link
    // change.
    applyLinks();
    connect(this, &AdminNoticesArea::linksChanged, this, applyLinks);
}

void AdminNoticesArea::setTitle(const QString &text)
{
    if (text == m_title)
        return;
    m_title = text;
    emit formChanged();
}

void AdminNoticesArea::setBody(const QString &text)
{
    if (text == m_body)
        return;
    m_body = text;
    emit formChanged();
}

QVariantList AdminNoticesArea::linkRows() const
{
    QVariantList rows;
    for (const admin::NoticeLinkRow &row : m_links)
        rows.append(QVariantMap{{QStringLiteral("title"), row.title}, {QStringLiteral("url"), row.url}});
    return rows;
}

QStringList AdminNoticesArea::lbuChoices() const
{
    return admin::scopeLbuChoices();
}

QStringList AdminNoticesArea::productGroupChoices() const
{
    return admin::noticeProductGroupChoices(m_targetLbu);
}

QString AdminNoticesArea::targetProductGroup() const
{
    // The choices depend on the chosen LBU; a group not among them reads as all groups.
    return productGroupChoices().contains(m_targetProductGroup) ? m_targetProductGroup
                                                                : admin::allNoticeProductGroups();
}

QVariantList AdminNoticesArea::noticeRows() const
{
    QVariantList rows;
    for (const UserMessage &notice : m_notices) {
        // An empty target LBU or group means everyone and is shown as "Alle".
        QStringList pills{QStringLiteral("Sendt: ") + admin::noticeTimeText(notice.createdAt),
                          QStringLiteral("BU: ") + (notice.targetLbu.isEmpty() ? QStringLiteral("Alle") : notice.targetLbu),
                          QStringLiteral("Production Group: ")
                              + (notice.targetProductGroup.isEmpty() ? QStringLiteral("Alle") : notice.targetProductGroup)};
        if (!text::isBlank(notice.createdByName))
            pills.append(QStringLiteral("Fra: ") + notice.createdByName);
        rows.append(QVariantMap{{QStringLiteral("id"), qint64(notice.id)},
                                {QStringLiteral("title"), notice.title},
                                {QStringLiteral("body"), notice.body},
                                {QStringLiteral("pills"), pills}});
    }
    return rows;
}

void AdminNoticesArea::setLinkTitle(int row, const QString &text)
{
    // Out-of-range rows are ignored, and unchanged text emits nothing, so a binding writing back
    // its own value does not loop.
    if (row < 0 || row >= m_links.size() || m_links[row].title == text)
        return;
    m_links[row].title = text;
    emit linksChanged();
}

void AdminNoticesArea::setLinkUrl(int row, const QString &text)
{
    if (row < 0 || row >= m_links.size() || m_links[row].url == text)
        return;
    m_links[row].url = text;
    emit linksChanged();
}

void AdminNoticesArea::addLink()
{
    m_links.append(admin::NoticeLinkRow{});
    // Keys come from a counter and are never reused. For example, keys [0] become [0,1] after an
    // add, [1] after removing row 0, and [1,2] after the next add.
    m_linkKeys.append(m_nextLinkKey++);
    emit linksChanged();
}

void AdminNoticesArea::removeLink(int row)
{
    if (row < 0 || row >= m_links.size())
        return;
    // The list never becomes empty; the only row is cleared and keeps its key.
    if (m_links.size() > 1) {
        m_links.removeAt(row);
        m_linkKeys.removeAt(row);
    } else
        m_links[0] = admin::NoticeLinkRow{};
    emit linksChanged();
}

void AdminNoticesArea::chooseLbu(const QString &lbu)
{
    if (lbu.isEmpty())
        return;
    m_targetLbu = lbu;
    // The product group is reset because the choices belong to the LBU just chosen.
    m_targetProductGroup = admin::allNoticeProductGroups();
    emit formChanged();
}

void AdminNoticesArea::chooseProductGroup(const QString &group)
{
    if (group.isEmpty())
        return;
    m_targetProductGroup = group;
    emit formChanged();
}

void AdminNoticesArea::resetForm()
{
    m_title.clear();
    m_body.clear();
    m_links = {admin::NoticeLinkRow{}};
    // The fresh row gets a new key, so the view builds a new row instead of reusing the old one's
    // fields.
    m_linkKeys = {m_nextLinkKey++};
    m_targetLbu = admin::allNoticeLbu();
    m_targetProductGroup = admin::allNoticeProductGroups();
    emit formChanged();
    emit linksChanged();
}

void AdminNoticesArea::load(bool force)
{
    detached(loadMessages(force));
}

QCoro::Task<> AdminNoticesArea::loadMessages(bool force)
{
    QPointer self(this);
    if (m_loading || (!m_notices.isEmpty() && !force))
        co_return;
    m_loading = true;
    emit busyChanged();
    const std::shared_ptr<MessagesApi> api = screen()->messagesApi();
    std::optional<QList<UserMessage>> list;
    try {
        list = co_await api->fetchAdminMessages();
    } catch (...) {
    }
    if (!self)
        co_return;
    m_loading = false;
    if (list) {
        m_notices = std::move(*list);
        emit noticesChanged();
    } else {
        emit message(QStringLiteral("Kunne ikke hente varsler akkurat nå."));
    }
    emit busyChanged();
}

void AdminNoticesArea::send()
{
    detached(sendMessage());
}

QCoro::Task<> AdminNoticesArea::sendMessage()
{
    QPointer self(this);
    if (m_sending)
        co_return;
    const QString title = text::trim(m_title);
    const QString body = text::trim(m_body);
    const std::optional<QList<UserMessageLink>> links = admin::collectNoticeLinks(m_links);
    // Validation runs before m_sending is set, so a rejected form never shows as busy.
    if (title.isEmpty() || body.isEmpty()) {
        emit message(QStringLiteral("Fyll ut tittel og meldingstekst."));
        co_return;
    }
    if (!links) {
        emit message(QStringLiteral("Fyll ut både navn på lenke og URL."));
        co_return;
    }
    // Users open these links from their messages, which take only web and mail links.
    for (const UserMessageLink &link : *links) {
        if (!admin::isSendableNoticeLink(link.url)) {
            emit message(QStringLiteral("Lenken må starte med http://, https:// eller mailto:."));
            co_return;
        }
    }
    m_sending = true;
    emit busyChanged();
    // The "all" choices become nullopt, so no target is sent for them.
    const std::optional<QString> lbu =
        m_targetLbu == admin::allNoticeLbu() ? std::nullopt : std::optional<QString>(m_targetLbu);
    const QString group = targetProductGroup();
    const std::optional<QString> productGroup =
        group == admin::allNoticeProductGroups() ? std::nullopt : std::optional<QString>(group);
    const std::shared_ptr<MessagesApi> api = screen()->messagesApi();
    std::optional<QString> failure;
    const PendingSaves::Hold action = PendingSaves::action();
    try {
        auto writing = action.start([&] { return api->createAdminMessage(title, body, *links, lbu, productGroup); });
        co_await std::move(writing);
        // Checked before resetForm, which would otherwise touch a destroyed area.
        if (!self)
            co_return;
        resetForm();
        // loadMessages swallows its own failures and reports them itself, so a failed reload still
        // leaves "Varsel sendt" as the send's message.
        co_await loadMessages(true);
    } catch (const ApiException &error) {
        failure = QStringLiteral("Kunne ikke sende varsel: ") + error.message();
    } catch (...) {
        failure = QStringLiteral("Kunne ikke sende varsel akkurat nå.");
    }
    if (!self)
        co_return;
    emit message(failure.value_or(QStringLiteral("Varsel sendt til brukerne.")));
    m_sending = false;
    emit busyChanged();
}

QString AdminNoticesArea::deleteQuestion(qint64 id) const
{
    for (const UserMessage &notice : m_notices) {
        if (notice.id == id)
            return QStringLiteral("Vil du slette varselet \"%1\"?").arg(notice.title);
    }
    // An unknown id gives an empty question.
    return {};
}

void AdminNoticesArea::deleteNotice(qint64 id)
{
    detached(deleteMessage(id));
}

QCoro::Task<> AdminNoticesArea::deleteMessage(std::int64_t id)
{
    QPointer self(this);
    // Only one id is held; deletingIdValue reads -1 when none is set.
    m_deletingId = id;
    emit busyChanged();
    const std::shared_ptr<MessagesApi> api = screen()->messagesApi();
    bool ok = true;
    const PendingSaves::Hold action = PendingSaves::action();
    try {
        auto writing = action.start([&] { return api->deleteAdminMessage(id); });
        co_await std::move(writing);
        if (!self)
            co_return;
        // The reload runs only after the delete succeeds; ok covers only the delete, because
        // loadMessages reports its own failures.
        co_await loadMessages(true);
    } catch (...) {
        ok = false;
    }
    if (!self)
        co_return;
    emit message(ok ? QStringLiteral("Varsel slettet.") : QStringLiteral("Kunne ikke slette varselet."));
    m_deletingId.reset();
    emit busyChanged();
}

} // namespace vek
