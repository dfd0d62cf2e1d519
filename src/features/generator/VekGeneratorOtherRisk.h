#pragma once

#include "VekTextController.h"

#include "json/Json.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vek {

// A risk of the risk assessment that the chosen ABRAs do not cover: task, risk and action texts,
// consequence and likelihood levels ("Lav", "Middels", "Høy"; "Middels" by default), and the
// residual risk computed from the two levels. It owns its three texts.
class VekGeneratorOtherRisk : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the generator's state")
    Q_PROPERTY(vek::VekTextController *task READ task CONSTANT)
    Q_PROPERTY(vek::VekTextController *risk READ risk CONSTANT)
    Q_PROPERTY(vek::VekTextController *action READ action CONSTANT)
    Q_PROPERTY(QString consequence READ consequence WRITE setConsequence NOTIFY levelsChanged)
    Q_PROPERTY(QString likelihood READ likelihood WRITE setLikelihood NOTIFY levelsChanged)
    Q_PROPERTY(QString residualRisk READ residualRisk NOTIFY levelsChanged)
    Q_PROPERTY(bool isComplete READ isComplete NOTIFY changed)

public:
    explicit VekGeneratorOtherRisk(QObject *parent = nullptr);

    // A risk from its stored map: the texts of "task", "risk" and "action" (absent or null gives an
    // empty text, any other value its text form), and "consequence" and "likelihood" when each is
    // exactly one of the three levels, else "Middels".
    static VekGeneratorOtherRisk *fromState(const Json &state, QObject *parent = nullptr);

    VekTextController *task() const { return m_task; }
    VekTextController *risk() const { return m_risk; }
    VekTextController *action() const { return m_action; }
    const QString &consequence() const { return m_consequence; }
    const QString &likelihood() const { return m_likelihood; }
    // Only the three levels are taken; any other text is ignored.
    void setConsequence(const QString &level);
    void setLikelihood(const QString &level);

    QString residualRisk() const;
    // Task, risk and action all hold more than blanks.
    bool isComplete() const;

signals:
    void levelsChanged();
    // Any edit: a text or a level.
    void changed();

private:
    VekTextController *m_task;
    VekTextController *m_risk;
    VekTextController *m_action;
    QString m_consequence;
    QString m_likelihood;
};

} // namespace vek
