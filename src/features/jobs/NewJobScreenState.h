#pragma once

#include "models/Job.h"
#include "models/UserProfile.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace vek {

// The state of the new/edit job form: its three fields, the save (a new job, or the edited job's
// title, customer and project number) and, for guests, the request for wider access sent to the
// administrators.
class NewJobScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The route's argument: a Job to edit; anything else (or none) creates a job.
    Q_PROPERTY(QVariant job READ jobVariant WRITE setJob NOTIFY jobChanged)
    Q_PROPERTY(bool isEditing READ isEditing NOTIFY jobChanged)
    Q_PROPERTY(bool isGuest READ isGuest NOTIFY guestChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY fieldsChanged)
    Q_PROPERTY(QString customer READ customer WRITE setCustomer NOTIFY fieldsChanged)
    Q_PROPERTY(QString projectNumber READ projectNumber WRITE setProjectNumber NOTIFY fieldsChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY fieldsChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    Q_PROPERTY(bool requestingAccess READ requestingAccess NOTIFY requestingAccessChanged)
    Q_PROPERTY(QString hintText READ hintText NOTIFY texts)

public:
    static QString hintFor(bool editing, bool guest);
    static QString accessRequestTitle(bool editing);
    // The message to the administrators, from the current user and, when editing, the job as the
    // route gave it (not the fields).
    static QString accessRequestBody(bool editing, const std::optional<UserProfile> &user,
                                     const std::optional<Job> &editedJob);

    explicit NewJobScreenState(QObject *parent = nullptr);

    QVariant jobVariant() const;
    void setJob(const QVariant &argument);
    bool isEditing() const { return m_editingJob.has_value(); }
    bool isGuest() const;
    const QString &title() const { return m_title; }
    void setTitle(const QString &value);
    const QString &customer() const { return m_customer; }
    void setCustomer(const QString &value);
    const QString &projectNumber() const { return m_projectNumber; }
    void setProjectNumber(const QString &value);
    bool canSave() const;
    bool saving() const { return m_saving; }
    bool requestingAccess() const { return m_requestingAccess; }
    QString hintText() const { return hintFor(isEditing(), isGuest()); }

    // "Lagre jobb" / "Lagre endringer" and "Be om tilgang", started and forgotten.
    Q_INVOKABLE void save();
    Q_INVOKABLE void requestAccess();

    QCoro::Task<> runSave();
    QCoro::Task<> runRequestAccess();

signals:
    void jobChanged();
    void guestChanged();
    void fieldsChanged();
    void savingChanged();
    void requestingAccessChanged();
    void texts();

private:
    void setSaving(bool value);
    void setRequestingAccess(bool value);

    std::optional<Job> m_editingJob;
    QString m_title;
    QString m_customer;
    QString m_projectNumber;
    bool m_saving = false;
    bool m_requestingAccess = false;
    // The fields were filled from the edited job once; later changes of the route never overwrite
    // what the user typed.
    bool m_prefilled = false;
};

} // namespace vek
