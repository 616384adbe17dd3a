// A minimal Pellex client: connects to one control, checks the application
// identifier of a definition file, polls one variable and prints each value.
//
//   minimal-client HOST PORT DEFINITION.xml VARIABLE
//
// e.g. against the simulator:
//   pellex-simulator --port 6000 --sid tests/sid/parsing/data/basic.xml
//   minimal-client 127.0.0.1 6000 tests/sid/parsing/data/basic.xml Engine.Pump.Count

#include "qzdevice.h"
#include "qzpellexconnection.h"
#include "qzpxdatalinktcp.h"
#include "qzsidfile.h"
#include "qzsidinteger.h"
#include "qzsidvariable.h"

#include <QCoreApplication>
#include <QTextStream>
#include <QUrl>

#include <memory>

// A connection names itself for messages; the application owns the link.
class Connection : public QZPellexConnection
{
public:
    QString getReadableName() const override { return QStringLiteral("control"); }
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = app.arguments();
    if (args.size() != 5) {
        out << "usage: minimal-client HOST PORT DEFINITION.xml VARIABLE" << Qt::endl;
        return 2;
    }

    // The definition gives the variable's handle and type and the
    // application identifier the control must report.
    QZSidFile definition;
    definition.setFileName(QUrl::fromLocalFile(args.at(3)));
    if (definition.open() != 0) {
        out << "cannot read " << args.at(3) << Qt::endl;
        return 1;
    }

    // Receive and send buffer sizes 128, 3 s to bring the link up.
    QZPXDataLinkTCP link(args.at(1), quint16(args.at(2).toUInt()), 128, 128, 3000);
    Connection connection;
    connection.setTransport(&link);
    connection.setApplicationIdentifier(definition.getApplicationId());
    connection.setUpdateRate(500); // pause between polling passes, ms

    // The device ties variables to the connection and collects their errors.
    QZDevice device;
    device.setConnection(&connection);
    std::unique_ptr<QZSidVariable> variable(definition.getInteger(args.at(4)));
    variable->setDevice(&device);
    QObject::connect(variable.get(), &QZSidVariable::activeChanged, &connection,
                     &QZPellexConnection::activeChanged);
    QObject::connect(variable.get(), &QZSidVariable::valueStored, &connection, &QZPellexConnection::valueChanged);

    QObject::connect(&connection, &QZDeviceConnection::stateChanged, &app, [&]() {
        out << "state " << int(connection.getState()) << Qt::endl;
    });
    QObject::connect(&connection, &QZDeviceConnection::errorChanged, &app, [&]() {
        out << "error: " << connection.getError().getMessage() << Qt::endl;
    });
    QObject::connect(variable.get(), &QZSidVariable::valueChanged, &app, [&]() {
        out << variable->getName() << " = " << variable->toFormattedString() << Qt::endl;
    });

    variable->setActive(true); // polled while the connection is up
    connection.open();         // reconnects by itself until closed
    return app.exec();
}
