#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace vek {

class AiTextApi;

// The state of the AI rewrite button at the end of a free-text field. It asks the AI feature
// switch once when it is made and is shown only when the answer was true. Pressing the button
// sends the field's text with a context label to the AI text service and puts the cleaned answer
// back into the field; when the field was typed into meanwhile, the answer is offered instead (a
// snack bar with "Bruk forslaget"), so nothing typed is lost.
class AiRewriteButtonState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The text field: any object with a "text" property (and "cursorPosition" where it has a caret).
    Q_PROPERTY(QObject *target READ target WRITE setTarget NOTIFY targetChanged)
    Q_PROPERTY(QString contextLabel MEMBER m_contextLabel NOTIFY contextLabelChanged)
    // What the field shows now, where one field serves several records (e.g. the selected ABRA's
    // id): an answer that comes back after it changed is dropped, not written into another record.
    Q_PROPERTY(QVariant record MEMBER m_record NOTIFY recordChanged)
    Q_PROPERTY(bool enabled MEMBER m_enabled NOTIFY enabledChanged)
    Q_PROPERTY(bool featureEnabled READ featureEnabled NOTIFY featureEnabledChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
public:
    static QString noChangeText();
    static QString failureText();
    // The field was typed into while its rewrite ran: the rewrite is offered, not applied.
    static QString changedMeanwhileText();
    static QString useSuggestionText();

    explicit AiRewriteButtonState(QObject *parent = nullptr);
    ~AiRewriteButtonState() override;

    QObject *target() const { return m_target; }
    void setTarget(QObject *target);
    bool featureEnabled() const { return m_featureEnabled; }
    bool busy() const { return m_busy; }
    // The feature switch has answered (or failed).
    bool featureKnown() const { return m_featureKnown; }

    // Starts a rewrite and forgets it (the button's press).
    Q_INVOKABLE void rewrite();
    // The rewrite itself; ends when the field is updated or the failure shown.
    QCoro::Task<> runRewrite();

    // Puts the offered rewrite into the field, while it still shows the record it was made for.
    Q_INVOKABLE void applySuggestion();

    // Turns the AI service's answer into plain one-line field text.
    static QString cleanAiText(const QString &answer);

signals:
    void targetChanged();
    void contextLabelChanged();
    void recordChanged();
    void enabledChanged();
    void featureEnabledChanged();
    void busyChanged();
    // The field's text was replaced by a rewrite.
    void textReplaced();
    // A rewrite that came after the field was typed into, offered instead of applied.
    void suggestionOffered(const QString &text);
    // A message for the snack bar (4 seconds).
    void message(const QString &text);

private:
    QCoro::Task<> checkFeature();
    void setBusy(bool busy);
    void replaceText(const QString &text);

    QPointer<QObject> m_target;
    QString m_contextLabel;
    QVariant m_record;
    bool m_enabled = true;
    bool m_featureEnabled = false;
    bool m_featureKnown = false;
    bool m_busy = false;
    std::unique_ptr<AiTextApi> m_aiTextApi;
    QString m_suggestion;
    QPointer<QObject> m_suggestionTarget;
    QVariant m_suggestionRecord;
};

} // namespace vek
