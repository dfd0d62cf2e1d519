/*
 * Holds the fields and chosen codes of one editor dialog as QML properties. The tab fills it
 * through prepare and setAudiences. The dialog's chip toggles rebuild the lists through the admin
 * rules, and each toggle emits choiceChanged. finish only asks the dialog to close, and messages
 * clear themselves when a single-shot timer fires.
 */
#include "AdminCodeEditorState.h"

#include "AdminTabRules.h"
#include "config/Durations.h"
#include "org/CodeTables.h"

#include <chrono>

namespace vek {

AdminCodeEditorState::AdminCodeEditorState(QObject *parent) : QObject(parent)
{
    m_messageTimer.setSingleShot(true);
    // When the timer fires the message text is emptied, which hides it in the dialog.
    connect(&m_messageTimer, &QTimer::timeout, this, [this] {
        m_message.clear();
        emit messageTextChanged();
    });
}

// Title, URL and audiences are left as they are; the sort order becomes its decimal text, so 10
// gives "10".
void AdminCodeEditorState::prepare(std::optional<std::int64_t> existingId, const QStringList &buCodes,
                                   const QStringList &groups, std::int64_t sortOrder, bool active)
{
    m_existingId = existingId;
    m_buCodes = buCodes;
    m_groups = groups;
    m_sort = QString::number(sortOrder);
    m_active = active;
    emit preparedChanged();
    emit activeChanged();
    emit choiceChanged();
}

void AdminCodeEditorState::setAudiences(const QStringList &audiences)
{
    m_audiences = audiences;
    emit choiceChanged();
}

void AdminCodeEditorState::setActive(bool active)
{
    // An unchanged value returns early, so no redundant activeChanged reaches QML.
    if (m_active == active)
        return;
    m_active = active;
    emit activeChanged();
}

QStringList AdminCodeEditorState::buChips() const
{
    return admin::chipBuCodes();
}

QStringList AdminCodeEditorState::groupChips() const
{
    return org::productGroupsForBuCodes(m_buCodes);
}

QString AdminCodeEditorState::audienceText() const
{
    return admin::audienceDescription(m_audiences);
}

void AdminCodeEditorState::setSaving(bool saving)
{
    if (m_saving == saving)
        return;
    m_saving = saving;
    emit savingChanged();
}

void AdminCodeEditorState::setOpen(bool open)
{
    if (m_open == open)
        return;
    m_open = open;
    emit openChanged();
}

void AdminCodeEditorState::toggleBuCode(const QString &code, bool on)
{
    m_buCodes = admin::toggledKeepingOne(m_buCodes, code, on);
    // Dropping a BU code can take away groups that only it offered, so the chosen groups are cut
    // to those the remaining codes still offer.
    m_groups = admin::offeredGroupsOnly(m_groups, m_buCodes);
    emit choiceChanged();
}

void AdminCodeEditorState::toggleProductGroup(const QString &code, bool on)
{
    m_groups = admin::toggledCode(m_groups, code, on);
    emit choiceChanged();
}

void AdminCodeEditorState::toggleAudience(const QString &value, bool on)
{
    // At least one audience stays chosen, as with the BU codes.
    m_audiences = admin::toggledKeepingOne(m_audiences, value, on);
    emit choiceChanged();
}

void AdminCodeEditorState::showMessage(const QString &text)
{
    m_message = text;
    emit messageTextChanged();
    durations::start(m_messageTimer, std::chrono::milliseconds(4000));
}

void AdminCodeEditorState::finish(bool saved)
{
    // Only emits the request; the open flag is later set by the dialog through setOpen.
    emit closeRequested(saved);
}

} // namespace vek
