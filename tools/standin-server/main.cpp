// The stand-in server as a program, with its demo data, for trying the client by hand.

#include "StandinServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    // The default is 8765; a value of 0 lets the system pick a free port, and baseUrl later
    // reports the port actually bound.
    QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1 (0: any free one)."),
                                  QStringLiteral("port"), QStringLiteral("8765"));
    parser.addOption(portOption);
    QCommandLineOption hostileOption(QStringLiteral("hostile"),
                                     QStringLiteral("Texts carry markup, an entity and a 2,000-letter word."));
    parser.addOption(hostileOption);
    parser.process(app);

    vek::test::StandinServer server;
    server.installDefaultRoutes();
    // The probe exists in every run, but only hostile mode points texts at it and reports when it
    // is reached.
    vek::test::ProbeListener probe;
    if (parser.isSet(hostileOption)) {
        server.setHostile(probe.url());
        // The lambda captures the probe by reference, which holds because the probe lives in main
        // until the event loop returns.
        QObject::connect(&probe, &vek::test::ProbeListener::reached, [&probe] {
            std::fprintf(stderr, "The client fetched a picture named in a text (%s)\n", qPrintable(probe.url()));
        });
        std::printf("Hostile texts; their pictures point at %s\n", qPrintable(probe.url()));
    }
    // A non-numeric value makes toUInt return 0, so any free port is used; the cast keeps the low
    // 16 bits, so 70000 becomes 4464.
    if (!server.listen(quint16(parser.value(portOption).toUInt()))) {
        std::fprintf(stderr, "could not listen on port %s\n", qPrintable(parser.value(portOption)));
        return 1;
    }
    std::printf("Stand-in server: %s\n", qPrintable(server.baseUrl()));
    std::printf("Demo sign-in: ola@rezed.no / demo123 (admin), per@rezed.no / demo123 (worker)\n");
    // Flushing makes the address appear at once even when stdout is a pipe, before exec starts the
    // loop.
    std::fflush(stdout);
    return app.exec();
}
