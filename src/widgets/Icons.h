#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vek {

// The icons of the program. Each icon is a file icons/<name>.svg of this module in the 24-unit
// grid; its path data (every d="..." attribute, in order) is read once and cached. An icon is shown
// as an image of the engine's "vekicons" provider, drawn from that path data in one colour at the
// size it is shown: a plain image node, cached by the engine per name, colour and size.
class Icons : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit Icons(QObject *parent = nullptr);

    static constexpr const char *kProviderId = "vekicons";

    // The image source of the named icon in a colour. The first call puts the image provider on
    // the engine this singleton belongs to.
    Q_INVOKABLE QString source(const QString &name, const QColor &color, bool oddEvenFill);

    // The path data of an SVG text: its d attributes joined by a blank.
    static QString pathData(const QString &svg);
    // Thread-safe, cached path data of an icon file (empty, and a warning, for an unknown name).
    static QString pathOf(const QString &name);

private:
    bool m_providerAdded = false;
};

} // namespace vek
