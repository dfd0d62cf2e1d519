#pragma once

#include "services/admin/InstructionsApi.h"
#include "services/admin/UsefulLinkApi.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace vek {

// The tools page: the links card for everybody, the instructions card once the server has said
// the user's unit has the instructions module, the generator card for admin levels 1 to 3.
class ToolsScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool showsGenerator READ showsGenerator CONSTANT)
    Q_PROPERTY(bool showsInstructions READ showsInstructions NOTIFY showsInstructionsChanged)

public:
    explicit ToolsScreenState(QObject *parent = nullptr);

    bool showsGenerator() const { return m_showsGenerator; }
    bool showsInstructions() const { return m_showsInstructions; }

    // Asks the server whether the user has the instructions module. The card keeps the last
    // answer while a new question runs; a failure hides it.
    Q_INVOKABLE void checkInstructionsAccess();

signals:
    void showsInstructionsChanged();

private:
    QCoro::Task<> loadAccess();
    void setShowsInstructions(bool value);

    InstructionsApi m_instructionsApi;
    bool m_showsGenerator = false;
    bool m_showsInstructions = false;
};

// The dialog of the useful links or of the instructions: loads its list when it starts, shows the
// server's rows in the server's order, and opens one row at a time. Made anew for each opening.
class ToolLinksDialogState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Kind kind READ kind WRITE setKind NOTIFY kindChanged)
    Q_PROPERTY(QString title READ title NOTIFY kindChanged)
    // "loading", "failed" or "ready".
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    // {title, url} per row.
    Q_PROPERTY(QVariantList links READ links NOTIFY statusChanged)
    // The line above the rows ("" for none), the text for no rows and the failure text.
    Q_PROPERTY(QString introText READ introText NOTIFY statusChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY statusChanged)
    Q_PROPERTY(QString failureText READ failureText NOTIFY kindChanged)

public:
    enum Kind { UsefulLinks, Instructions };
    Q_ENUM(Kind)

    explicit ToolLinksDialogState(QObject *parent = nullptr);

    Kind kind() const { return m_kind; }
    void setKind(Kind kind);
    QString title() const;
    QString status() const { return m_status; }
    QVariantList links() const { return m_links; }
    QString introText() const;
    QString emptyText() const;
    QString failureText() const;

    // Reads the guest flag of the signed-in user and loads the rows.
    Q_INVOKABLE void load();
    // Opens the row at that position; the dialog stays open.
    Q_INVOKABLE void openLink(int index);

signals:
    void kindChanged();
    void statusChanged();
    // Every message, as it is shown (in the window's snack bar, which shows above the dialog).
    void messageShown(const QString &text);

private:
    struct Row
    {
        QString title;
        QString url;
    };
    QCoro::Task<> loadRows();
    void showMessage(const QString &text);

    Kind m_kind = UsefulLinks;
    bool m_guest = false;
    QString m_status = QStringLiteral("loading");
    QList<Row> m_rows;
    QVariantList m_links;
};

} // namespace vek
