#pragma once

#include <QQmlNetworkAccessManagerFactory>

class QQmlEngine;

namespace vek {

// The QML engine's connection managers: each refuses every request (net::newRefusingManager), so
// no Image or other element of a page can fetch an address; every request the program makes goes
// through its clients (services/net). The program's own resources and local files are read
// without a manager and still load.
class NoNetworkFactory : public QQmlNetworkAccessManagerFactory
{
public:
    QNetworkAccessManager *create(QObject *parent) override;

    // Gives engine the one factory (every engine the program and its tests make, before it loads).
    static void install(QQmlEngine &engine);
};

} // namespace vek
