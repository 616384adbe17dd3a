// The QML Device: typed lookups, relays to the connection, root context names,
// logins, errors, the definition download and ownership of handed-out objects.

#include "qmltestview.h"
#include "qzdeclarativedevice.h"
#include "qzdeclarativeenumerationlistmodel.h"
#include "testconnection.h"

#include <qzerrorlistmodel.h>
#include <qzsidfile.h>
#include <qzsidremote.h>

#include <QFile>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// The raw text of the panel definition, used as the payload of simulated downloads. It is empty
// when the file cannot be opened, which shows up later as a lookup that is not valid.
QByteArray panelXml()
{
    QFile file(QmlTestView::dataUrl(QStringLiteral("panel.xml")).toLocalFile());
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// A zlib stream of the bytes, as a control stores its definition.
QByteArray zlibStream(const QByteArray &plain)
{
    QByteArray compressed = qCompress(plain);
    return compressed.mid(4); // qCompress prefixes the plain size
}

// A device on the panel definition whose test connection is Connected at
// security level 0.
struct ConnectedPanelDevice
{
    // State and security level are set before the device gets the connection, so it is ready from
    // the first lookup. This set-up must leave no recorded calls, as one test expects the record
    // to be empty afterwards.
    ConnectedPanelDevice()
    {
        sid.setFileName(QmlTestView::dataUrl(QStringLiteral("panel.xml")));
        connection.simulateState(QZDeviceConnection::Connected);
        connection.simulateSecurityLevel(0);
        device.setSid(&sid);
        device.setConnection(&connection);
    }

    // Members are destroyed in reverse order: the connection goes first, then the device, then the
    // document, so the device has to cope with its connection disappearing.
    QZSidFile sid;
    QZDeclarativeDevice device;
    TestConnection connection;
};

} // namespace

// Tests the device as the link between a definition document, a connection and the variables it
// hands out. Lookups go in through getFloat, getBoolean and the like; activations, writes, logins
// and open or close requests come out as calls recorded by TestConnection, while simulate
// functions and finishDownload play the part of the remote side. Signal spies are created before
// the action they count. The download tests run the remote side from the event loop, because the
// lookup itself waits for the answer.
class tst_QZDeclarativeDevice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lookupWithoutDocument();
    void activeLookupReachesConnection();
    void twoLookupsTwoObjects();
    void laterConnection();
    void invalidVariableNeverReachesConnection();
    void writtenValueRelayed();
    void renamePublishesBoth();
    void loginsForwarded();
    void connectNeedsBoth();
    void connectionErrorWrapped();
    void errorLogAndClear();
    void errorLogFromQml();
    void replacingSidDisconnectsAll();
    void downloadSucceeds();
    void downloadFails();
    void downloadWithoutConnectionEnds();
    void downloadRequestsAreUnique();
    void enumerationSurvivesGarbageCollection();
};

void tst_QZDeclarativeDevice::lookupWithoutDocument()
{
    QZDeclarativeDevice device;
    TestConnection connection;
    device.setConnection(&connection);
    QZSidFloat *variable = device.getFloat(QStringLiteral("a.b"));
    // Without a document a lookup still returns an object, named but not valid, so callers test
    // getValid() rather than the pointer.
    QVERIFY(variable);
    QCOMPARE(variable->getName(), QStringLiteral("a.b"));
    QVERIFY(!variable->getValid());
    QCOMPARE(variable->parent(), &device);
    // Activating a variable that is not valid must stay local and not reach the connection.
    variable->setActive(true);
    QCOMPARE(connection.callCount(TestConnection::CallType::ActiveChanged), 0);
    // An object returned from a method call to QML would by default belong to JavaScript and could
    // be garbage collected. Cpp ownership keeps it with the device, which is its parent.
    QCOMPARE(QQmlEngine::objectOwnership(variable), QQmlEngine::CppOwnership);
}

void tst_QZDeclarativeDevice::activeLookupReachesConnection()
{
    ConnectedPanelDevice panel;
    QZDeclarativeDevice &device = panel.device;
    TestConnection &connection = panel.connection;
    // Without the second argument the variable comes back inactive, and nothing is sent for it.
    QZSidFloat *inactive = device.getFloat(QStringLiteral("Panel.Temperature"));
    QVERIFY(inactive->getValid());
    QVERIFY(!inactive->getActive());
    QCOMPARE(connection.callCount(TestConnection::CallType::ActiveChanged), 0);
    // With true the lookup activates the variable itself, and the connection receives this very
    // object, not the earlier one of the same name.
    QZSidFloat *active = device.getFloat(QStringLiteral("Panel.Temperature"), true);
    QVERIFY(active->getActive());
    QCOMPARE(connection.callCount(TestConnection::CallType::ActiveChanged), 1);
    QCOMPARE(connection.lastCall(TestConnection::CallType::ActiveChanged).variable, active);
}

void tst_QZDeclarativeDevice::twoLookupsTwoObjects()
{
    QZDeclarativeDevice device;
    // Lookups are not cached: the same name gives a new object each time, so variables cannot be
    // identified by comparing pointers.
    QVERIFY(device.getInteger(QStringLiteral("x")) != device.getInteger(QStringLiteral("x")));
}

void tst_QZDeclarativeDevice::laterConnection()
{
    QZSidFile sid;
    sid.setFileName(QmlTestView::dataUrl(QStringLiteral("panel.xml")));
    QZDeclarativeDevice device;
    device.setSid(&sid);
    // Looked up while the device has no connection. Setting one later must also link the variables
    // handed out before, or this one would never be served.
    QZSidBool *early = device.getBoolean(QStringLiteral("Panel.Lamp"));
    TestConnection connection;
    connection.simulateState(QZDeviceConnection::Connected);
    connection.simulateSecurityLevel(0);
    QSignalSpy connectionChanged(&device, &QZDeclarativeDevice::deviceConnectionChanged);
    device.setConnection(&connection);
    QCOMPARE(connectionChanged.count(), 1);
    early->setActive(true);
    QCOMPARE(connection.callCount(TestConnection::CallType::ActiveChanged), 1);
    QCOMPARE(connection.lastCall(TestConnection::CallType::ActiveChanged).variable, early);
}

void tst_QZDeclarativeDevice::invalidVariableNeverReachesConnection()
{
    ConnectedPanelDevice panel;
    QZDeclarativeDevice &device = panel.device;
    TestConnection &connection = panel.connection;
    // Activation is requested in the lookup, but the name is not in the document, so neither that
    // nor the write below may produce a call of any type.
    QZSidBool *missing = device.getBoolean(QStringLiteral("Panel.Missing"), true);
    QVERIFY(!missing->getValid());
    QCOMPARE(missing->parent(), &device);
    missing->setValue(true);
    QVERIFY(connection.calls().isEmpty());
}

void tst_QZDeclarativeDevice::writtenValueRelayed()
{
    ConnectedPanelDevice panel;
    QZDeclarativeDevice &device = panel.device;
    TestConnection &connection = panel.connection;
    QZSidInteger *count = device.getInteger(QStringLiteral("Panel.Count"));
    count->setValue(5);
    // One write gives one call, and the call carries the variable that was written.
    QCOMPARE(connection.callCount(TestConnection::CallType::ValueChanged), 1);
    QCOMPARE(connection.lastCall(TestConnection::CallType::ValueChanged).variable, count);
}

void tst_QZDeclarativeDevice::renamePublishesBoth()
{
    QQmlEngine engine;
    // There is no test view here to prepare the engine, so the import path is added by hand.
    engine.addImportPath(QStringLiteral(ZARVEL_QML_IMPORT_DIR));
    QQmlComponent component(&engine);
    component.setData("import QtQml 2.0\nimport Zarvel 1.0\nQtObject {\n"
                      "  property Device device: Device { name: \"first\" }\n"
                      "  property bool seen: first === device\n"
                      "}\n",
                      QUrl(QStringLiteral("file:///device/rename.qml")));
    // Declared after the engine and the component, so the created object is destroyed before both.
    std::unique_ptr<QObject> root(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));
    auto *device = root->property("device").value<QZDeclarativeDevice *>();
    QVERIFY(device);
    // Setting the name publishes the device in the engine's root context, not just in the context
    // of the document that created it.
    QCOMPARE(engine.rootContext()->contextProperty(QStringLiteral("first")).value<QObject *>(), device);
    device->setName(QStringLiteral("second"));
    // Renaming adds the new name and leaves the old one in place, so QML that still uses first
    // keeps working.
    QCOMPARE(engine.rootContext()->contextProperty(QStringLiteral("first")).value<QObject *>(), device);
    QCOMPARE(engine.rootContext()->contextProperty(QStringLiteral("second")).value<QObject *>(), device);
}

void tst_QZDeclarativeDevice::loginsForwarded()
{
    QZDeclarativeDevice device;
    device.logout(); // no connection: nothing happens
    TestConnection connection;
    device.setConnection(&connection);
    QSignalSpy success(&device, &QZDeclarativeDevice::loginSuccess);
    QSignalSpy failed(&device, &QZDeclarativeDevice::loginFailed);
    QSignalSpy level(&device, &QZDeclarativeDevice::securityLevelChanged);
    // There are two ways to log in, by level and by user name, and they reach the connection as
    // different calls.
    device.login(quint8(3), QStringLiteral("pw"));
    QCOMPARE(connection.lastCall(TestConnection::CallType::LoginLevel).level, 3);
    device.login(QStringLiteral("user"), QStringLiteral("secret"));
    QCOMPARE(connection.lastCall(TestConnection::CallType::LoginUser).text, QStringLiteral("user"));
    device.logout();
    const TestConnection::Call logout = connection.lastCall(TestConnection::CallType::LoginLevel);
    // Logging out is sent as a login at level 0 with a null password, which is why the LoginLevel
    // call is the one inspected.
    QCOMPARE(logout.level, 0);
    QVERIFY(logout.password.isNull());
    // The level reported comes from the connection's answer: 3 was requested above, 2 is granted,
    // and the device shows 2. The failed login that follows does not change it, hence one level
    // signal.
    connection.simulateLoginSuccess(2);
    connection.simulateLoginFailed();
    QCOMPARE(success.count(), 1);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(level.count(), 1);
    QCOMPARE(device.getSecurityLevel(), 2);
}

void tst_QZDeclarativeDevice::connectNeedsBoth()
{
    QZDeclarativeDevice device;
    // This is the device's own connect(), without arguments. It fails with neither part set, and
    // again below with a connection but no document.
    QVERIFY(!device.connect());
    TestConnection connection;
    device.setConnection(&connection);
    QVERIFY(!device.connect());
    QZSidFile sid;
    sid.setFileName(QmlTestView::dataUrl(QStringLiteral("panel.xml")));
    // The document is opened explicitly before use; a negative result counts as failure.
    QVERIFY(sid.open() >= 0);
    device.setSid(&sid);
    QVERIFY(device.connect());
    // connect() hands the document's identifier to the connection as well as opening it.
    QCOMPARE(connection.applicationIdentifier(), QStringLiteral("PANEL-1"));
    QCOMPARE(connection.callCount(TestConnection::CallType::Open), 1);
    device.disconnect();
    QCOMPARE(connection.callCount(TestConnection::CallType::Close), 1);
}

void tst_QZDeclarativeDevice::connectionErrorWrapped()
{
    QZDeclarativeDevice device;
    TestConnection connection;
    device.setConnection(&connection);
    QSignalSpy errorChanged(&device, &QZDeclarativeDevice::deviceErrorChanged);
    connection.simulateError(QZDeviceConnectionError(QZDeviceConnectionError::RequestTimedOut, QStringLiteral("x")));
    // The device reports its own code, 1, for an error of the connection, and takes over the
    // connection's message text.
    QCOMPARE(device.getErrorCode(), 1);
    QCOMPARE(device.getErrorMessage(), connection.getError().getMessage());
    QVERIFY(!device.getErrorMessage().isEmpty());
    // At least one signal is required; the exact number is left open.
    QVERIFY(errorChanged.count() >= 1);
    QCOMPARE(device.getErrorLog()->rowCount(), 1);
}

void tst_QZDeclarativeDevice::errorLogAndClear()
{
    QZDeclarativeDevice device;
    TestConnection connection;
    device.setConnection(&connection);
    connection.simulateError(QZDeviceConnectionError(QZDeviceConnectionError::TcpError, QString()));
    QCOMPARE(device.getErrorLog()->rowCount(), 1);
    // Clears the current error but keeps the history: the code goes back to 0 while the log still
    // has its one row. The log has to be emptied separately.
    device.clearError();
    QCOMPARE(device.getErrorCode(), 0);
    QCOMPARE(device.getErrorLog()->rowCount(), 1);
    device.clearErrorLog();
    QCOMPARE(device.getErrorLog()->rowCount(), 0);
}

// QML reads the log by the call as well as by the property: the same model.
void tst_QZDeclarativeDevice::errorLogFromQml()
{
    QmlTestView view;
    // Three functions give access to the log from JavaScript: the object itself, a method called
    // on it, and a comparison of the call's result with the errorLog property.
    QVERIFY2(view.loadText("import QtQuick 2.0\nimport Zarvel 1.0\n"
                           "Item { width: 20; height: 20\n"
                           "  Device { id: dev; objectName: \"device\" }\n"
                           "  function logByCall() { return dev.getErrorLog() }\n"
                           "  function rowsByCall() { return dev.getErrorLog().rowCount() }\n"
                           "  function sameModel() { return dev.getErrorLog() === dev.errorLog }\n"
                           "}\n"),
             qPrintable(view.errors()));
    auto *device = view.find<QZDeclarativeDevice>(QStringLiteral("device"));
    QVERIFY(device);
    TestConnection connection;
    device->setConnection(&connection);
    connection.simulateError(QZDeviceConnectionError(QZDeviceConnectionError::TcpError, QString()));
    QVariant result;
    // Functions written in QML without type annotations return a QVariant, so the result is
    // fetched as one and converted afterwards.
    QVERIFY(QMetaObject::invokeMethod(view.rootObject(), "logByCall", Q_RETURN_ARG(QVariant, result)));
    QCOMPARE(result.value<QObject *>(), static_cast<QObject *>(device->getErrorLog()));
    QVERIFY(QMetaObject::invokeMethod(view.rootObject(), "rowsByCall", Q_RETURN_ARG(QVariant, result)));
    QCOMPARE(result.toInt(), 1);
    QVERIFY(QMetaObject::invokeMethod(view.rootObject(), "sameModel", Q_RETURN_ARG(QVariant, result)));
    QCOMPARE(result.toBool(), true);
    // Handed out by a call, the model still belongs to the device.
    view.engine()->collectGarbage();
    // The QML engine deletes collected objects through deleteLater, so the pending deletions are
    // carried out here. Otherwise a wrongly collected model would still appear to be alive.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(device->getErrorLog());
    QCOMPARE(device->getErrorLog()->rowCount(), 1);
    // The connection was created after the view and is destroyed before it, so it is detached
    // while both still exist.
    device->setConnection(nullptr);
}

void tst_QZDeclarativeDevice::replacingSidDisconnectsAll()
{
    QZDeclarativeDevice device;
    QZSidRemote first;
    QZSidRemote second;
    QObject other;
    int seen = 0;
    // A link made by someone else, not by the device. Replacing the document cuts every connection
    // from its signals, this one included, so seen stays 0 when first emits opened.
    connect(&first, &QZSidDocument::opened, &other, [&seen] { ++seen; });
    QSignalSpy sidChanged(&device, &QZDeclarativeDevice::sidChanged);
    device.setSid(&first);
    device.setSid(&second);
    Q_EMIT first.opened();
    QCOMPARE(seen, 0);
    device.setSid(nullptr);
    // One signal each for setting first, setting second and clearing the document.
    QCOMPARE(sidChanged.count(), 3);
}

void tst_QZDeclarativeDevice::downloadSucceeds()
{
    QZSidRemote sid;
    QZDeclarativeDevice device;
    TestConnection connection;
    device.setSid(&sid);
    device.setConnection(&connection);
    // Created before the lookup, since the definition arrives while that lookup is still running.
    QSignalSpy received(&device, &QZDeclarativeDevice::interfaceDefinitionReceived);
    // The document waits inside the lookup; the connection answers from the event loop.
    QTimer::singleShot(0, &connection, [&connection] {
        QTRY_VERIFY(connection.callCount(TestConnection::CallType::RequestInterfaceDefinition) == 1);
        connection.finishDownload(zlibStream(panelXml()), true);
    });
    // This lookup starts the download and returns only when it has ended. The timer set up above
    // fires in the meantime, waits for the request and delivers the compressed definition, so the
    // variable is valid on return.
    QZSidFloat *temperature = device.getFloat(QStringLiteral("Panel.Temperature"));
    QVERIFY(temperature->getValid());
    QCOMPARE(received.count(), 1);
    // The identifier comes out of the downloaded definition; the remote document had no file to
    // read it from.
    QCOMPARE(sid.getApplicationId(), QStringLiteral("PANEL-1"));
    // The reopening comes queued from the event loop, with the document's identifier.
    QTRY_COMPARE(connection.callCount(TestConnection::CallType::Open), 1);
    QCOMPARE(connection.applicationIdentifier(), QStringLiteral("PANEL-1"));
    QCOMPARE(device.getErrorCode(), 0);
}

void tst_QZDeclarativeDevice::downloadFails()
{
    QZSidRemote sid;
    QZDeclarativeDevice device;
    TestConnection connection;
    device.setSid(&sid);
    device.setConnection(&connection);
    // The same arrangement as for a successful download, but the answer carries no data and
    // reports failure.
    QTimer::singleShot(0, &connection, [&connection] {
        QTRY_VERIFY(connection.callCount(TestConnection::CallType::RequestInterfaceDefinition) == 1);
        connection.finishDownload(QByteArray(), false);
    });
    // The expected warning has to be registered before the lookup that prints it.
    QTest::ignoreMessage(QtWarningMsg, "Failed to download the SID. Operation timed out.");
    QZSidFloat *temperature = device.getFloat(QStringLiteral("Panel.Temperature"));
    QVERIFY(!temperature->getValid());
    // A failed download is reported under its own code, 9, with a fixed message, and is entered in
    // the log once.
    QCOMPARE(device.getErrorCode(), 9);
    QCOMPARE(device.getErrorMessage(), QStringLiteral("Failed to get interface definition. Restart GUI application"));
    QCOMPARE(device.getErrorLog()->rowCount(), 1);
    QVERIFY(connection.callCount(TestConnection::CallType::Close) >= 1);
    // No second download.
    device.getFloat(QStringLiteral("Panel.Temperature"));
    // The failure is remembered: the second lookup returns without asking again, so the count
    // stays at 1 instead of stalling the caller on each lookup.
    QCOMPARE(connection.callCount(TestConnection::CallType::RequestInterfaceDefinition), 1);
}

void tst_QZDeclarativeDevice::downloadWithoutConnectionEnds()
{
    QZSidRemote sid;
    QZDeclarativeDevice device;
    device.setSid(&sid);
    // Both warnings are expected: the failed download and the missing connection that caused it.
    QTest::ignoreMessage(QtWarningMsg, "Failed to download the SID. Operation timed out.");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("has no connection")));
    // Nobody can answer the request, so the point is that the lookup returns at all. The result is
    // the same as for a failed download, an invalid variable and code 9.
    QZSidFloat *temperature = device.getFloat(QStringLiteral("Panel.Temperature"));
    QVERIFY(!temperature->getValid());
    QCOMPARE(device.getErrorCode(), 9);
}

void tst_QZDeclarativeDevice::downloadRequestsAreUnique()
{
    QZSidRemote sid;
    QZDeclarativeDevice device;
    TestConnection connection;
    device.setSid(&sid);
    device.setConnection(&connection);
    // Two requests before the first download ends: one pair of links, one delivery.
    Q_EMIT sid.requestInterfaceDefinition();
    Q_EMIT sid.requestInterfaceDefinition();
    // Both requests do reach the connection; what must not double is the link that brings the
    // answer back.
    QTRY_COMPARE(connection.callCount(TestConnection::CallType::RequestInterfaceDefinition), 2);
    QSignalSpy received(&device, &QZDeclarativeDevice::interfaceDefinitionReceived);
    connection.finishDownload(zlibStream(panelXml()), true);
    // With a second set of links the single finished download would be delivered twice.
    QCOMPARE(received.count(), 1);
}

void tst_QZDeclarativeDevice::enumerationSurvivesGarbageCollection()
{
    QmlTestView view;
    // The enumeration is passed to the model once, in onCompleted, and not kept in any QML
    // property. The model's use of it is then all that remains, which is the situation the
    // collection below needs.
    QVERIFY2(view.loadText("import QtQuick 2.0\nimport Zarvel 1.0\n"
                           "Item { width: 20; height: 20\n"
                           "  Device { id: dev; sid: SidFile { fileName: \""
                           + QmlTestView::dataUrl(QStringLiteral("panel.xml")).toString().toUtf8()
                           + "\" } }\n"
                             "  EnumerationModel { objectName: \"model\"; id: model }\n"
                             "  Component.onCompleted: model.sidEnumeration = dev.getEnumeration(\"Panel.Mode\")\n"
                             "}\n"),
             qPrintable(view.errors()));
    auto *model = view.find<QZDeclarativeEnumerationListModel>(QStringLiteral("model"));
    QVERIFY(model);
    QVERIFY(model->getSidEnumeration());
    // The count before the collection, to compare with the same check after it.
    QCOMPARE(model->count(), 3);
    // Nothing in JavaScript refers to the enumeration any more.
    view.engine()->collectGarbage();
    // Runs the deletions that the collection may have queued, then the remaining events, so a lost
    // enumeration would show in the checks below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QVERIFY(model->getSidEnumeration());
    QCOMPARE(model->count(), 3);
    // Reads an entry as well as the count, to show that the enumeration's contents are still
    // there. Rows start at 0, so row 1 is the second of the three.
    QCOMPARE(model->data(1, QZDeclarativeEnumerationListModel::NameRole).toString(), QStringLiteral("On"));
}

QTEST_MAIN(tst_QZDeclarativeDevice)
#include "tst_qzdeclarativedevice.moc"
