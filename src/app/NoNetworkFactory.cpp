#include "NoNetworkFactory.h"

#include "services/net/HttpExchange.h"

#include <QQmlEngine>

namespace vek {

QNetworkAccessManager *NoNetworkFactory::create(QObject *parent)
{
    return net::newRefusingManager(parent);
}

void NoNetworkFactory::install(QQmlEngine &engine)
{
    // Never destroyed: the engine does not own its factory and may use it from its own threads.
    static NoNetworkFactory *const factory = new NoNetworkFactory;
    engine.setNetworkAccessManagerFactory(factory);
}

} // namespace vek
