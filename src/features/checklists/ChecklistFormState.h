#pragma once

// The state behind a work-permit checklist page: it reads the entry of its route argument once,
// holds the ticks, texts and times the user edits, tells whether the entry may be approved and
// builds the entry the page hands back to its caller (an ordered copy of the stored entry with the
// page's keys written over it). It never writes the job state: the caller merges and saves.

#include "ChecklistEntry.h"
#include "json/Json.h"
#include "models/ChecklistArgs.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace vek {

class ChecklistFormState : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)
    Q_PROPERTY(QString heading READ heading NOTIFY loadedChanged)
    Q_PROPERTY(QString displayName READ displayName NOTIFY loadedChanged)
    Q_PROPERTY(bool locked READ locked NOTIFY loadedChanged)
    Q_PROPERTY(QStringList points READ points CONSTANT)
    Q_PROPERTY(QVariantList checks READ checks NOTIFY changed)
    Q_PROPERTY(bool canApprove READ canApprove NOTIFY changed)
    Q_PROPERTY(QStringList hourChoices READ hourChoices CONSTANT)
    Q_PROPERTY(QStringList minuteChoices READ minuteChoices CONSTANT)
    Q_PROPERTY(QString validFromHour READ validFromHour NOTIFY changed)
    Q_PROPERTY(QString validFromMinute READ validFromMinute NOTIFY changed)
    Q_PROPERTY(QString validToHour READ validToHour NOTIFY changed)
    Q_PROPERTY(QString validToMinute READ validToMinute NOTIFY changed)

public:
    static QString incompleteText();

    bool loaded() const { return m_loaded; }
    QString heading() const { return m_heading; }
    QString displayName() const { return m_displayName; }
    bool locked() const { return m_locked; }
    QStringList points() const { return pointTexts(); }
    QVariantList checks() const;
    bool canApprove() const { return approvalHolds(); }
    QStringList hourChoices() const { return checklists::hourChoices(); }
    QStringList minuteChoices() const { return checklists::minuteChoices(); }
    QString validFromHour() const { return m_validFrom.hour; }
    QString validFromMinute() const { return m_validFrom.minute; }
    QString validToHour() const { return m_validTo.hour; }
    QString validToMinute() const { return m_validTo.minute; }
    // HH:MM of the two times.
    QString validFromValue() const { return m_validFrom.text(); }
    QString validToValue() const { return m_validTo.text(); }

    // Reads the route argument; only the first call counts. No argument, or one of another page,
    // gives an empty entry with the page's default heading and display name.
    Q_INVOKABLE void start(const QVariant &argument);
    Q_INVOKABLE void setCheck(int index, bool value);
    // The current text of a field of "extra_fields" ("issued_by", ...), and an edit of it.
    Q_INVOKABLE QString text(const QString &key) const;
    Q_INVOKABLE void setText(const QString &key, const QString &value);
    // A choice of the hour (hourPart true) or minute of "valid_from" or "valid_to".
    Q_INVOKABLE void setTimePart(const QString &key, bool hourPart, const QString &value);
    // "Lagre" (approve false) or "Godkjenn": closes the page with the entry, or, when approval is
    // refused, reports incompleteText() and stays.
    Q_INVOKABLE void saveChecklist(bool approve);

    // The entry the page hands back, or none when approving is refused.
    std::optional<Json> result(bool approve) const;
    const Json &entry() const { return m_entry; }

signals:
    void loadedChanged();
    void changed();
    void message(const QString &text);

protected:
    explicit ChecklistFormState(QObject *parent = nullptr);

    virtual QStringList pointTexts() const = 0;
    virtual QString defaultDisplayName() const = 0;
    // The arguments of this page's route, when the argument is one.
    virtual std::optional<ChecklistArgsBase> argsOf(const QVariant &argument) const = 0;
    virtual bool approvalHolds() const = 0;
    // The text fields of "extra_fields", in the order they are written back.
    virtual std::vector<const char *> textKeys() const { return {}; }
    // Whether the page writes "saved", "extra_fields" and the two times ("Lagre" pages).
    virtual bool savesForm() const { return true; }
    // An empty time choice: kept as it was (false) or stored as "00" (true).
    virtual bool emptyChoiceIsZero() const { return false; }
    // Reads what else the page keeps of the entry, once, before the page counts as loaded.
    virtual void readEntry(const Json &entry, const Json &extraFields)
    {
        (void)entry;
        (void)extraFields;
    }
    // The last word on the entry a "Lagre" page hands back (its own keys, their order).
    virtual void completeResult(Json &result) const { (void)result; }

    bool allTicked() const;
    QString trimmedText(const char *key) const;

private:
    bool m_loaded = false;
    bool m_locked = false;
    bool m_closing = false;
    QString m_heading;
    QString m_displayName;
    Json m_entry = Json::object();
    std::vector<bool> m_checks;
    QMap<QString, QString> m_texts;
    checklists::TimeParts m_validFrom;
    checklists::TimeParts m_validTo;
};

// Stop Take 5: ten questions, approval only, with every box ticked.
class StopTake5ChecklistScreenState : public ChecklistFormState
{
    Q_OBJECT
    QML_ELEMENT
public:
    explicit StopTake5ChecklistScreenState(QObject *parent = nullptr) : ChecklistFormState(parent) {}
    static const QStringList &questions();

protected:
    QStringList pointTexts() const override { return questions(); }
    QString defaultDisplayName() const override { return QStringLiteral("Stop Take 5 - 1"); }
    std::optional<ChecklistArgsBase> argsOf(const QVariant &argument) const override
    {
        return checklists::argsOf<StopTake5ChecklistArgs>(argument);
    }
    bool approvalHolds() const override { return allTicked(); }
    bool savesForm() const override { return false; }
};

// Work at height: three questions, the rescue plan, the issuer and the validity times.
class HeightWorkChecklistScreenState : public ChecklistFormState
{
    Q_OBJECT
    QML_ELEMENT
public:
    explicit HeightWorkChecklistScreenState(QObject *parent = nullptr) : ChecklistFormState(parent) {}
    static const QStringList &questions();

protected:
    QStringList pointTexts() const override { return questions(); }
    QString defaultDisplayName() const override { return QStringLiteral("Arbeid i Høyden - 1"); }
    std::optional<ChecklistArgsBase> argsOf(const QVariant &argument) const override
    {
        return checklists::argsOf<HeightWorkChecklistArgs>(argument);
    }
    bool approvalHolds() const override;
    std::vector<const char *> textKeys() const override { return {"rescue_method", "rescue_equipment", "issued_by"}; }
};

// Hot work: six check points, a description of at least 50 characters, issuer, fire watch, times.
class HotWorkChecklistScreenState : public ChecklistFormState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool descriptionLongEnough READ descriptionLongEnough NOTIFY changed)
public:
    explicit HotWorkChecklistScreenState(QObject *parent = nullptr) : ChecklistFormState(parent) {}
    static const QStringList &questions();
    static constexpr int minimumDescriptionLength = 50;
    // Counted in UTF-16 code units, after trimming.
    bool descriptionLongEnough() const;

protected:
    QStringList pointTexts() const override { return questions(); }
    QString defaultDisplayName() const override { return QStringLiteral("Varmearbeider - 1"); }
    std::optional<ChecklistArgsBase> argsOf(const QVariant &argument) const override
    {
        return checklists::argsOf<HotWorkChecklistArgs>(argument);
    }
    bool approvalHolds() const override;
    std::vector<const char *> textKeys() const override { return {"work_description", "issued_by", "fire_watch"}; }
    bool emptyChoiceIsZero() const override { return true; }
};

} // namespace vek
