#pragma once

// The state behind the confined space checklist page: it reads the entry of its route argument
// once, holds the check points, the gas reading rows, the people lists, the rescue checks, the
// texts and the validity times, and closes the page with a new four-key map (the caller merges it
// into the stored entry). Approval asks the page for a confirmation first.

#include "ChecklistEntry.h"
#include "ConfinedSpaceRules.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace vek {

class ConfinedSpaceChecklistScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)
    Q_PROPERTY(QString heading READ heading NOTIFY loadedChanged)
    Q_PROPERTY(QString displayName READ displayName NOTIFY loadedChanged)
    Q_PROPERTY(bool locked READ locked NOTIFY loadedChanged)
    Q_PROPERTY(QStringList checkPoints READ checkPoints CONSTANT)
    Q_PROPERTY(QVariantList checks READ checks NOTIFY changed)
    Q_PROPERTY(QStringList rescueCheckTexts READ rescueCheckTexts CONSTANT)
    Q_PROPERTY(QVariantList rescueChecks READ rescueChecks NOTIFY changed)
    Q_PROPERTY(bool descriptionLongEnough READ descriptionLongEnough NOTIFY changed)
    Q_PROPERTY(QVariantList peopleBlocks READ peopleBlocks CONSTANT)
    Q_PROPERTY(QVariantList gasFields READ gasFields CONSTANT)
    // Raised when rows are added or removed (not on edits of their texts).
    Q_PROPERTY(int rowsRevision READ rowsRevision NOTIFY rowsChanged)
    Q_PROPERTY(QVariantList gasRows READ gasRows NOTIFY rowsChanged)
    // Per gas row: {"hour","minute","label"}.
    Q_PROPERTY(QVariantList gasTimes READ gasTimes NOTIFY changed)
    Q_PROPERTY(QString firstIntervalLabel READ firstIntervalLabel NOTIFY changed)
    Q_PROPERTY(bool readyForApproval READ readyForApproval NOTIFY changed)
    Q_PROPERTY(QStringList hourChoices READ hourChoices CONSTANT)
    Q_PROPERTY(QStringList minuteChoices READ minuteChoices CONSTANT)
    Q_PROPERTY(QString validFromHour READ validFromHour NOTIFY changed)
    Q_PROPERTY(QString validFromMinute READ validFromMinute NOTIFY changed)
    Q_PROPERTY(QString validToHour READ validToHour NOTIFY changed)
    Q_PROPERTY(QString validToMinute READ validToMinute NOTIFY changed)

public:
    explicit ConfinedSpaceChecklistScreenState(QObject *parent = nullptr);

    bool loaded() const { return m_loaded; }
    QString heading() const { return m_heading; }
    QString displayName() const { return m_displayName; }
    bool locked() const { return m_form.readOnly; }
    QStringList checkPoints() const { return confined::checkPoints(); }
    QVariantList checks() const;
    QStringList rescueCheckTexts() const { return confined::rescueCheckTexts(); }
    QVariantList rescueChecks() const;
    bool descriptionLongEnough() const { return confined::descriptionLongEnough(m_form.description); }
    QVariantList peopleBlocks() const;
    QVariantList gasFields() const;
    int rowsRevision() const { return m_rowsRevision; }
    QVariantList gasRows() const;
    QVariantList gasTimes() const;
    QString firstIntervalLabel() const;
    bool readyForApproval() const { return confined::isReadyForApproval(m_form); }
    QStringList hourChoices() const { return checklists::hourChoices(); }
    QStringList minuteChoices() const { return checklists::minuteChoices(); }
    QString validFromHour() const { return m_form.validFrom.hour; }
    QString validFromMinute() const { return m_form.validFrom.minute; }
    QString validToHour() const { return m_form.validTo.hour; }
    QString validToMinute() const { return m_form.validTo.minute; }

    // Reads the route argument; only the first call counts.
    Q_INVOKABLE void start(const QVariant &argument);
    Q_INVOKABLE void setCheck(int index, bool value);
    Q_INVOKABLE void setRescueCheck(int index, bool value);
    // "work_description", "issued_by", "rescue_plan_description".
    Q_INVOKABLE QString text(const QString &key) const;
    Q_INVOKABLE void setText(const QString &key, const QString &value);
    // People lists by key ("entrants", "standby_people", "rescue_people").
    Q_INVOKABLE QStringList peopleRows(const QString &key) const;
    Q_INVOKABLE void addPerson(const QString &key);
    Q_INVOKABLE void removePerson(const QString &key, int index);
    Q_INVOKABLE void setPerson(const QString &key, int index, const QString &value);
    Q_INVOKABLE void addGasRow();
    Q_INVOKABLE void removeGasRow(int index);
    Q_INVOKABLE void setGasTime(int index, bool hourPart, const QString &value);
    Q_INVOKABLE void setGasValue(int index, const QString &key, const QString &value);
    // "valid_from" or "valid_to".
    Q_INVOKABLE void setTimePart(const QString &key, bool hourPart, const QString &value);
    // "Lagre": closes the page with the map, never refused.
    Q_INVOKABLE void saveChecklist();
    // "Godkjenn": asks for confirmation (confirmationRequested) when the form is ready, else reports
    // what is missing.
    Q_INVOKABLE void approveChecklist();
    // The confirmation's "Godkjenn": closes the page with the approved map.
    Q_INVOKABLE void confirmApproval();

    const confined::Form &form() const { return m_form; }
    Json buildResult(bool completed) const { return confined::buildResult(m_displayName, m_form, completed); }

signals:
    void loadedChanged();
    void changed();
    void rowsChanged();
    void message(const QString &text);
    void confirmationRequested();

private:
    QStringList *people(const QString &key);
    QString *textField(const QString &key);
    bool editable() const { return m_loaded && !m_form.readOnly && !m_closing; }
    void rowsEdited();
    void close(bool completed);

    bool m_loaded = false;
    bool m_closing = false;
    int m_rowsRevision = 0;
    QString m_heading;
    QString m_displayName;
    confined::Form m_form;
};

} // namespace vek
