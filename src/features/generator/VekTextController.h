#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vek {

// One editable text of the generator (a field, a footer input, a note, an other risk's text).
// The page's inputs bind to it; the state listens to textChanged.
class VekTextController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the generator's state")
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)

public:
    explicit VekTextController(QString text = {}, QObject *parent = nullptr);

    const QString &text() const { return m_text; }
    // Emits textChanged only for a different text.
    void setText(const QString &text);

signals:
    void textChanged();

private:
    QString m_text;
};

} // namespace vek
