// The libraries' threading rule: a connection, its devices and their
// variables live on one thread. Two connections on two threads, each with its
// own control, device and variables, activate, poll and destroy variables
// side by side, many times (run under ThreadSanitizer, this shows any state
// the two share without a lock). A call from another thread is checked before
// anything changes: a change stops a debug build at its assertion and is
// refused with a warning otherwise, which a copy of this program shows (the
// variable keeps its value while its own thread polls it: under
// ThreadSanitizer, a change that got through would be a data race); a read is
// warned of once per object.

#include "pellexsimulator.h"
#include "pellexsimwire.h"
#include "pellextestsupport.h"
#include "qzdevice.h"
#include "qzpellexconnection.h"
#include "qzredundantconnection.h"
#include "qzsidfloat.h"
#include "qzsidinteger.h"

#include <QDataStream>
#include <QPointer>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>

namespace {

constexpr int ControlVariables = 40;

// One connection's whole life on the thread that runs it.
class ConnectionThread : public QThread
{
public:
    ConnectionThread(int rounds, quint32 seed)
        : m_rounds(rounds)
        , m_seed(seed)
    {
    }

    // The results, once published(): read them only after wait() returned.
    int roundsDone = 0;
    int valuesTaken = 0;
    int variablesDestroyedInFlight = 0;
    QString failure;

    // True once run() is over. The thread publishes its results with this
    // release store and the waiting thread acquires them through it: Qt's
    // QThread::wait() orders them too, but through a futex ThreadSanitizer
    // cannot see, so without it the results read as a race.
    bool published() const { return m_published.load(std::memory_order_acquire); }

protected:
    void run() override
    {
        runRounds();
        m_published.store(true, std::memory_order_release);
    }

private:
    void runRounds()
    {
        QRandomGenerator random(m_seed);
        PellexSimulator sim;
        if (!sim.listen()) {
            failure = QStringLiteral("the control does not listen");
            return;
        }
        sim.setApplicationIdentifier(QStringLiteral("APP1"));
        for (quint32 h = 1; h <= ControlVariables; ++h)
            sim.addVariable(QStringLiteral("v%1").arg(h), h, PellexSimWire::Signed32,
                            PellexSimulator::encodeInteger(h, 4));
        TestPellexConnection conn;
        conn.setRequestTimeout(2000);
        conn.setUpdateRate(0);
        conn.setApplicationIdentifier(QStringLiteral("APP1"));
        conn.setHost(QStringLiteral("127.0.0.1"), sim.serverPort());
        QZDevice device;
        device.setConnection(&conn);
        if (!conn.open()
            || !QTest::qWaitFor([&conn]() { return conn.getState() == QZDeviceConnection::Connected; }, 10000)) {
            failure = QStringLiteral("not connected");
            return;
        }

        int batches = 0;
        QList<QPointer<QZSidVariable>> doomed;
        QObject::connect(&sim, &PellexSimulator::requestReceived, &sim, [&](quint8 opcode) {
            if (opcode != PellexSimulator::ReadMultipleId)
                return;
            ++batches;
            // A variable destroyed while a batch that holds it is in flight.
            if (!doomed.isEmpty()) {
                if (QZSidVariable *v = doomed.takeFirst()) {
                    delete v;
                    ++variablesDestroyedInFlight;
                }
            }
        });

        for (int round = 0; round < m_rounds; ++round) {
            QList<QPointer<QZSidVariable>> variables;
            for (int i = 0; i < 24; ++i) {
                const quint32 handle = 1 + random.bounded(ControlVariables);
                QZSidVariable *v = makeInteger(QStringLiteral("v%1").arg(handle), handle);
                v->setParent(&device);
                v->setDevice(&device);
                QObject::connect(v, &QZSidVariable::activeChanged, &conn, &QZPellexConnection::activeChanged);
                QObject::connect(v, &QZSidVariable::valueChanged, &device, [this]() { ++valuesTaken; });
                v->setActive(true);
                // Some twice: their second entry stays listed when they go.
                if (random.bounded(4) == 0)
                    Q_EMIT v->activeChanged(v);
                variables.append(v);
            }
            for (int i = 0; i < variables.size(); i += 3)
                doomed.append(variables.at(i));
            const int until = batches + 3;
            if (!QTest::qWaitFor([&batches, until]() { return batches >= until; }, 10000)) {
                failure = QStringLiteral("no polling in round %1").arg(round);
                return;
            }
            for (int i = 0; i < variables.size(); ++i) {
                QZSidVariable *v = variables.at(i);
                if (!v)
                    continue;
                if (i % 2 == 0)
                    v->setActive(false);
                if (i % 5 == 0)
                    v->deleteLater();
                else
                    delete v;
            }
            doomed.clear();
            ++roundsDone;
        }
        conn.pxDisconnect();
        device.setConnection(nullptr);
    }

    int m_rounds;
    quint32 m_seed;
    std::atomic<bool> m_published{false};
};

const char RuleText[] = "a connection, its devices and their variables live on one thread";
// The environment variable that makes this program run one cross-thread case
// instead of its tests.
const char CaseVariable[] = "ZARVEL_CROSS_THREAD_CASE";

// A group that takes members as the QML layer's does.
class TestGroup : public QZRedundantConnection
{
public:
    using QZRedundantConnection::addConnection;
};

// Runs call on a thread of its own and waits for it (a join, which
// ThreadSanitizer sees as ordering).
template <typename Call>
void onAnotherThread(Call call)
{
    std::thread other(call);
    other.join();
}

// One cross-thread call, in the copy of this program the test starts. A debug
// build stops at the call's assertion; otherwise the call is refused, and this
// prints "kept" and returns 0 when nothing changed.
int runCrossThreadCase(const QByteArray &name)
{
    QTextStream out(stdout);
    auto report = [&out](bool kept, const char *what) {
        out << (kept ? "kept" : "changed: ") << (kept ? "" : what) << Qt::endl;
        return kept ? 0 : 1;
    };
    TestPellexConnection conn;
    QZDevice device;
    std::unique_ptr<QZSidVariable> variable(makeInteger(QStringLiteral("v"), 1));
    if (name == "write a value while it is polled") {
        auto *value = qobject_cast<QZSidFloat *>(makeFloat(QStringLiteral("f"), 2));
        std::unique_ptr<QZSidVariable> owner(value);
        value->setValue(1.5);
        QByteArray wire;
        {
            QDataStream stream(&wire, QIODevice::WriteOnly);
            stream.setVersion(QDataStream::Qt_6_0);
            value->getValueToDataStream(stream);
        }
        // Its own thread takes polled values while another writes to it.
        std::atomic<bool> writing{true};
        std::thread writer([value, &writing]() {
            for (int i = 0; i < 20; ++i)
                value->setValue(2.5 + i);
            writing.store(false);
        });
        while (writing.load())
            value->setValueFromBytes(wire.constData(), wire.size());
        writer.join();
        return report(value->getValue() == 1.5, "the value");
    }
    if (name == "take a polled value") {
        QByteArray wire = QByteArray::fromHex("00000007");
        onAnotherThread([&]() { variable->setValueFromBytes(wire.constData(), wire.size()); });
        return report(variable->getValueAsQVariant().toInt() == 0 && !variable->getValueReceived(), "the value");
    }
    if (name == "activate a variable") {
        onAnotherThread([&]() { variable->setActive(true); });
        return report(!variable->getActive(), "activity");
    }
    if (name == "bind a variable") {
        onAnotherThread([&]() { variable->setDevice(&device); });
        return report(!variable->getDevice(), "the binding");
    }
    // An object of another thread: one that belongs to no thread (it may be
    // pulled back to this one afterwards).
    if (name == "bind a variable to a device of another thread") {
        device.moveToThread(nullptr);
        variable->setDevice(&device);
        device.moveToThread(QThread::currentThread());
        return report(!variable->getDevice(), "the binding");
    }
    if (name == "hand a variable to the connection") {
        variable->setActive(true);
        onAnotherThread([&]() { conn.activeChanged(variable.get()); });
        return report(conn.getReadQueueSize() == 0, "the read list");
    }
    if (name == "hand the connection a variable of another thread") {
        variable->setActive(true);
        variable->moveToThread(nullptr);
        conn.activeChanged(variable.get());
        variable->moveToThread(QThread::currentThread());
        return report(conn.getReadQueueSize() == 0, "the read list");
    }
    if (name == "set the device's connection") {
        onAnotherThread([&]() { device.setConnection(&conn); });
        return report(!device.getConnection(), "the connection");
    }
    if (name == "open the connection") {
        conn.setHost(QStringLiteral("127.0.0.1"), 1);
        onAnotherThread([&]() { conn.open(); });
        return report(conn.getState() == QZDeviceConnection::Disconnected, "the state");
    }
    if (name == "add a member of another thread to a group") {
        TestGroup group;
        conn.moveToThread(nullptr);
        group.addConnection(&conn);
        conn.moveToThread(QThread::currentThread());
        return report(group.count() == 0, "the group");
    }
    if (name == "destroy a variable") {
        // Cannot be refused: a release build warns and lets it go.
        QZSidVariable *doomed = variable.release();
        onAnotherThread([doomed]() { delete doomed; });
        return report(true, "");
    }
    out << "no such case: " << name << Qt::endl;
    return 2;
}

} // namespace

class tst_PellexThreads : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void twoConnectionsOnTwoThreads();
    void callFromAnotherThread_data();
    void callFromAnotherThread();
    void readFromAnotherThread_data();
    void readFromAnotherThread();
};

void tst_PellexThreads::twoConnectionsOnTwoThreads()
{
    constexpr int Rounds = 40;
    ConnectionThread first(Rounds, 1);
    ConnectionThread second(Rounds, 2);
    first.start();
    second.start();
    QVERIFY(first.wait(120000));
    QVERIFY(second.wait(120000));
    for (const ConnectionThread *thread : {&first, &second}) {
        QVERIFY(thread->published());
        QVERIFY2(thread->failure.isEmpty(), qPrintable(thread->failure));
        QCOMPARE(thread->roundsDone, Rounds);
        QVERIFY(thread->valuesTaken > 0);
        QVERIFY(thread->variablesDestroyedInFlight > 0);
    }
}

void tst_PellexThreads::callFromAnotherThread_data()
{
    // What the assertion or the warning names.
    QTest::addColumn<QString>("operation");
    QTest::newRow("write a value while it is polled") << "QZSidFloat::setValue";
    QTest::newRow("take a polled value") << "setValueFromBytes";
    QTest::newRow("activate a variable") << "QZSidVariable::setActive";
    QTest::newRow("bind a variable") << "QZSidVariable::setDevice";
    QTest::newRow("bind a variable to a device of another thread") << "QZSidVariable::setDevice";
    QTest::newRow("hand a variable to the connection") << "activeChanged";
    QTest::newRow("hand the connection a variable of another thread") << "activeChanged";
    QTest::newRow("set the device's connection") << "QZDevice::setConnection";
    QTest::newRow("open the connection") << "QZPellexConnection::open";
    QTest::newRow("add a member of another thread to a group") << "QZRedundantConnection::addConnection";
    QTest::newRow("destroy a variable") << "QZSidVariable::~QZSidVariable";
}

void tst_PellexThreads::callFromAnotherThread()
{
    QFETCH(QString, operation);
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(CaseVariable), QString::fromLatin1(QTest::currentDataTag()));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY2(child.waitForFinished(60000), "the copy of the test did not end");
    const QString output = QString::fromLocal8Bit(child.readAllStandardOutput());
    const QString errors = QString::fromLocal8Bit(child.readAllStandardError());
    const QByteArray shown = ("exit " + QByteArray::number(child.exitCode()) + ", output: " + output.toLocal8Bit()
                              + "\nerrors: " + errors.toLocal8Bit());
    QVERIFY2(errors.contains(operation) && errors.contains(QLatin1String(RuleText)), shown.constData());
#if defined(QT_NO_DEBUG) && !defined(QT_FORCE_ASSERTS)
    // Refused: the case ran to its end and found nothing changed.
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, shown.constData());
    QVERIFY2(output.startsWith(QLatin1String("kept")), shown.constData());
    QVERIFY2(errors.contains(QLatin1String("another thread")), shown.constData());
#else
    // Stopped at the assertion, before the change.
    QVERIFY2(child.exitStatus() == QProcess::CrashExit, shown.constData());
    QVERIFY2(errors.contains(QLatin1String("ASSERT failure in")), shown.constData());
    QVERIFY2(!output.contains(QLatin1String("changed")), shown.constData());
#endif
}

void tst_PellexThreads::readFromAnotherThread_data()
{
    QTest::addColumn<QString>("operation");
    QTest::newRow("a variable's value") << "QZSidIntegerKind";
    QTest::newRow("a variable's activity") << "QZSidVariable::getActive";
    QTest::newRow("a device's connection") << "QZDevice::getConnection";
    QTest::newRow("a connection's state") << "QZDeviceConnection::getState";
}

void tst_PellexThreads::readFromAnotherThread()
{
    QFETCH(QString, operation);
    TestPellexConnection conn;
    QZDevice device;
    device.setConnection(&conn);
    std::unique_ptr<QZSidVariable> variable(makeInteger(QStringLiteral("v"), 1));
    auto *integer = qobject_cast<QZSidInteger *>(variable.get());
    QVERIFY(integer);
    // Warned of once per object, however often it is read.
    const QRegularExpression warning(QRegularExpression::escape(operation) + QStringLiteral(".*")
                                     + QRegularExpression::escape(QLatin1String(RuleText)));
    QTest::ignoreMessage(QtWarningMsg, warning);
    QTest::failOnWarning(warning);
    const QByteArray tag = QTest::currentDataTag();
    onAnotherThread([&]() {
        for (int i = 0; i < 1000; ++i) {
            if (tag == "a variable's value")
                (void)integer->getValue();
            else if (tag == "a variable's activity")
                (void)variable->getActive();
            else if (tag == "a device's connection")
                (void)device.getConnection();
            else
                (void)conn.getState();
        }
    });
    // On its own thread, no warning.
    QCOMPARE(integer->getValue(), 0);
    QVERIFY(!variable->getActive());
    QCOMPARE(device.getConnection(), &conn);
    QCOMPARE(conn.getState(), QZDeviceConnection::Disconnected);
    device.setConnection(nullptr);
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QByteArray crossThreadCase = qgetenv(CaseVariable);
    if (!crossThreadCase.isEmpty())
        return runCrossThreadCase(crossThreadCase);
    tst_PellexThreads test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_pellexthreads.moc"
