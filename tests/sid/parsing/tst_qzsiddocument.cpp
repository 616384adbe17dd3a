/*
 * Drives a document object through opening, lookup, closing and deletion, with definitions from
 * memory, from files, from resources and from a simulated download. Tests usually set a source,
 * call open() or let a lookup open the document by itself, and then compare result codes, emitted
 * signals and the validity of the objects handed out. Lookup results belong to the caller, so they
 * go straight into a unique_ptr. The later tests depend on the cached parse and the download wait
 * running the event loop: a timer or queued slot set up beforehand fires while the opening call is
 * still on the stack. The tests share one temporary directory as well as process-wide settings
 * such as the output limit and the working directory.
 */
#include "qzsidbitvector.h"
#include "qzsidbool.h"
#include "qzsiddocument.h"
#include "qzsidenumeration.h"
#include "qzsidevent.h"
#include "qzsidfile.h"
#include "qzsidfloat.h"
#include "qzsidfunction.h"
#include "qzsidinteger.h"
#include "qzsidmomentaryfunction.h"
#include "qzsidremote.h"
#include "qzsidstring.h"
#include "qzsiduinteger.h"
#include "qzsidvariableconstdata.h"
#include "qzsidzgtime.h"
#include "qzsidzip.h"
#include "sidtestutil.h"

#include <QBuffer>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace SidTest;

namespace {

// The body is pasted in unescaped, so it has to be well-formed XML. An empty body still makes a
// complete definition, whose Identifier comes back through getApplicationId().
QByteArray definition(const QByteArray &body, const QByteArray &id = "DOC-1")
{
    return "<?xml version=\"1.0\"?>\n<ServiceInterfaceDefinition Identifier=\"" + id + "\">" + body
        + "</ServiceInterfaceDefinition>\n";
}

// A definition long enough that the cached parse handles events many times.
QByteArray longDefinition()
{
    QByteArray body;
    for (int i = 0; i < 200; ++i)
        body += "<DataItem Name=\"filler" + QByteArray::number(i) + "\"><Integer/></DataItem>\n";
    // Placed behind 200 fillers so that a lookup made early in the parse runs before this item has
    // been read.
    body += "<DataItem Name=\"Late\"><Integer/><Units>u</Units></DataItem>\n";
    return definition(body);
}

// The buffer comes back closed and without a parent. setData() has to run while it is closed,
// because QBuffer ignores new data once open. The callers pass it straight to
// setInterfaceDefinition() and keep no pointer to it.
QBuffer *bufferWith(const QByteArray &xml)
{
    auto *buffer = new QBuffer;
    buffer->setData(xml);
    return buffer;
}

// Names of the document's signals in the order they were emitted.
class SignalRecorder : public QObject
{
public:
    // Recording starts at construction, so where a test creates the recorder decides which signals
    // it sees. Declared after a document, it is destroyed first, and its connections go with it
    // because it is their context object.
    explicit SignalRecorder(QZSidDocument *document)
    {
        connect(document, &QZSidDocument::opened, this, [this] { log << "opened"; });
        connect(document, &QZSidDocument::closed, this, [this] { log << "closed"; });
        connect(document, &QZSidDocument::fileNameChanged, this, [this] { log << "fileNameChanged"; });
        connect(document, &QZSidDocument::applicationIdChanged, this, [this] { log << "applicationIdChanged"; });
        connect(document, &QZSidDocument::cachedChanged, this, [this] { log << "cachedChanged"; });
        connect(document, &QZSidDocument::requestInterfaceDefinition, this, [this] { log << "request"; });
        connect(document, &QZSidDocument::openFailed, this, [this] { log << "openFailed"; });
    }
    QStringList log;
};

} // namespace

// Qt Test runs the private slots in the order they are declared, with initTestCase() ahead of
// them. A slot ending in _data fills the table for the test of the same name, which then runs once
// per row.
class tst_QZSidDocument : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void documentWithoutInput();
    void lookupsShareRecords();
    void everyLookupKind_data();
    void everyLookupKind();
    void nameLists();
    void openSignalOrder();
    void closeSignalOrder();
    void setCachedReopens();
    void setInterfaceDefinitionNull();
    void parseFailureKeepsDocumentOpen();
    void compressedDefinition_data();
    void compressedDefinition();

    void fileOpen_data();
    void fileOpen();
    void fileFailureIsFinal();
    void sidFileBeyondTheLimit();
    void fileFromResource();

    void remoteDownload();
    void remoteFailure();
    void remoteTimeout();
    void remoteUnreadableDefinition();
    void remoteStaysCached();

    void closeDuringParseIsDeferred();
    void setFileNameDuringParseIsDeferred();
    void reopenDuringParseIsRefused();
    void deleteDuringParse();
    void deleteDuringDownloadWait();
    void handlersDuringDownloadWait();
    void lookupDuringParseDoesNotShadow();

private:
    // Lives as long as the test object and is removed with its content. Tests share it, so reusing
    // a file name replaces the earlier file.
    QTemporaryDir m_dir;
    QString write(const QString &name, const QByteArray &content);
};

void tst_QZSidDocument::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

// Returns the full path, or a null string if the file can't be opened. The QFile destructor closes
// and flushes the file on return, so the content is on disk before a document reads it.
QString tst_QZSidDocument::write(const QString &name, const QByteArray &content)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    file.write(content);
    return path;
}

void tst_QZSidDocument::documentWithoutInput()
{
    QZSidDocument document;
    // With no device set, opening answers -2, and the lookups below must still return objects that
    // carry the requested name but are not valid.
    QCOMPARE(document.open(), -2);
    std::unique_ptr<QZSidInteger> integer(document.getInteger("A.B"));
    QVERIFY(integer);
    QCOMPARE(integer->getName(), QString("A.B"));
    QCOMPARE(integer->getValid(), false);
    QVERIFY(document.getIntegers(QZSidVariable::ReadOnly).isEmpty());
    std::unique_ptr<QZSidEnumeration> enumeration(document.getEnumeration("Mode"));
    // The suffix is added even when nothing was found: asking for "Mode" gives an object named
    // "Mode_Enum".
    QCOMPARE(enumeration->getName(), QString("Mode_Enum"));
    QCOMPARE(enumeration->getValid(), false);
    QVERIFY(!document.isOpen());
}

void tst_QZSidDocument::lookupsShareRecords()
{
    QZSidDocument document;
    QCOMPARE(document.setInterfaceDefinition(bufferWith(readData("basic.xml"))), 0);
    std::unique_ptr<QZSidFloat> first(document.getFloat("Engine.Pump.Pressure"));
    std::unique_ptr<QZSidFloat> second(document.getFloat("Engine.Pump.Pressure"));
    // Two lookups give two separate objects, so each can be deleted on its own, while both refer
    // to the same constant data below.
    QVERIFY(first.get() != second.get());
    QVERIFY(first->getValid());
    QCOMPARE(first->getConstData().data(), second->getConstData().data());
    // A parent would delete the object as well, which would clash with the unique_ptr that owns it
    // here.
    QVERIFY(!first->parent());
}

void tst_QZSidDocument::everyLookupKind_data()
{
    QTest::addColumn<bool>("cached");
    QTest::newRow("uncached") << false;
    QTest::newRow("cached") << true;
}

void tst_QZSidDocument::everyLookupKind()
{
    QFETCH(bool, cached);
    QZSidDocument document;
    document.setCached(cached);
    QCOMPARE(document.setInterfaceDefinition(bufferWith(readData("basic.xml"))), 0);
    QCOMPARE(document.getApplicationId(), QString("APP-42"));

    // Takes ownership of the looked-up object and deletes it on return. A failing QVERIFY or
    // QCOMPARE returns from this lambda and not from the test, so the remaining lookups still run
    // and one run can report several wrong kinds.
    auto check = [](QObject *object, const char *className, const QString &name, bool valid) {
        std::unique_ptr<QObject> owned(object);
        QVERIFY(object);
        // Compares the exact class name, which a cast would not do: qobject_cast also accepts
        // derived classes.
        QCOMPARE(object->metaObject()->className(), className);
        QCOMPARE(object->property("name").toString(), name);
        // The property serves for variables and enumerations. For functions and events the value
        // is replaced by what their getValid() returns.
        bool actual = object->property("valid").toBool();
        if (auto *function = qobject_cast<QZSidFunctionType *>(object))
            actual = function->getValid();
        else if (auto *event = qobject_cast<QZSidEvent *>(object))
            actual = event->getValid();
        QCOMPARE(actual, valid);
        QVERIFY(!object->parent());
    };
    check(document.getInteger("Engine.Pump.Speed"), "QZSidInteger", "Engine.Pump.Speed", true);
    check(document.getUInteger("Engine.Pump.Count"), "QZSidUInteger", "Engine.Pump.Count", true);
    check(document.getBool("Engine.Pump.Running"), "QZSidBool", "Engine.Pump.Running", true);
    check(document.getFloat("Engine.Pump.Pressure"), "QZSidFloat", "Engine.Pump.Pressure", true);
    check(document.getString("Engine.Pump.Label"), "QZSidString", "Engine.Pump.Label", true);
    check(document.getZgTime("Engine.Pump.Stamp"), "QZSidZgTime", "Engine.Pump.Stamp", true);
    check(document.getBitVector("Engine.Pump.Flags"), "QZSidBitVector", "Engine.Pump.Flags", true);
    check(document.getEnumeration("Engine.Pump.Mode"), "QZSidEnumeration", "Engine.Pump.Mode_Enum", true);
    check(document.getEvent("Engine.Pump.Alarms"), "QZSidEvent", "Engine.Pump.Alarms", true);
    check(document.getFunction("Start"), "QZSidFunction", "Start", true);
    check(document.getMomentaryFunction("Jog"), "QZSidMomentaryFunction", "Jog", true);
    // A float item asked for as other kinds: objects of the asked kind, never
    // of the item's own kind.
    check(document.getInteger("Engine.Pump.Pressure"), "QZSidInteger", "Engine.Pump.Pressure", !cached);
    // The two readers differ on a kind mismatch. Uncached, asking for the float item as a bool
    // gives a valid QZSidBool; cached, the same call gives one that is not valid.
    check(document.getBool("Engine.Pump.Pressure"), "QZSidBool", "Engine.Pump.Pressure", !cached);
    // Asked again after the mismatched lookups, to show that they did not displace the float
    // item's own record.
    check(document.getFloat("Engine.Pump.Pressure"), "QZSidFloat", "Engine.Pump.Pressure", true);
    check(document.getEnumeration("Nothing"), "QZSidEnumeration", "Nothing_Enum", false);
}

void tst_QZSidDocument::nameLists()
{
    // Both readers have to produce the same lists from the same definition.
    for (bool cached : {false, true}) {
        QZSidDocument document;
        document.setCached(cached);
        QCOMPARE(document.setInterfaceDefinition(bufferWith(readData("basic.xml"))), 0);
        QCOMPARE(document.getIntegers(QZSidVariable::ReadWrite), QList<QString>{"Engine.Pump.Speed"});
        QCOMPARE(document.getUIntegers(QZSidVariable::ReadWrite), QList<QString>{"Engine.Pump.Count"});
        QCOMPARE(document.getBools(QZSidVariable::ReadOnly), QList<QString>{"Engine.Pump.Running"});
        QCOMPARE(document.getFloats(QZSidVariable::HiddenRead), QList<QString>{"Engine.Pump.Pressure"});
        QCOMPARE(document.getStrings(QZSidVariable::ReadWrite), QList<QString>{"Engine.Pump.Label"});
        QCOMPARE(document.getZgTimes(QZSidVariable::DeviceOnlyWrite), QList<QString>{"Engine.Pump.Stamp"});
        QCOMPARE(document.getBitVectors(QZSidVariable::HiddenWrite), QList<QString>{"Engine.Pump.Flags"});
        // The one bit vector is HiddenWrite, so asking for another access must give an empty list.
        QCOMPARE(document.getBitVectors(QZSidVariable::ReadOnly), QList<QString>{});
        QCOMPARE(document.getFunctions(), QList<QString>{"Start"});
        QCOMPARE(document.getMomentaryFunctions(), QList<QString>{"Jog"});
        QCOMPARE(document.getEvents(), QList<QString>{"Engine.Pump.Alarms"});
        // The list holds the plain name, while the object returned by getEnumeration() for it is
        // called "Engine.Pump.Mode_Enum".
        QCOMPARE(document.getEnumerations(), QList<QString>{"Engine.Pump.Mode"});
    }
}

void tst_QZSidDocument::openSignalOrder()
{
    QZSidDocument document;
    SignalRecorder recorder(&document);
    QList<bool> readyInOpened;
    // Samples getSidReady() inside the handler. It is still false there and true once
    // setInterfaceDefinition() has returned, so a handler of opened() can't take it as a sign that
    // the definition is ready.
    connect(&document, &QZSidDocument::opened, this, [&] { readyInOpened << document.getSidReady(); });
    QCOMPARE(document.setInterfaceDefinition(bufferWith(definition(""))), 0);
    QCOMPARE(recorder.log, (QStringList{"applicationIdChanged", "fileNameChanged", "opened"}));
    QCOMPARE(readyInOpened, QList<bool>{false});
    QVERIFY(document.getSidReady());
    QCOMPARE(document.getApplicationId(), QString("DOC-1"));
}

void tst_QZSidDocument::closeSignalOrder()
{
    QZSidDocument document;
    QCOMPARE(document.setInterfaceDefinition(bufferWith(definition(""))), 0);
    // Created after the opening so that the log holds the closing signals alone.
    SignalRecorder recorder(&document);
    document.close();
    // The file name is announced before the application id here, the reverse of the order on
    // opening.
    QCOMPARE(recorder.log, (QStringList{"fileNameChanged", "applicationIdChanged", "closed"}));
    QVERIFY(document.getApplicationId().isNull());
    QVERIFY(document.getSidReady()); // nothing clears it
    recorder.log.clear();
    // Closing a document that is already closed must emit nothing.
    document.close();
    QVERIFY(recorder.log.isEmpty());
}

void tst_QZSidDocument::setCachedReopens()
{
    const QString path = write("functions.xml", readData("functions.xml"));
    QZSidFile document;
    document.setFileName(QUrl::fromLocalFile(path));
    // Uncached: a function inside a namespace is found under no name.
    std::unique_ptr<QZSidFunction> before(document.getFunction("Start"));
    QCOMPARE(before->getValid(), false);
    // No explicit open() was made: the lookup above opened the document.
    QVERIFY(document.isOpen());
    SignalRecorder recorder(&document);
    document.setCached(true);
    // Changing the mode of an open document closes it and opens it again. The first three signals
    // come from the close, the next three from the reopening, and cachedChanged() follows when the
    // new mode is in effect.
    QCOMPARE(recorder.log, (QStringList{"fileNameChanged", "applicationIdChanged", "closed", "applicationIdChanged",
                                        "fileNameChanged", "opened", "cachedChanged"}));
    std::unique_ptr<QZSidFunction> after(document.getFunction("Start"));
    QCOMPARE(after->getValid(), true);
    recorder.log.clear();
    // Setting the value it already has must not trigger another reopening.
    document.setCached(true);
    QVERIFY(recorder.log.isEmpty());
}

void tst_QZSidDocument::setInterfaceDefinitionNull()
{
    QZSidDocument document;
    QCOMPARE(document.setInterfaceDefinition(bufferWith(definition(""))), 0);
    SignalRecorder recorder(&document);
    // A null device is refused before the current definition is touched, so the document stays
    // open with its old id and emits nothing.
    QCOMPARE(document.setInterfaceDefinition(nullptr), -2);
    QVERIFY(document.isOpen());
    QVERIFY(recorder.log.isEmpty());
    QCOMPARE(document.getApplicationId(), QString("DOC-1"));
}

void tst_QZSidDocument::parseFailureKeepsDocumentOpen()
{
    QZSidDocument document;
    document.setCached(true);
    SignalRecorder recorder(&document);
    MessageCapture capture;
    // The root element is not closed, so the parse fails at the end of the data with -1. The
    // document counts as open even so, but it is not ready and opened() is not emitted. Lookups
    // then give objects that are not valid.
    QCOMPARE(document.setInterfaceDefinition(bufferWith("<ServiceInterfaceDefinition Identifier=\"X\">")), -1);
    QVERIFY(document.isOpen());
    QVERIFY(!document.getSidReady());
    QVERIFY(recorder.log.isEmpty());
    std::unique_ptr<QZSidInteger> integer(document.getInteger("A"));
    QCOMPARE(integer->getValid(), false);
}

void tst_QZSidDocument::compressedDefinition_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("result");
    const QByteArray xml = readData("basic.xml");
    QTest::newRow("zlib") << zlibStream(xml) << 0;
    QTest::newRow("gzip") << gzipStream(xml) << 0;
    QTest::newRow("corrupt") << QByteArray("this is not a compressed stream") << -1;
    // The first 300 bytes make a stream that starts correctly and then breaks off. This needs the
    // full stream to be longer than 300 bytes, since left() returns all of a shorter one.
    QTest::newRow("truncated") << gzipStream(xml).left(300) << -1;
}

void tst_QZSidDocument::compressedDefinition()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, result);
    for (bool cached : {true, false}) {
        MessageCapture capture;
        QZSidDocument document;
        document.setCached(cached);
        if (!cached && result != 0)
            continue; // the uncached reader reads nothing at open
        QCOMPARE(document.setCompressedInterfaceDefinition(bytes), result);
        std::unique_ptr<QZSidString> label(document.getString("Engine.Pump.Label"));
        // Ties the lookup to the result code: 0 must give a valid label, and -1 must still give an
        // object, though not a valid one.
        QCOMPARE(label->getValid(), result == 0);
    }
}

void tst_QZSidDocument::fileOpen_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content"); // empty: no file is written
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("cached");
    // A fragment expected in some critical message. Empty means that no critical message may
    // mention "QZSidDocument".
    QTest::addColumn<QString>("critical");

    const QByteArray xml = readData("basic.xml");
    QTest::newRow("plain") << "plain.xml" << xml << 0 << false << "";
    // The cached column is true for the .sid rows although fileOpen() never calls setCached():
    // opening such a file turns caching on. The missing .sid file further down expects the same,
    // so this doesn't depend on the file existing.
    QTest::newRow("sid with gzip") << "gz.sid" << sidContainer(gzipStream(xml)) << 0 << true << "";
    QTest::newRow("sid with zlib") << "z.sid" << sidContainer(zlibStream(xml)) << 0 << true << "";
    // Plain XML under "upper.SID" opens uncached like any XML file, because the suffix test is
    // case-sensitive.
    QTest::newRow("suffix is exact") << "upper.SID" << xml << 0 << false << "";
    QTest::newRow("missing plain file") << "missing.xml" << QByteArray() << -2 << false << "QZSidDocument::open(";
    QTest::newRow("missing sid file") << "missing.sid" << QByteArray() << -2 << true << "";
    QTest::newRow("sid file whose stream is not compressed")
        << "broken.sid" << sidContainer(QByteArray("garbage that inflates to nothing")) << -1 << true
        << "Sid document corrupted. Read data might be incorrect.";
    // Having no name at all gives -3, which sets it apart from the -2 for a name whose file is
    // missing.
    QTest::newRow("no file name") << "" << QByteArray() << -3 << false
                                  << "QZSidDocument::open(): No file name or file not found";
}

void tst_QZSidDocument::fileOpen()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(int, result);
    QFETCH(bool, cached);
    QFETCH(QString, critical);
    // A row without content gets a path in the temporary directory at which nothing was written.
    // For the row without a name the path goes unused, and setFileName() is not called.
    const QString path = content.isEmpty() ? m_dir.filePath(name) : write(name, content);
    QZSidFile document;
    if (!name.isEmpty())
        document.setFileName(QUrl::fromLocalFile(path));
    SignalRecorder recorder(&document);
    MessageCapture capture;
    QCOMPARE(document.open(), result);
    QCOMPARE(document.getCached(), cached);
    QCOMPARE(recorder.log.contains("openFailed"), result != 0);
    // A failed open reports itself exactly once, and a successful one not at all.
    QCOMPARE(recorder.log.count("openFailed"), result != 0 ? 1 : 0);
    if (critical.isEmpty()) {
        QVERIFY2(capture.criticals().filter("QZSidDocument").isEmpty(), qPrintable(capture.criticals().join('|')));
    } else {
        QVERIFY2(!capture.criticals().filter(critical).isEmpty(), qPrintable(capture.criticals().join('|')));
    }
    if (result == 0) {
        std::unique_ptr<QZSidInteger> speed(document.getInteger("Engine.Pump.Speed"));
        QVERIFY(speed->getValid());
        QCOMPARE(document.getApplicationId(), QString("APP-42"));
    }
}

void tst_QZSidDocument::fileFailureIsFinal()
{
    QZSidFile document;
    document.setFileName(QUrl::fromLocalFile(m_dir.filePath("does-not-exist.xml")));
    QSignalSpy failed(&document, &QZSidDocument::openFailed);
    MessageCapture capture;
    // This lookup opens the document by itself, which fails and emits openFailed(). The second
    // lookup must not try again, so the count stays at 1.
    std::unique_ptr<QZSidFloat> first(document.getFloat("x"));
    QCOMPARE(first->getValid(), false);
    QCOMPARE(failed.count(), 1);
    std::unique_ptr<QZSidFloat> second(document.getFloat("x"));
    QCOMPARE(failed.count(), 1);
    // Even pointed at an existing file, the document stays failed.
    document.setFileName(QUrl::fromLocalFile(write("exists.xml", readData("basic.xml"))));
    // After the failure open() answers -3 even though the new file exists, and the lookup below
    // stays without a valid result.
    QCOMPARE(document.open(), -3);
    std::unique_ptr<QZSidInteger> speed(document.getInteger("Engine.Pump.Speed"));
    QCOMPARE(speed->getValid(), false);
    QCOMPARE(failed.count(), 1);
}

void tst_QZSidDocument::sidFileBeyondTheLimit()
{
    const QByteArray stream = zlibStream(readData("basic.xml"));
    const QString path = write("large.sid", sidContainer(stream));
    // One byte less than the compressed stream needs. The file must then be refused with -2 and a
    // single warning, where damaged content would give -1.
    QZSidZip::setOutputLimit(stream.size() - 1);
    QZSidFile document;
    document.setFileName(QUrl::fromLocalFile(path));
    MessageCapture capture;
    const int result = document.open();
    // Set again before the first check, because a failing QCOMPARE leaves the function and the
    // small limit would carry over to the tests that follow.
    QZSidZip::setOutputLimit(0);
    QCOMPARE(result, -2);
    QCOMPARE(capture.warnings().size(), 1);
    QVERIFY(capture.warnings().first().endsWith("file too large"));
}

void tst_QZSidDocument::fileFromResource()
{
    // The path is tried with and without its leading slash, and both have to reach the same
    // resource.
    for (const char *url : {"qrc:/sid/functions.xml", "qrc:sid/functions.xml"}) {
        QZSidFile document;
        // Needed for the lookup below: functions.xml keeps "Start" inside a namespace, where the
        // uncached reader doesn't find it.
        document.setCached(true);
        document.setFileName(QUrl(QString::fromLatin1(url)));
        QCOMPARE(document.open(), 0);
        std::unique_ptr<QZSidFunction> start(document.getFunction("Start"));
        QVERIFY(start->getValid());
    }
    // A URL of no scheme is used as a path as it stands.
    QDir::setCurrent(m_dir.path());
    // Written through the absolute path of the temporary directory but opened as "relative.xml",
    // so it is found only by way of the working directory set above.
    write("relative.xml", readData("functions.xml"));
    QZSidFile document;
    document.setFileName(QUrl("relative.xml"));
    QCOMPARE(document.open(), 0);
    QCOMPARE(document.getApplicationId(), QString("FN-1"));
}

void tst_QZSidDocument::remoteDownload()
{
    QZSidRemote document;
    SignalRecorder recorder(&document);
    int requests = 0;
    const QByteArray compressed = zlibStream(readData("basic.xml"));
    // The owner answers from the event loop, as the QML device does.
    connect(&document, &QZSidDocument::requestInterfaceDefinition, this,
            [&] {
                ++requests;
                // The delay makes the answer arrive while getInteger() below is already waiting in
                // the event loop. With the document as context, the timer is dropped if the
                // document goes first.
                QTimer::singleShot(10, &document, [&] { document.setCompressedInterfaceDefinition(compressed); });
            },
            Qt::QueuedConnection);
    // A single lookup does it all: it emits the request, waits for the definition, opens it and
    // returns the finished object.
    std::unique_ptr<QZSidInteger> speed(document.getInteger("Engine.Pump.Speed"));
    QVERIFY(speed->getValid());
    QCOMPARE(requests, 1);
    QCOMPARE(recorder.log, (QStringList{"request", "applicationIdChanged", "fileNameChanged", "opened"}));
    QCOMPARE(document.getApplicationId(), QString("APP-42"));
    // Asked only once in the document's life.
    document.close();
    QCOMPARE(document.open(), 0);
    // The request handler is connected through the queue, so a second request would be counted
    // only after events have run. Without this call the check below would pass even if one had
    // been emitted.
    QCoreApplication::processEvents();
    QCOMPARE(requests, 1);
    std::unique_ptr<QZSidInteger> again(document.getInteger("Engine.Pump.Speed"));
    // The reopened document has no definition left: open() succeeds, but the lookup finds nothing.
    QCOMPARE(again->getValid(), false);
}

void tst_QZSidDocument::remoteFailure()
{
    QZSidRemote document;
    SignalRecorder recorder(&document);
    connect(&document, &QZSidDocument::requestInterfaceDefinition, this,
            [&] { document.setSidFailed(true); }, Qt::QueuedConnection);
    MessageCapture capture;
    // The handler runs from the event loop inside open() and ends the wait by reporting the
    // failure. The result is -2, the same as when the document's own time limit runs out; the
    // warning text tells the two apart.
    QCOMPARE(document.open(), -2);
    QCOMPARE(capture.warnings(), QStringList{"Failed to download the SID. Operation timed out."});
    QCOMPARE(recorder.log, (QStringList{"request", "openFailed"}));
    std::unique_ptr<QZSidBool> item(document.getBool("x"));
    QCOMPARE(item->getValid(), false);
    // The failure is remembered, so the lookup above returns at once without a second request.
    QCOMPARE(recorder.log.count("request"), 1);
}

void tst_QZSidDocument::remoteTimeout()
{
    QZSidRemote document;
    QCOMPARE(document.getDownloadTimeout(), QZSidRemote::DefaultDownloadTimeout);
    document.setDownloadTimeout(100);
    QSignalSpy failed(&document, &QZSidDocument::openFailed);
    MessageCapture capture;
    // Nobody answers the request.
    QCOMPARE(document.open(), -2);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(capture.warnings(), QStringList{"Failed to download the SID. No definition arrived within 100 ms."});
    // Zero does not switch the limit off but brings back the default.
    document.setDownloadTimeout(0);
    QCOMPARE(document.getDownloadTimeout(), QZSidRemote::DefaultDownloadTimeout);
}

void tst_QZSidDocument::remoteUnreadableDefinition()
{
    QZSidRemote document;
    // The compressed stream itself is sound, but the XML in it lacks its end tag. This separates
    // -1, a definition that arrived and could not be read, from -2, none arriving.
    connect(&document, &QZSidDocument::requestInterfaceDefinition, this,
            [&] { document.setCompressedInterfaceDefinition(zlibStream("<ServiceInterfaceDefinition>")); },
            Qt::QueuedConnection);
    QSignalSpy failed(&document, &QZSidDocument::openFailed);
    MessageCapture capture;
    QCOMPARE(document.open(), -1);
    QCOMPARE(failed.count(), 1);
    QVERIFY(capture.warnings().contains("Failed to open the downloaded SID."));
}

void tst_QZSidDocument::remoteStaysCached()
{
    QZSidRemote document;
    QVERIFY(document.getCached());
    QSignalSpy changed(&document, &QZSidDocument::cachedChanged);
    // A remote document ignores the request to stop caching, and emits no signal for it.
    document.setCached(false);
    QVERIFY(document.getCached());
    QCOMPARE(changed.count(), 0);
}

void tst_QZSidDocument::closeDuringParseIsDeferred()
{
    QZSidDocument document;
    document.setCached(true);
    bool wasParsing = false;
    // A zero timer is due as soon as events are handled, which happens inside the parse started
    // further down. wasParsing confirms that the handler really ran there.
    QTimer::singleShot(0, &document, [&] {
        wasParsing = document.isParsing();
        document.close();
        document.setCached(false); // re-pointing is deferred too; the last request wins
        document.close();
    });
    SignalRecorder recorder(&document);
    QCOMPARE(document.setInterfaceDefinition(bufferWith(longDefinition())), 0);
    QVERIFY(wasParsing);
    QVERIFY(document.isOpen());
    // cachedChanged() leads the log because the new mode is announced at once, during the parse,
    // while the reopening it calls for waits. Setting the mode to true came before the recorder
    // existed and isn't listed.
    QCOMPARE(recorder.log, (QStringList{"cachedChanged", "applicationIdChanged", "fileNameChanged", "opened"}));
    // The deferred close runs on a later pass of the event loop, which QTRY_VERIFY keeps turning
    // until the condition holds or its time runs out.
    QTRY_VERIFY(!document.isOpen());
    QCOMPARE(recorder.log.last(), QString("closed"));
}

void tst_QZSidDocument::setFileNameDuringParseIsDeferred()
{
    const QString path = write("long.xml", longDefinition());
    QZSidFile document;
    document.setCached(true);
    document.setFileName(QUrl::fromLocalFile(path));
    QSignalSpy opened(&document, &QZSidDocument::opened);
    bool fired = false;
    QTimer::singleShot(0, &document, [&] {
        // If the timer fired outside the parse, fired would stay false and the test would fail,
        // rather than pass without having tested the deferral.
        if (document.isParsing()) {
            fired = true;
            document.setFileName(QUrl::fromLocalFile(write("other.xml", definition("", "OTHER"))));
        }
    });
    QCOMPARE(document.open(), 0);
    QVERIFY(fired);
    // The parse under way finishes with the file it started on, and the new name takes effect
    // afterwards. That makes two openings, counted below.
    QCOMPARE(document.getApplicationId(), QString("DOC-1"));
    QTRY_COMPARE(document.getApplicationId(), QString("OTHER"));
    QCOMPARE(opened.count(), 2);
}

void tst_QZSidDocument::reopenDuringParseIsRefused()
{
    QZSidDocument document;
    document.setCached(true);
    QList<int> results;
    QTimer::singleShot(0, &document, [&] {
        results << document.setInterfaceDefinition(bufferWith(definition("")));
        results << document.setCompressedInterfaceDefinition(zlibStream(definition("")));
        results << document.open();
    });
    MessageCapture capture;
    QCOMPARE(document.setInterfaceDefinition(bufferWith(longDefinition())), 0);
    // Each of the three nested calls is refused with -2, though there are two warnings for them.
    // The outer parse carries on undisturbed, which the lookup of "Late", the last item, confirms.
    QCOMPARE(results, (QList<int>{-2, -2, -2}));
    QCOMPARE(capture.warnings().size(), 2);
    std::unique_ptr<QZSidInteger> late(document.getInteger("Late"));
    QVERIFY(late->getValid());
}

void tst_QZSidDocument::deleteDuringParse()
{
    const QString path = write("delete.xml", longDefinition());
    QPointer<QZSidFile> document = new QZSidFile;
    document->setCached(true);
    document->setFileName(QUrl::fromLocalFile(path));
    QSignalSpy failed(document.data(), &QZSidDocument::openFailed);
    // The test object is the context, not the document, since the handler destroys the document
    // while open() is still on the stack.
    QTimer::singleShot(0, this, [&] { delete document.data(); });
    // open() has to notice that its own object is gone and return -2 without touching a member
    // again.
    QCOMPARE(document->open(), -2);
    QVERIFY(document.isNull());

    // The same through a lookup, which must still hand out an object.
    QPointer<QZSidDocument> plain = new QZSidDocument;
    plain->setCached(true);
    QTimer::singleShot(0, this, [&] { delete plain.data(); });
    // Here the deletion lands inside setInterfaceDefinition(), which must also come back with -2.
    QCOMPARE(plain->setInterfaceDefinition(bufferWith(longDefinition())), -2);
    QVERIFY(plain.isNull());
}

void tst_QZSidDocument::deleteDuringDownloadWait()
{
    QPointer<QZSidRemote> document = new QZSidRemote;
    connect(document.data(), &QZSidDocument::requestInterfaceDefinition, this,
            [&] { QTimer::singleShot(0, this, [&] { delete document.data(); }); }, Qt::QueuedConnection);
    QZSidDocument *raw = document.data();
    // The lookup was called on an object that no longer exists when it returns, yet it must hand
    // out a usable item that doesn't depend on the document.
    std::unique_ptr<QZSidFloat> item(raw->getFloat("x"));
    QVERIFY(document.isNull());
    QVERIFY(item);
    QCOMPARE(item->getValid(), false);
}

void tst_QZSidDocument::handlersDuringDownloadWait()
{
    QZSidRemote document;
    const QByteArray compressed = zlibStream(readData("basic.xml"));
    // Starts as true so that the check fails if the handler doesn't run at all.
    bool validDuringWait = true;
    connect(&document, &QZSidDocument::requestInterfaceDefinition, this,
            [&] {
                // A lookup while the definition is on its way gets a name-only
                // object; closing and re-pointing the waiting document are
                // harmless.
                std::unique_ptr<QZSidInteger> early(document.getInteger("Engine.Pump.Speed"));
                validDuringWait = early->getValid();
                document.close();
                document.setFileName(QUrl("elsewhere"));
                document.setCached(false);
                // The answer comes only after all the calls above, so the wait has to survive each
                // of them. The outer lookup must still end with a valid object.
                QTimer::singleShot(0, &document, [&] { document.setCompressedInterfaceDefinition(compressed); });
            },
            Qt::QueuedConnection);
    std::unique_ptr<QZSidInteger> speed(document.getInteger("Engine.Pump.Speed"));
    QCOMPARE(validDuringWait, false);
    QVERIFY(speed->getValid());
    // Shows that the name-only object handed out during the wait was not stored as the record for
    // this name.
    std::unique_ptr<QZSidInteger> again(document.getInteger("Engine.Pump.Speed"));
    QVERIFY(again->getValid());
}

void tst_QZSidDocument::lookupDuringParseDoesNotShadow()
{
    QZSidDocument document;
    document.setCached(true);
    bool validDuringParse = true;
    QTimer::singleShot(0, &document, [&] {
        std::unique_ptr<QZSidInteger> early(document.getInteger("Late"));
        validDuringParse = early->getValid();
    });
    QCOMPARE(document.setInterfaceDefinition(bufferWith(longDefinition())), 0);
    QCOMPARE(validDuringParse, false);
    // If the early miss had been kept under "Late", this lookup would find that empty record. The
    // unit "u" shows that the data comes from the parsed item.
    std::unique_ptr<QZSidInteger> late(document.getInteger("Late"));
    QVERIFY(late->getValid());
    QCOMPARE(late->getUnit(), QString("u"));
}

// Starts a QCoreApplication without a GUI, which supplies the event loop that the timers and
// queued connections need.
QTEST_GUILESS_MAIN(tst_QZSidDocument)
#include "tst_qzsiddocument.moc"
