// A minimal Pellex client: connects to one control, checks the application
// identifier of a definition file, polls one variable and prints its value
// and each change.
//
//   minimal-client HOST PORT DEFINITION.xml VARIABLE
//
// e.g. against the simulator:
//   pellex-simulator --port 6000 --sid tests/tools/pellex-simulator/data/definition.xml
//   minimal-client 127.0.0.1 6000 tests/tools/pellex-simulator/data/definition.xml Pump.Speed

#include "qzdevice.h"
#include "qzpellexconnection.h"
#include "qzpxdatalinktcp.h"
#include "qzsidfile.h"
#include "qzsidbool.h"
#include "qzsidfloat.h"
#include "qzsidinteger.h"
#include "qzsidstring.h"
#include "qzsiduinteger.h"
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

// The document answers each lookup by kind; take the kind the name has.
std::unique_ptr<QZSidVariable> lookup(QZSidDocument &definition, const QString &name)
{
    std::unique_ptr<QZSidVariable> found(definition.getInteger(name));
    if (!found->getValid())
        found.reset(definition.getUInteger(name));
    if (!found->getValid())
        found.reset(definition.getFloat(name));
    if (!found->getValid())
        found.reset(definition.getBool(name));
    if (!found->getValid())
        found.reset(definition.getString(name));
    return found;
}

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

    // The device ties variables to the connection and collects their errors;
    // its variables tell the connection themselves when they enter or leave
    // polling and when a value is stored in them (to be written).
    QZDevice device;
    device.setRelaysVariables(true);
    device.setConnection(&connection);
    std::unique_ptr<QZSidVariable> variable = lookup(definition, args.at(4));
    if (!variable->getValid()) {
        out << "no variable " << args.at(4) << " in the definition" << Qt::endl;
        return 1;
    }
    variable->setDevice(&device);

    QObject::connect(&connection, &QZDeviceConnection::stateChanged, &app, [&]() {
        out << "state " << int(connection.getState()) << Qt::endl;
    });
    QObject::connect(&connection, &QZDeviceConnection::errorChanged, &app, [&]() {
        out << "error: " << connection.getError().getMessage() << Qt::endl;
    });
    // valueChanged comes when a read brings a new value; valueUpdated after
    // every read (not for strings). Print the first value and each change.
    QString shown;
    const auto report = [&]() {
        const QString text = variable->toFormattedString();
        if (!shown.isNull() && text == shown)
            return;
        shown = text;
        out << variable->getName() << " = " << text << Qt::endl;
    };
    QObject::connect(variable.get(), &QZSidVariable::valueChanged, &app, report);
    QObject::connect(variable.get(), &QZSidVariable::valueUpdated, &app, report);

    variable->setActive(true); // polled while the connection is up
    connection.open();         // reconnects by itself until closed
    return app.exec();
}
