#pragma once

// The rules of the electrical work checklist: the three risk questions, the work methods with their
// cards, the method checklist, reading a stored answer, the method in force, completeness and the
// approval decision. Pure functions; the page state holds the values.

#include "json/Json.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

namespace vek::electrical {

enum class Answer { Unanswered, Yes, No };
using Answers = std::array<Answer, 3>;

// The three risk questions, in order (also the texts of "points" and "completed_items").
const QStringList &riskQuestions();

inline QString disconnectedMethod() { return QStringLiteral("Arbeid på frakoblet anlegg"); }
inline QString nearLiveMethod() { return QStringLiteral("Arbeid nær spenningssatt anlegg"); }
inline QString liveWorkMethod() { return QStringLiteral("Arbeid under spenning"); }
inline QString testingMethod() { return QStringLiteral("Prøving og testing"); }

struct WorkMethod
{
    QString method;
    QString prompt;
};
// The four choices, in order.
const std::vector<WorkMethod> &workMethods();
// The position of that method text among the choices, or none.
std::optional<int> methodPosition(const std::optional<QString> &method);

struct MethodCard
{
    QString title;
    QStringList details;
    quint32 background = 0;
    quint32 border = 0;
    quint32 text = 0;
};
inline QString methodCardTitle() { return QStringLiteral("Sjekkliste for arbeid på eller nær ved elektrisk anlegg"); }
// The card of that method, or none when it has none.
std::optional<MethodCard> methodCard(const QString &method);

// The method checklist: six items before the work and one after it.
const QStringList &preStartItems();
const QString &postWorkItem();
constexpr int preStartCount = 6;
constexpr int postWorkCount = 1;

// The stored answer to question n (1 to 3): "answer_n" trimmed and lower-cased "ja" or "nei"
// wins; otherwise "check_n" true counts as yes; anything else is unanswered.
Answer answerOf(const Json &entry, int n);
// "ja", "nei" or "" as stored under "answer_n".
QString answerText(Answer answer);

bool hasAnyYes(const Answers &answers);
bool allNo(const Answers &answers);

// With any "Ja" the chosen method (maybe none); with three "Nei" work on a disconnected
// installation whatever was chosen; otherwise none.
std::optional<QString> effectiveMethod(const Answers &answers, const std::optional<QString> &chosen);
bool requiresMethodChecklist(const std::optional<QString> &effective);
bool isLiveWork(const std::optional<QString> &effective);

struct Form
{
    Answers answers{Answer::Unanswered, Answer::Unanswered, Answer::Unanswered};
    std::optional<QString> chosenMethod;
    QString identifiedRisks;
    QString issuedBy;
    QString responsiblePerson;
    QString lfs;
    QString lfk;
    std::array<bool, preStartCount> preStart{};
    std::array<bool, postWorkCount> postWork{};
};

bool methodChecklistComplete(const Form &form);
// Every question answered, the risks described, a method in force, the method checklist ticked
// where the method needs it, and all four roles named. Live work can be complete.
bool isCompleted(const Form &form);

enum class Approval { Approved, LiveWorkRefused, Incomplete };
// Live work is refused before completeness is looked at.
Approval approvalOf(const Form &form);
QString liveWorkRefusedText();
QString incompleteText();

} // namespace vek::electrical
