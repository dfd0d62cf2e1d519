/*
 * Backs the links tab of the admin page. The constructor starts a load, and loadLinks fetches from
 * the API (narrowed on the server by the chosen BU filter) into m_links, kept in server order.
 * visibleLinks searches and sorts a copy on every read and turns each link into a row with
 * coloured chips. Save and delete run as detached coroutines that write through the API under a
 * PendingSaves hold, then reload the whole list before telling the user. Each coroutine holds a
 * QPointer to the tab and checks it after awaits, and linksChanged is the one signal for the list,
 * the filter, loading and deleting.
 */
#include "UsefulLinksAdminTabState.h"

#include "AdminCodeEditorState.h"
#include "AdminTabRules.h"
#include "services/net/DetachedTask.h"
#include "services/admin/UsefulLinkApi.h"
#include "text/Text.h"
#include "services/saves/PendingSaves.h"

#include <QVariantMap>

namespace vek {

namespace {

// The label shown in place of the "all BU" code, passed to displayBuCode both for chips and for
// filter labels.
const QString kAllBu = QStringLiteral("Alle BU");
const QString kTeal = QStringLiteral("#44D0C6");

QVariantMap chip(const QString &text, const QString &color)
{
    return QVariantMap{{QStringLiteral("text"), text}, {QStringLiteral("color"), color}};
}

// Chips come in a fixed order: one per BU code, then one per product group, one per audience
// (guest blue, others teal), then sort order and active state. For example buCode "A,B", no group,
// audience "internal", sort 3 and active give five chips.
QVariantList chipsOf(const UsefulLink &link)
{
    QVariantList chips;
    for (const QString &code : admin::splitCsv(link.buCode))
        chips.append(chip(QStringLiteral("BU: ") + admin::displayBuCode(code, kAllBu), kTeal));
    // A blank product group adds no GR chips at all.
    if (!text::isBlank(link.productGroup)) {
        for (const QString &code : admin::splitCsv(link.productGroup))
            chips.append(chip(QStringLiteral("GR: ") + code, kTeal));
    }
    for (const QString &audience : admin::splitAudiences(link.audience))
        chips.append(chip(QStringLiteral("Kategori: ") + admin::displayAudience(audience),
                          audience == QLatin1String("guest") ? QStringLiteral("#73A7FF") : kTeal));
    chips.append(chip(QStringLiteral("Sortering: ") + QString::number(link.sortOrder), kTeal));
    chips.append(link.isActive ? chip(QStringLiteral("Aktiv"), QStringLiteral("#50D66C"))
                               : chip(QStringLiteral("Inaktiv"), QStringLiteral("#F06D6D")));
    return chips;
}

} // namespace

UsefulLinksAdminTabState::UsefulLinksAdminTabState(QObject *parent)
    : AdminTabState(parent),
      m_api(std::make_shared<UsefulLinkApi>())
{
    // Detached because a constructor cannot await; the first load is not forced.
    detached(loadLinks(false));
}

UsefulLinksAdminTabState::~UsefulLinksAdminTabState() = default;

QStringList UsefulLinksAdminTabState::filterCodes() const
{
    return admin::filterBuCodes();
}

// Built from the same list as filterCodes, in the same order, so index i of both names the same
// filter.
QStringList UsefulLinksAdminTabState::filterLabels() const
{
    QStringList labels;
    for (const QString &code : admin::filterBuCodes())
        labels.append(admin::displayBuCode(code, kAllBu));
    return labels;
}

// Search and sort happen on every read; only the row whose id is being deleted gets deleting set.
QVariantList UsefulLinksAdminTabState::visibleLinks() const
{
    QList<UsefulLink> links;
    for (const UsefulLink &link : m_links) {
        if (admin::usefulLinkMatches(link, m_search))
            links.append(link);
    }
    admin::sortUsefulLinks(links);
    QVariantList rows;
    for (const UsefulLink &link : links) {
        rows.append(QVariantMap{
            {QStringLiteral("id"), qint64(link.id)},
            {QStringLiteral("title"), link.title},
            {QStringLiteral("url"), link.url},
            {QStringLiteral("chips"), chipsOf(link)},
            {QStringLiteral("deleting"), m_deleting && m_deletingLinkId == link.id},
        });
    }
    return rows;
}

QVariantList UsefulLinksAdminTabState::audienceOptions() const
{
    QVariantList options;
    for (const admin::AudienceOption &option : admin::audienceOptions())
        options.append(QVariantMap{{QStringLiteral("value"), option.value}, {QStringLiteral("label"), option.label}});
    return options;
}

void UsefulLinksAdminTabState::setSearchText(const QString &text)
{
    // The search is kept trimmed and lowercased; nothing is fetched, the rows are only read again.
    m_search = text::trim(text).toLower();
    emit linksChanged();
}

void UsefulLinksAdminTabState::chooseFilter(const QString &code)
{
    // Codes outside filterBuCodes are ignored, so m_filter always holds a known code; a change
    // forces a reload because the server does the BU filtering.
    if (!admin::filterBuCodes().contains(code))
        return;
    m_filter = code;
    emit linksChanged();
    detached(loadLinks(true));
}

void UsefulLinksAdminTabState::reload()
{
    detached(loadLinks(true));
}

void UsefulLinksAdminTabState::prepareNew(AdminCodeEditorState *editor) const
{
    if (!editor)
        return;
    // A new link starts with the current filter as its BU code, or GRLU when the filter is ALL,
    // with no product groups, sort 0, active, and the internal audience.
    editor->prepare(std::nullopt, {m_filter == QLatin1String("ALL") ? QStringLiteral("GRLU") : m_filter}, {}, 0, true);
    editor->setAudiences({QStringLiteral("internal")});
}

void UsefulLinksAdminTabState::prepareExisting(AdminCodeEditorState *editor, qint64 linkId) const
{
    if (!editor)
        return;
    // An id that is not in the list leaves the editor as it was.
    for (const UsefulLink &link : m_links) {
        if (link.id != linkId)
            continue;
        editor->prepare(link.id, admin::splitCsv(link.buCode), admin::splitCsv(link.productGroup), link.sortOrder,
                        link.isActive);
        editor->setTitleText(link.title);
        editor->setUrlText(link.url);
        const QStringList audiences = admin::splitAudiences(link.audience);
        // A stored link with no audience opens as internal.
        editor->setAudiences(audiences.isEmpty() ? QStringList{QStringLiteral("internal")} : audiences);
        return;
    }
}

void UsefulLinksAdminTabState::save(AdminCodeEditorState *editor)
{
    detached(runSave(editor));
}

// Gives an empty string when the id is not in the list.
QString UsefulLinksAdminTabState::deleteQuestion(qint64 linkId) const
{
    for (const UsefulLink &link : m_links) {
        if (link.id == linkId)
            return QStringLiteral("Vil du slette \"%1\" fra %2? Dette kan ikke angres.")
                .arg(link.title, admin::displayBuCodesCsv(link.buCode, kAllBu));
    }
    return QString();
}

void UsefulLinksAdminTabState::deleteLink(qint64 linkId)
{
    detached(runDelete(linkId));
}

QCoro::Task<> UsefulLinksAdminTabState::loadLinks(bool force)
{
    // Returns early only when a load is marked running, links are already held and the caller did
    // not force. A forced load always goes ahead.
    if (m_loading && !m_links.isEmpty() && !force)
        co_return;
    QPointer self(this);
    // Each load takes a new serial, and only the answer whose serial is still the latest is
    // applied. If load 1 answers after load 2 started, its result is dropped and m_loading stays
    // true for load 2.
    const int serial = ++m_loadSerial;
    m_loading = true;
    emit linksChanged();
    const std::shared_ptr<UsefulLinkApi> api = m_api;
    // ALL sends no code, so the server returns links for every BU.
    const std::optional<QString> code = m_filter == QLatin1String("ALL") ? std::nullopt : std::optional(m_filter);
    std::optional<QList<UsefulLink>> links;
    try {
        links = co_await api->fetchUsefulLinks(code);
    } catch (...) {
    }
    if (!self || serial != m_loadSerial)
        co_return;
    m_loading = false;
    // A failed fetch keeps the previous list but still clears loading.
    if (links)
        m_links = std::move(*links);
    emit linksChanged();
    if (!links)
        say(QStringLiteral("Kunne ikke hente lenker akkurat nå."));
}

QCoro::Task<> UsefulLinksAdminTabState::runSave(QPointer<AdminCodeEditorState> editor)
{
    // Ignored when the editor is gone or already saving, so a second tap does not send a second
    // write.
    if (!editor || editor->saving())
        co_return;
    const QString title = text::trim(editor->titleText());
    const QString url = text::trim(editor->urlText());
    // Title and URL must both be non-empty before the address is checked; either failure shows its
    // text in the editor and sends nothing.
    if (title.isEmpty() || url.isEmpty()) {
        sayIn(editor, QStringLiteral("Fyll ut tittel og URL."));
        co_return;
    }
    if (!admin::isAcceptedLinkAddress(url)) {
        sayIn(editor, admin::refusedLinkAddressText());
        co_return;
    }
    QPointer self(this);
    const admin::LinkScope scope =
        admin::linkScopeOf(editor->audiences(), editor->buCodes(), editor->productGroups());
    editor->setSaving(true);
    const std::shared_ptr<UsefulLinkApi> api = m_api;
    bool ok = true;
    const PendingSaves::Hold action = PendingSaves::action();
    try {
        // The lambda captures by reference, and it is awaited inside the same try, so the captured
        // locals outlive it.
        auto writing = action.start([&] {
            return api->saveUsefulLinkAccepted(editor->existingId(), scope.buCode, scope.productGroup, scope.audience,
                                               title, url, admin::parseSortField(editor->sortText()), editor->active());
        });
        co_await std::move(writing);
    } catch (...) {
        ok = false;
    }
    if (!self)
        co_return;
    // On failure the editor is re-enabled and stays open with the message.
    if (!ok) {
        if (editor) {
            editor->setSaving(false);
            sayIn(editor, QStringLiteral("Kunne ikke lagre lenke."));
        }
        co_return;
    }
    // The list is read again before the dialog closes.
    co_await self->loadLinks(true);
    // The editor is finished only if it is still open after the reload; if the user closed it
    // meanwhile, neither finish nor the message happens.
    if (!self || !editor || !editor->isOpen())
        co_return;
    editor->finish(true);
    say(QStringLiteral("Lenke er lagret."));
}

QCoro::Task<> UsefulLinksAdminTabState::runDelete(std::int64_t linkId)
{
    QPointer self(this);
    QString title;
    // The title is taken before the request for the success message; it stays empty if the id is
    // not in the list.
    for (const UsefulLink &link : m_links) {
        if (link.id == linkId)
            title = link.title;
    }
    // The row is marked as deleting before the request so the list shows it at once.
    m_deleting = true;
    m_deletingLinkId = linkId;
    emit linksChanged();
    const std::shared_ptr<UsefulLinkApi> api = m_api;
    bool ok = true;
    const PendingSaves::Hold action = PendingSaves::action();
    try {
        auto writing = action.start([&] { return api->deleteUsefulLink(linkId); });
        co_await std::move(writing);
    } catch (...) {
        ok = false;
    }
    if (!self)
        co_return;
    if (ok) {
        // The reload is awaited before the success message, so the message appears with the
        // updated list.
        co_await self->loadLinks(true);
        if (self)
            say(QStringLiteral("\"%1\" er slettet.").arg(title));
    } else {
        say(QStringLiteral("Kunne ikke slette lenke."));
    }
    // The deleting marks are cleared after both success and failure, but only while the tab still
    // exists.
    if (!self)
        co_return;
    m_deleting = false;
    m_deletingLinkId.reset();
    emit linksChanged();
}

} // namespace vek
