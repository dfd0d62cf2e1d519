#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <optional>

namespace vek {

// One opening of a rule or link editor of the admin tabs: its fields, the chosen BU codes, product
// groups and audiences, the active switch and the saving flag. The dialog makes one for each
// opening; the tab fills it (prepare...) and saves from it. Codes without a chip (such as "ALL"
// read from a stored record) stay chosen and are saved again; only a change of the BU chips drops
// the product groups they no longer offer.
class AdminCodeEditorState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isNew READ isNew NOTIFY preparedChanged)
    Q_PROPERTY(QString titleText READ titleText WRITE setTitleText NOTIFY preparedChanged)
    Q_PROPERTY(QString urlText READ urlText WRITE setUrlText NOTIFY preparedChanged)
    Q_PROPERTY(QString sortText READ sortText WRITE setSortText NOTIFY preparedChanged)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(QStringList buChips READ buChips CONSTANT)
    Q_PROPERTY(QStringList buCodes READ buCodes NOTIFY choiceChanged)
    Q_PROPERTY(QStringList groupChips READ groupChips NOTIFY choiceChanged)
    Q_PROPERTY(QStringList productGroups READ productGroups NOTIFY choiceChanged)
    Q_PROPERTY(QStringList audiences READ audiences NOTIFY choiceChanged)
    Q_PROPERTY(QString audienceText READ audienceText NOTIFY choiceChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    // The last message while the dialog is open, shown above its buttons for 4 seconds.
    Q_PROPERTY(QString messageText READ messageText NOTIFY messageTextChanged)
    // Set by the dialog: false once it has closed.
    Q_PROPERTY(bool open READ isOpen WRITE setOpen NOTIFY openChanged)

public:
    explicit AdminCodeEditorState(QObject *parent = nullptr);

    // A new record (no id) or an existing one.
    void prepare(std::optional<std::int64_t> existingId, const QStringList &buCodes, const QStringList &groups,
                 std::int64_t sortOrder, bool active);
    void setAudiences(const QStringList &audiences);

    bool isNew() const { return !m_existingId; }
    std::optional<std::int64_t> existingId() const { return m_existingId; }
    QString titleText() const { return m_title; }
    void setTitleText(const QString &text) { m_title = text; }
    QString urlText() const { return m_url; }
    void setUrlText(const QString &text) { m_url = text; }
    QString sortText() const { return m_sort; }
    void setSortText(const QString &text) { m_sort = text; }
    bool active() const { return m_active; }
    void setActive(bool active);
    QStringList buChips() const;
    QStringList buCodes() const { return m_buCodes; }
    QStringList groupChips() const;
    QStringList productGroups() const { return m_groups; }
    QStringList audiences() const { return m_audiences; }
    QString audienceText() const;
    bool saving() const { return m_saving; }
    void setSaving(bool saving);
    QString messageText() const { return m_message; }
    bool isOpen() const { return m_open; }
    void setOpen(bool open);

    Q_INVOKABLE void toggleBuCode(const QString &code, bool on);
    Q_INVOKABLE void toggleProductGroup(const QString &code, bool on);
    Q_INVOKABLE void toggleAudience(const QString &value, bool on);

    void showMessage(const QString &text);
    // Closes the dialog with its result (true: saved).
    void finish(bool saved);

signals:
    void preparedChanged();
    void activeChanged();
    void choiceChanged();
    void savingChanged();
    void messageTextChanged();
    void openChanged();
    void closeRequested(bool saved);

private:
    std::optional<std::int64_t> m_existingId;
    QString m_title;
    QString m_url;
    QString m_sort = QStringLiteral("0");
    bool m_active = true;
    QStringList m_buCodes;
    QStringList m_groups;
    QStringList m_audiences;
    bool m_saving = false;
    QString m_message;
    bool m_open = true;
    QTimer m_messageTimer;
};

} // namespace vek
