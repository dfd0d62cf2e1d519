/*
 * Holds two small states for the tools page. ToolsScreenState decides the generator card from the
 * user signed in at construction, and shows the instructions entry only after
 * checkInstructionsAccess has asked the server. ToolLinksDialogState shows either instructions or
 * useful links: load() resets it to loading and starts loadRows, which fills both the rows used by
 * openLink and the maps the view reads, then sets the status to ready or failed. Both guard their
 * coroutines with a QPointer, since the object may be gone when the answer arrives.
 */
#include "ToolsScreenState.h"

#include "Navigator.h"
#include "ToolsRules.h"

#include "services/auth/AuthSession.h"

#include <QPointer>

namespace vek {

ToolsScreenState::ToolsScreenState(QObject *parent)
    : QObject(parent), m_showsGenerator(tools::seesGenerator(AuthSession::currentUser()))
{
}

void ToolsScreenState::checkInstructionsAccess()
{
    loadAccess();
}

QCoro::Task<> ToolsScreenState::loadAccess()
{
    QPointer<ToolsScreenState> self(this);
    // The request runs on a local copy of the API, so the wait does not reach through this.
    const InstructionsApi api = m_instructionsApi;
    bool enabled = false;
    try {
        enabled = co_await api.fetchCurrentUserHasAccess();
    } catch (...) {
        // Any failure counts as no access, so the entry stays hidden.
        enabled = false;
    }
    if (!self)
        co_return;
    setShowsInstructions(enabled);
}

void ToolsScreenState::setShowsInstructions(bool value)
{
    // A signal goes out only when the value really changes.
    if (m_showsInstructions == value)
        return;
    m_showsInstructions = value;
    emit showsInstructionsChanged();
}

ToolLinksDialogState::ToolLinksDialogState(QObject *parent) : QObject(parent)
{
}

void ToolLinksDialogState::setKind(Kind kind)
{
    if (m_kind == kind)
        return;
    m_kind = kind;
    emit kindChanged();
    // statusChanged goes out too, since the texts that are chosen by kind change with it.
    emit statusChanged();
}

QString ToolLinksDialogState::title() const
{
    return m_kind == Instructions ? QStringLiteral("Instrukser") : QStringLiteral("Nyttige lenker");
}

QString ToolLinksDialogState::introText() const
{
    if (m_kind == Instructions)
        return QString();
    return m_guest ? QStringLiteral("Her kan du åpne lenker som er lagt til for gjestebrukere.")
                   : QStringLiteral("Her kan du åpne nyttige lenker som gjelder for din BU-kode.");
}

QString ToolLinksDialogState::emptyText() const
{
    if (m_kind == Instructions)
        return QStringLiteral("Ingen instrukser er lagt inn for din LBU/LPG ennå.");
    return m_guest ? QStringLiteral("Ingen lenker er lagt inn for gjestebrukere ennå.")
                   : QStringLiteral("Ingen lenker er lagt inn for denne BU-koden ennå.");
}

QString ToolLinksDialogState::failureText() const
{
    return m_kind == Instructions ? QStringLiteral("Kunne ikke hente instrukser akkurat nå.")
                                  : QStringLiteral("Kunne ikke hente lenker akkurat nå.");
}

void ToolLinksDialogState::load()
{
    const auto &user = AuthSession::currentUser();
    // Guest status is read on every load, so the intro and empty texts follow the user signed in
    // when the dialog loads.
    m_guest = user && user->isGuest;
    m_status = QStringLiteral("loading");
    // The old rows are cleared before the request, so a failed load shows no stale links.
    m_rows.clear();
    m_links.clear();
    emit statusChanged();
    loadRows();
}

QCoro::Task<> ToolLinksDialogState::loadRows()
{
    QPointer<ToolLinksDialogState> self(this);
    // The kind is taken at the start, so the request matches the kind the dialog had when loading
    // began.
    const Kind kind = m_kind;
    QList<Row> rows;
    bool failed = false;
    try {
        // The server chooses the rows for the user and their order: nothing is filtered or sorted.
        if (kind == Instructions) {
            const InstructionsApi api;
            const QList<InstructionLink> links = co_await api.fetchCurrentUserInstructions();
            for (const InstructionLink &link : links)
                rows.append({link.title, link.url});
        } else {
            const UsefulLinkApi api;
            const QList<UsefulLink> links = co_await api.fetchCurrentUserUsefulLinks();
            for (const UsefulLink &link : links)
                rows.append({link.title, link.url});
        }
    } catch (...) {
        failed = true;
    }
    if (!self)
        co_return;
    // On failure rows stays empty and the status becomes "failed"; the maps for the view are
    // rebuilt from the same rows, so their indexes match openLink's.
    m_rows = rows;
    m_links.clear();
    for (const Row &row : std::as_const(m_rows))
        m_links.append(QVariantMap{{QStringLiteral("title"), row.title}, {QStringLiteral("url"), row.url}});
    m_status = failed ? QStringLiteral("failed") : QStringLiteral("ready");
    emit statusChanged();
}

void ToolLinksDialogState::openLink(int index)
{
    if (index < 0 || index >= m_rows.size())
        return;
    const Row row = m_rows.at(index);
    const QString text = tools::openToolLink(row.url, row.title);
    // An empty text means the link opened, so nothing is shown.
    if (!text.isEmpty())
        showMessage(text);
}

void ToolLinksDialogState::showMessage(const QString &text)
{
    // The signal goes out in every case; the snack bar appears only when a navigator exists, for
    // 4000 ms.
    emit messageShown(text);
    if (Navigator *navigator = Navigator::of(this))
        navigator->showSnackBar(text, 4000);
}

} // namespace vek
