#pragma once

// The documents' own inputs: whether each document is used (chosen for the next generation) and
// one editable text per field of its table entry, in table order. Three fields are tied to other
// inputs: the notification plan's project name follows the footer, and the organisation plan's
// "Ansvarlig for sikkerhet" and the notification plan's "LFS" mirror each other.

#include "VekGeneratorDocuments.h"
#include "VekTextController.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace vek {

class VekGeneratorDocumentFields : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the generator's state")

public:
    explicit VekGeneratorDocumentFields(const QList<VekGeneratorDocument> &documents, QObject *parent = nullptr);

    const QList<VekGeneratorDocument> &documents() const { return m_documents; }

    // A missing key counts as not used.
    bool isUsed(const QString &documentKey) const;
    void setUsed(const QString &documentKey, bool used);
    // The keys of the used documents, in table order.
    QStringList usedDocumentKeys() const;

    // The text of one field; nullptr when the document has no such field.
    Q_INVOKABLE vek::VekTextController *controller(const QString &documentKey, const QString &fieldKey) const;
    // The document's field texts in field order (empty for documents without fields).
    QList<QPair<QString, VekTextController *>> controllersOf(const QString &documentKey) const;

    // Every required field of the document holds more than blanks (true without required fields).
    bool requiredFieldsAreFilled(const QString &documentKey) const;

    // The notification plan's project name takes the footer's Project Name exactly as typed.
    void syncNotificationPlanProjectName(const QString &projectName);

    // The LFS mirror.
    void setSharedLfsValue(const QString &value);
    void syncSharedLfsRezed(const QString &documentKey, const QString &fieldKey);
    void reconcileSharedLfsFields();
    bool isSyncingLfs() const { return m_isSyncingLfs; }

signals:
    void usedChanged(const QString &documentKey);
    // Any text of the document changed.
    void fieldEdited(const QString &documentKey);

private:
    struct Entry
    {
        QString key;
        bool used = false;
        QList<QPair<QString, VekTextController *>> fields;
    };
    Entry *entry(const QString &documentKey);
    const Entry *entry(const QString &documentKey) const;

    QList<VekGeneratorDocument> m_documents;
    std::vector<Entry> m_entries;
    bool m_isSyncingLfs = false;
};

} // namespace vek
