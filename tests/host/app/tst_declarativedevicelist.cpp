// The devices of a GUI application and their address pairs: discovery from the
// main QML file read as text, the address normal form, and the model the
// override pop-up edits.

#include "declarativedevicelist.h"
#include "deviceitem.h"
#include "qmltextnode.h"

#include <QTest>

// Each test builds its own device or list, so they share no state and can run in any order.
// Addresses go in as written and come out with every part padded to three digits, so expected
// values use the padded form.
class tst_DeclarativeDeviceList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void deviceItem();
    void discovery_data();
    void discovery();
    void modelRoles();
    void setNewIpByRole();
    void deepRedundantNesting();
};

void tst_DeclarativeDeviceList::deviceItem()
{
    // The constructor already stores one address pair, which is why the count starts at 1.
    DeviceItem device(QStringLiteral("Pump"), QStringLiteral("10.0.0.1"), QStringLiteral("10.0.0.1"));
    QCOMPARE(device.count(), 1);
    QCOMPARE(device.oldIp(0), QStringLiteral("010.000.000.001"));
    // With a single pair, index 1 is just past the end and -1 before the start; both give an empty
    // string.
    QCOMPARE(device.newIp(1), QString());
    QCOMPARE(device.oldIp(-1), QString());
    device.addIp(QStringLiteral("010.000.000.001"), QStringLiteral("10.0.0.9")); // same old address: updated
    QCOMPARE(device.count(), 1);
    QCOMPARE(device.newIp(0), QStringLiteral("010.000.000.009"));
    // An old address not seen before adds a pair at the end, which then has index 1.
    device.addIp(QStringLiteral("10.0.0.2"), QStringLiteral("10.0.0.2"));
    QCOMPARE(device.count(), 2);
    device.setNewIp(1, QStringLiteral("192.168.1.5"));
    QCOMPARE(device.newIp(1), QStringLiteral("192.168.001.005"));
    device.setNewIp(5, QStringLiteral("1.1.1.1")); // outside: nothing
    QCOMPARE(device.count(), 2);
}

// Each row pairs a piece of QML with the devices expected from it, in source order. An address
// read from the text serves as both the old and the new one.
void tst_DeclarativeDeviceList::discovery_data()
{
    QTest::addColumn<QString>("qml");
    QTest::addColumn<QStringList>("expected"); // "id=old>new|old>new"

    QTest::newRow("one device")
        << "Application { devices: [ Device { name: \"Pump\"; connection: PellexTcp { ip: '127.0.0.1' } } ] }"
        << QStringList{"Pump=127.000.000.001>127.000.000.001"};
    // The address loses its single quotes, but a name in single quotes keeps them in the id; only
    // the double-quoted names come out bare.
    QTest::newRow("address with the statement's semicolon")
        << "Application { devices: [ Device { name: 'P'\n connection: PellexTcp { ip: '127.0.0.1'; port: 6000 } } ] }"
        << QStringList{"'P'=127.000.000.001>127.000.000.001"};
    // Empty statements must neither end the device early nor become part of the address.
    QTest::newRow("semicolons apart")
        << "Application { devices: [ Device { name: \"Pump\" ; ;\n connection: PellexTcp { ip: '127.0.0.1' ; ; } } ] }"
        << QStringList{"Pump=127.000.000.001>127.000.000.001"};
    // Both connections belong to one device, so this gives one entry with two pairs in list order.
    QTest::newRow("redundant connection list")
        << "Application { devices: [ Device { name: \"R\"; connection: RedundantConnection { connections: "
           "[ PellexTcp { ip: \"10.0.0.1\" }, PellexTcp { ip: \"10.0.0.2\" } ] } } ] }"
        << QStringList{"R=010.000.000.001>010.000.000.001|010.000.000.002>010.000.000.002"};
    // The connections may also stand as plain children. The same address twice gives a single
    // pair, in line with addIp().
    QTest::newRow("redundant connection children")
        << "Application { devices: [ Device { name: \"R\"; connection: RedundantConnection { "
           "PellexTcp { ip: \"10.0.0.1\" } PellexTcp { ip: \"10.0.0.1\" } } } ] }"
        << QStringList{"R=010.000.000.001>010.000.000.001"};
    // A device for which no address is found is left out altogether, rather than listed without
    // pairs.
    QTest::newRow("connection by reference yields nothing")
        << "Application { devices: [ Device { name: \"A\"; connection: tcp } ] }" << QStringList{};
    QTest::newRow("devices outside an Application ignored")
        << "Item { devices: [ Device { name: \"A\"; connection: PellexTcp { ip: \"1.2.3.4\" } } ] }"
        << QStringList{};
    QTest::newRow("two devices")
        << "Application { devices: [ Device { name: \"A\"; connection: PellexTcp { ip: \"1.2.3.4\" } },"
           " Device { name: \"B\"; connection: PellexTcp { ip: \"1.2.3.5\" } } ] }"
        << QStringList{"A=001.002.003.004>001.002.003.004", "B=001.002.003.005>001.002.003.005"};
}

void tst_DeclarativeDeviceList::discovery()
{
    QFETCH(QString, qml);
    QFETCH(QStringList, expected);

    DeclarativeDeviceList model;
    model.collectApplicationDevices(*QmlTextNode::parseText(qml));
    QStringList seen;
    for (const DeviceItem *device : model.devices()) {
        QStringList pairs;
        // Joins a device into one string such as "R=old>new|old>new", so a failed comparison shows
        // the whole device.
        for (int i = 0; i < device->count(); ++i)
            pairs << device->oldIp(i) + QLatin1Char('>') + device->newIp(i);
        seen << device->id() + QLatin1Char('=') + pairs.join(QLatin1Char('|'));
    }
    // Compares the order of the devices as well as their content.
    QCOMPARE(seen, expected);
}

void tst_DeclarativeDeviceList::modelRoles()
{
    DeclarativeDeviceList model;
    // The second call with the id R adds a pair to the existing device instead of a new row, so
    // three calls give two rows.
    model.addDevice(QStringLiteral("R"), QStringLiteral("10.0.0.1"), QStringLiteral("10.0.0.1"));
    model.addDevice(QStringLiteral("R"), QStringLiteral("10.0.0.2"), QStringLiteral("10.0.0.2"));
    model.addDevice(QStringLiteral("S"), QStringLiteral("10.0.0.3"), QStringLiteral("10.0.0.4"));
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.data(0, DeclarativeDeviceList::DevID).toString(), QStringLiteral("R"));
    QCOMPARE(model.data(0, DeclarativeDeviceList::DevNewIP).toString(), QStringLiteral("010.000.000.001"));
    QCOMPARE(model.data(0, DeclarativeDeviceList::DevNewIP2).toString(), QStringLiteral("010.000.000.002"));
    // DevNewIP gives the new address of the first pair, while DevOldIP gives the old address of
    // the second pair for this device.
    QCOMPARE(model.data(0, DeclarativeDeviceList::DevOldIP).toString(), QStringLiteral("010.000.000.002"));
    // S has only one pair: a missing second address is an empty string, whereas a missing row,
    // checked next, is an invalid variant.
    QCOMPARE(model.data(1, DeclarativeDeviceList::DevNewIP2).toString(), QString());
    QVERIFY(!model.data(2, DeclarativeDeviceList::DevID).isValid());
    // The model offers nothing for the standard display role; delegates have to use its own role
    // names.
    QVERIFY(!model.data(model.index(0), Qt::DisplayRole).isValid());
    QVERIFY(model.flags(model.index(0)) & Qt::ItemIsEditable);
    const auto roles = model.roleNames();
    // The keys are written as plain numbers, so a shift of the role values in the name table fails
    // here.
    QCOMPARE(roles.value(33), QByteArray("deviceID"));
    QCOMPARE(roles.value(36), QByteArray("devNewIP2"));
}

void tst_DeclarativeDeviceList::setNewIpByRole()
{
    DeclarativeDeviceList model;
    model.addDevice(QStringLiteral("A"), QStringLiteral("10.0.0.1"), QStringLiteral("10.0.0.1"));
    QVERIFY(model.setNewIP(0, QStringLiteral("192.168.1.5"), DeclarativeDeviceList::DevNewIP));
    QCOMPARE(model.devices().first()->newIp(0), QStringLiteral("192.168.001.005"));
    // A role that holds no new address changes neither address nor id, yet the call returns true.
    QVERIFY(model.setNewIP(0, QStringLiteral("1.1.1.1"), DeclarativeDeviceList::DevID));
    QCOMPARE(model.devices().first()->newIp(0), QStringLiteral("192.168.001.005"));
    QCOMPARE(model.devices().first()->id(), QStringLiteral("A"));
    // Row 7 does not exist in a list of one and the result is still true, so the return value does
    // not tell whether anything was changed.
    QVERIFY(model.setNewIP(7, QStringLiteral("1.1.1.1"), DeclarativeDeviceList::DevNewIP));
}

void tst_DeclarativeDeviceList::deepRedundantNesting()
{
    QString qml = QStringLiteral("Application { devices: [ Device { name: \"D\"; connection: ");
    // Deep enough that a walk using one stack frame per level could run out of stack.
    const int depth = 20000;
    for (int i = 0; i < depth; ++i)
        qml += QStringLiteral("RedundantConnection { ");
    qml += QStringLiteral("PellexTcp { ip: \"1.2.3.4\" }");
    // One closing brace for each level. The text is balanced, so the empty result comes from the
    // depth and not from a syntax error.
    qml += QString(depth, QLatin1Char('}'));
    qml += QStringLiteral(" } ] }");
    DeclarativeDeviceList model;
    model.collectApplicationDevices(*QmlTextNode::parseText(qml));
    QCOMPARE(model.rowCount(), 0); // too deep to follow, but no crash
}

// The list and its text parser need no window, so a core application is enough.
QTEST_GUILESS_MAIN(tst_DeclarativeDeviceList)
#include "tst_declarativedevicelist.moc"
