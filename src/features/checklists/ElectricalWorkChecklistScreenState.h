#pragma once

// The state behind the electrical work checklist page: it reads the entry of its route argument
// once, holds the answers, the chosen work method, the method checklist ticks, the five texts and
// the validity times, and closes the page with an ordered copy of the entry with its own keys
// written over it. It never writes the job state: the caller merges and saves.

#include "ChecklistEntry.h"
#include "ElectricalWorkRules.h"
#include "json/Json.h"

#include <QColor>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace vek {

class ElectricalWorkChecklistScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)
    Q_PROPERTY(QString heading READ heading NOTIFY loadedChanged)
    Q_PROPERTY(QString displayName READ displayName NOTIFY loadedChanged)
    Q_PROPERTY(bool locked READ locked NOTIFY loadedChanged)
    Q_PROPERTY(QStringList questions READ questions CONSTANT)
    Q_PROPERTY(QStringList answers READ answers NOTIFY changed)
    Q_PROPERTY(bool hasAnyRiskYes READ hasAnyRiskYes NOTIFY changed)
    Q_PROPERTY(bool allRiskAnswersNo READ allRiskAnswersNo NOTIFY changed)
    Q_PROPERTY(QStringList methodPrompts READ methodPrompts CONSTANT)
    Q_PROPERTY(int chosenPosition READ chosenPosition NOTIFY changed)
    Q_PROPERTY(QString effectiveMethod READ effectiveMethodText NOTIFY changed)
    Q_PROPERTY(bool hasMethodCard READ hasMethodCard NOTIFY changed)
    Q_PROPERTY(QString cardTitle READ cardTitle NOTIFY changed)
    Q_PROPERTY(QStringList cardDetails READ cardDetails NOTIFY changed)
    Q_PROPERTY(QColor cardBackground READ cardBackground NOTIFY changed)
    Q_PROPERTY(QColor cardBorder READ cardBorder NOTIFY changed)
    Q_PROPERTY(QColor cardText READ cardText NOTIFY changed)
    Q_PROPERTY(bool requiresMethodChecklist READ requiresMethodChecklist NOTIFY changed)
    Q_PROPERTY(bool isAusSelected READ isAusSelected NOTIFY changed)
    Q_PROPERTY(QStringList preStartItems READ preStartItems CONSTANT)
    Q_PROPERTY(QString postWorkItem READ postWorkItem CONSTANT)
    Q_PROPERTY(QVariantList preStartChecks READ preStartChecks NOTIFY changed)
    Q_PROPERTY(bool postWorkChecked READ postWorkChecked NOTIFY changed)
    Q_PROPERTY(bool isCompleted READ isCompleted NOTIFY changed)
    Q_PROPERTY(bool readyToApprove READ readyToApprove NOTIFY changed)
    Q_PROPERTY(QStringList hourChoices READ hourChoices CONSTANT)
    Q_PROPERTY(QStringList minuteChoices READ minuteChoices CONSTANT)
    Q_PROPERTY(QString validFromHour READ validFromHour NOTIFY changed)
    Q_PROPERTY(QString validFromMinute READ validFromMinute NOTIFY changed)
    Q_PROPERTY(QString validToHour READ validToHour NOTIFY changed)
    Q_PROPERTY(QString validToMinute READ validToMinute NOTIFY changed)

public:
    explicit ElectricalWorkChecklistScreenState(QObject *parent = nullptr);

    bool loaded() const { return m_loaded; }
    QString heading() const { return m_heading; }
    QString displayName() const { return m_displayName; }
    bool locked() const { return m_locked; }
    QStringList questions() const { return electrical::riskQuestions(); }
    QStringList answers() const;
    bool hasAnyRiskYes() const { return electrical::hasAnyYes(m_form.answers); }
    bool allRiskAnswersNo() const { return electrical::allNo(m_form.answers); }
    QStringList methodPrompts() const;
    int chosenPosition() const { return electrical::methodPosition(m_form.chosenMethod).value_or(-1); }
    std::optional<QString> effectiveMethod() const;
    QString effectiveMethodText() const { return effectiveMethod().value_or(QString()); }
    bool hasMethodCard() const { return card().has_value(); }
    // With no method in force "Ingen arbeidsmetode valgt"; a method without a card shows its text.
    QString cardTitle() const;
    QStringList cardDetails() const;
    QColor cardBackground() const;
    QColor cardBorder() const;
    QColor cardText() const;
    bool requiresMethodChecklist() const { return electrical::requiresMethodChecklist(effectiveMethod()); }
    bool isAusSelected() const { return electrical::isLiveWork(effectiveMethod()); }
    QStringList preStartItems() const { return electrical::preStartItems(); }
    QString postWorkItem() const { return electrical::postWorkItem(); }
    QVariantList preStartChecks() const;
    bool postWorkChecked() const { return m_form.postWork[0]; }
    bool isCompleted() const { return electrical::isCompleted(m_form); }
    // The ready look of "Godkjenn"; the button stays pressable while the page is editable.
    bool readyToApprove() const { return !m_locked && isCompleted() && !isAusSelected(); }
    QStringList hourChoices() const { return checklists::hourChoices(); }
    QStringList minuteChoices() const { return checklists::minuteChoices(); }
    QString validFromHour() const { return m_validFrom.hour; }
    QString validFromMinute() const { return m_validFrom.minute; }
    QString validToHour() const { return m_validTo.hour; }
    QString validToMinute() const { return m_validTo.minute; }

    // Reads the route argument; only the first call counts. No argument, or one of another page,
    // gives an empty entry with the heading "Sjekkliste".
    Q_INVOKABLE void start(const QVariant &argument);
    // Answer to question 0..2: "Ja" (yes true) or "Nei".
    Q_INVOKABLE void setAnswer(int question, bool yes);
    // A work method tile (0..3).
    Q_INVOKABLE void chooseMethod(int position);
    Q_INVOKABLE void setPreStartCheck(int index, bool value);
    Q_INVOKABLE void setPostWorkCheck(bool value);
    // The texts: "identified_risks", "issued_by", "responsible_person", "lfs", "lfk".
    Q_INVOKABLE QString text(const QString &key) const;
    Q_INVOKABLE void setText(const QString &key, const QString &value);
    Q_INVOKABLE void setTimePart(const QString &key, bool hourPart, const QString &value);
    // "Lagre": closes the page with the entry, never refused.
    Q_INVOKABLE void saveChecklist();
    // "Godkjenn": closes the page with the approved entry, or reports why it may not.
    Q_INVOKABLE void approveChecklist();

    const electrical::Form &form() const { return m_form; }
    // The entry handed back: a copy of the stored one with the page's keys written over it.
    Json buildPayload(bool completed) const;

signals:
    void loadedChanged();
    void changed();
    void message(const QString &text);

private:
    std::optional<electrical::MethodCard> card() const;
    QString *textField(const QString &key);
    void close(bool completed);

    bool m_loaded = false;
    bool m_locked = false;
    bool m_closing = false;
    QString m_heading;
    QString m_displayName;
    Json m_entry = Json::object();
    electrical::Form m_form;
    checklists::TimeParts m_validFrom;
    checklists::TimeParts m_validTo;
};

} // namespace vek
