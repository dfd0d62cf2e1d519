#include "PlainMarkup.h"

#include <QVariantMap>

namespace vek {

QString PlainMarkup::links(const QVariantList &runs)
{
    QString out;
    for (qsizetype i = 0; i < runs.size(); ++i) {
        const QVariantMap run = runs.at(i).toMap();
        const QString text = run.value(QStringLiteral("text")).toString().toHtmlEscaped().replace(u'\n', QStringLiteral("<br>"));
        if (run.value(QStringLiteral("link")).toBool())
            out += QStringLiteral("<a href=\"#%1\"><b>%2</b></a>").arg(i).arg(text);
        else
            out += text;
    }
    return out;
}

} // namespace vek
