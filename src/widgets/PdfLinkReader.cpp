#include "PdfLinkReader.h"

#include <QAbstractListModel>
#include <QMetaType>
#include <QPdfDocument>
#include <QUrl>

#include <algorithm>
#include <memory>

// QtPdf 6.4 finds a page's links in its QPdfLinkModel, which it exports but installs no header for
// (the class became public in 6.6). Nothing here relies on the class's layout: only its exported
// meta-object is named. The object is made and destroyed through that meta-object's type, so the
// library's own size, constructor and destructor are used; its document and page are set through
// its declared properties; and it is read through the public QAbstractListModel interface alone.
class QPdfLinkModel
{
public:
    static const QMetaObject staticMetaObject;
};

namespace vek::documents {

namespace {

struct LinkModelDeleter
{
    QMetaType type;
    void operator()(QAbstractListModel *model) const { type.destroy(model); }
};
using LinkModel = std::unique_ptr<QAbstractListModel, LinkModelDeleter>;

LinkModel makeLinkModel()
{
    const QMetaObject &meta = QPdfLinkModel::staticMetaObject;
    const QMetaType type = meta.metaType();
    if (!type.isValid() || !meta.inherits(&QAbstractListModel::staticMetaObject))
        return LinkModel(nullptr, {type});
    // The model derives from QAbstractListModel alone, so the object starts with that base.
    auto *model = static_cast<QAbstractListModel *>(static_cast<QObject *>(type.create()));
    return LinkModel(model, {type});
}

} // namespace

QList<PdfLinkReader::Link> PdfLinkReader::read(QPdfDocument *document, int page)
{
    if (!document || page < 0 || page >= document->pageCount())
        return {};
    const LinkModel model = makeLinkModel();
    if (!model || qobject_cast<QAbstractListModel *>(static_cast<QObject *>(model.get())) != model.get())
        return {};
    if (!model->setProperty("document", QVariant::fromValue(document)) || !model->setProperty("page", page))
        return {};

    const QHash<int, QByteArray> roles = model->roleNames();
    const int rectRole = roles.key("rectangle", -1);
    const int urlRole = roles.key("url", -1);
    const int pageRole = roles.key("page", -1);
    if (rectRole < 0 || urlRole < 0 || pageRole < 0)
        return {};
    QList<Link> links;
    const int rows = model->rowCount(QModelIndex());
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = model->index(row);
        Link link;
        link.rect = model->data(index, rectRole).toRectF();
        const QVariant url = model->data(index, urlRole);
        link.url = url.canConvert<QUrl>() ? url.toUrl().toString() : url.toString();
        link.page = link.url.isEmpty() ? model->data(index, pageRole).toInt() : -1;
        // The model gives the link annotations first, then the addresses it finds in the page's
        // text (which it completes with "http://"). An address written out under an annotation is
        // found twice; the annotation's target is the one its author set.
        const bool repeated = std::any_of(links.cbegin(), links.cend(),
                                          [&](const Link &earlier) { return earlier.rect.intersects(link.rect); });
        if (link.rect.isValid() && !repeated)
            links.append(link);
    }
    return links;
}

} // namespace vek::documents
