// A KM service simulator to run by hand or from scripts:
//   kmsim ADDRESS PORT [NAME] [CONTROL_APP_DIR] [GUI_APP_DIR]
#include "kmsimulator.h"

#include <QCoreApplication>
#include <QTextStream>

// Exits with 2 on missing arguments and with 1 when the address cannot be bound; otherwise it
// serves until stopped.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        QTextStream(stderr) << "usage: kmsim ADDRESS PORT [NAME] [CONTROL_APP_DIR] [GUI_APP_DIR]\n";
        return 2;
    }
    KmSimulator simulator;
    if (args.size() > 3)
        simulator.name = args.at(3);
    if (args.size() > 4)
        simulator.controlAppDir = args.at(4);
    if (args.size() > 5)
        simulator.guiAppDir = args.at(5);
    // The listening address is also the one reported in the reply to request 35.
    simulator.ip = args.at(1);
    if (!simulator.listen(args.at(1), quint16(args.at(2).toUInt()))) {
        QTextStream(stderr) << "cannot listen on " << args.at(1) << ":" << args.at(2) << "\n";
        return 1;
    }
    // With port 0 the system chooses, so the real port is printed. Qt::endl flushes, so a script
    // reading a pipe sees the line at once.
    QTextStream(stdout) << "ready " << simulator.port() << Qt::endl;
    return app.exec();
}
