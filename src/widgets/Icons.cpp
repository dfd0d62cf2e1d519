#include "Icons.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QQmlEngine>
#include <QQuickImageProvider>
#include <QSvgRenderer>
#include <QtDebug>

#include <algorithm>

namespace vek {

namespace {

// Draws "<name>/<AARRGGBB>/<w|e>" from the icon's path data: filled in the colour, winding or
// even-odd, at the requested size (24 x 24 without one).
class IconImageProvider : public QQuickImageProvider
{
public:
    IconImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override
    {
        // Missing parts come back from value() as empty strings: no colour parses as 0, fully
        // transparent, and no fill flag means nonzero.
        const QStringList parts = id.split(QLatin1Char('/'));
        const QString data = Icons::pathOf(parts.value(0));
        QSize out(requestedSize.width() > 0 ? requestedSize.width() : 24,
                  requestedSize.height() > 0 ? requestedSize.height() : 24);
        // Each side is capped at 1024, e.g. a request of 2000 x 16 gives 1024 x 16.
        out = out.boundedTo(QSize(1024, 1024));
        QImage image(out, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // The size is set before the empty-data return, so an unknown icon still yields a
        // transparent image of the asked size.
        if (size)
            *size = out;
        if (data.isEmpty())
            return image;
        // The colour part is read as hexadecimal AARRGGBB; a part that does not parse gives 0.
        const QColor color = QColor::fromRgba(parts.value(1).toUInt(nullptr, 16));
        // The alpha goes into fill-opacity because the HexRgb name keeps only red, green and blue;
        // the escaping keeps a quote in the path data from ending the attribute.
        const QString svg = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\">"
                                           "<path fill=\"%1\" fill-opacity=\"%2\" fill-rule=\"%3\" d=\"%4\"/></svg>")
                                .arg(color.name(QColor::HexRgb))
                                .arg(color.alphaF())
                                .arg(parts.value(2) == QLatin1String("e") ? QStringLiteral("evenodd")
                                                                          : QStringLiteral("nonzero"))
                                .arg(data.toHtmlEscaped());
        QSvgRenderer renderer(svg.toUtf8());
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(out)));
        return image;
    }
};

// Letters, digits, '_' and '-' only. The checks here are plain scans: the first icon is drawn
// before the window's first frame, and a pattern compiled for it would cost more than the drawing.
bool isIconName(const QString &name)
{
    // Since only letters, digits, '_' and '-' pass, a name cannot hold '/' or '.' and so cannot
    // point at another resource path.
    return !name.isEmpty() && std::all_of(name.cbegin(), name.cend(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_'
               || c == u'-';
    });
}

} // namespace

Icons::Icons(QObject *parent) : QObject(parent) {}

QString Icons::pathData(const QString &svg)
{
    // Every d="..." that follows white space.
    const QLatin1String open("d=\"");
    QStringList parts;
    // The search starts at 1 and stops at 0, so a match at the very start is never taken; the
    // white-space check drops matches inside other attributes, e.g. the d=" within id=".
    for (qsizetype at = svg.indexOf(open, 1); at > 0; at = svg.indexOf(open, at + 1)) {
        if (!svg.at(at - 1).isSpace())
            continue;
        const qsizetype start = at + open.size();
        const qsizetype end = svg.indexOf(QLatin1Char('"'), start);
        // An unclosed attribute ends the scan, keeping the parts found before it.
        if (end < 0)
            break;
        parts << svg.mid(start, end - start);
        // The next search starts just past the closing quote.
        at = end;
    }
    return parts.join(QLatin1Char(' '));
}

QString Icons::pathOf(const QString &name)
{
    static QMutex mutex;
    static QHash<QString, QString> cache;
    const QMutexLocker lock(&mutex);
    // The cache is checked before the name, so an unknown name warns only on its first lookup.
    if (const auto it = cache.constFind(name); it != cache.constEnd())
        return *it;
    QString data;
    QFile file(QStringLiteral(":/VekRezed/Widgets/icons/%1.svg").arg(name));
    if (isIconName(name) && file.open(QIODevice::ReadOnly))
        data = pathData(QString::fromUtf8(file.readAll()));
    else
        qWarning("Unknown icon: %s", qPrintable(name));
    // Empty results are cached as well, so a missing file is not opened again.
    cache.insert(name, data);
    return data;
}

QString Icons::source(const QString &name, const QColor &color, bool oddEvenFill)
{
    // The flag is set only once an engine is found, so a call made before the singleton belongs to
    // an engine is retried later.
    if (!m_providerAdded) {
        if (QQmlEngine *engine = qmlEngine(this)) {
            // Another instance on the same engine may already have added the provider.
            if (!engine->imageProvider(QLatin1String(kProviderId)))
                engine->addImageProvider(QLatin1String(kProviderId), new IconImageProvider);
            m_providerAdded = true;
        }
    }
    // The rgba value is padded to eight hex digits, e.g. 0x0a000000 gives "0a000000", which the
    // provider reads back as AARRGGBB.
    return QStringLiteral("image://%1/%2/%3/%4")
        .arg(QLatin1String(kProviderId), name, QString::number(color.rgba(), 16).rightJustified(8, QLatin1Char('0')),
             oddEvenFill ? QStringLiteral("e") : QStringLiteral("w"));
}

} // namespace vek
