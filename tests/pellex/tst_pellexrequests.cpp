/*
 * Tests the Pellex request classes without a connection, by looking at the bytes they write and
 * feeding them replies written as hex text. serialize() and answer() stand in for the data link:
 * one collects a request's bytes, the other lets it decode a reply that begins with the result
 * byte. The tests then compare the request's protocol error, its signals, and the value and error
 * left on each variable. Timeout tests write to a stream directly, so that the request's timer
 * keeps running. The replyFits rows test a separate question, whether a reply has a shape that can
 * belong to the request at all.
 */
#include "pellextestsupport.h"

#include "accountsecuritylogin.h"
#include "getidentifier.h"
#include "getvaluehandle.h"
#include "queryaccountsecuritylevel.h"
#include "querysupportedfunctions.h"
#include "readbytes.h"
#include "readmultiple.h"
#include "readvalue.h"
#include "setsecuritylevel.h"
#include "writevalue.h"

#include "qzsidinteger.h"

#include <QtTest>

#include <functional>
#include <memory>

// The request kinds and wire helpers are internal to the library.
using namespace QZPellexInternal;

namespace {

using Factory = std::function<Request *()>;

// Writing a request starts its timeout, so it is cancelled at once and cannot run out during the
// test. A cancelled request still decodes a reply, which the tests rely on when they call answer()
// next.
QByteArray serialize(Request &request)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Pins the stream format so the bytes do not depend on the Qt release; answer() sets the same
    // one. The stream's default byte order is big-endian, which is why 0x1234 appears as 12 34.
    out.setVersion(QDataStream::Qt_6_0);
    request.WriteRequestTo(out);
    request.cancel();
    return bytes;
}

bool answer(Request &request, const QByteArray &reply)
{
    QDataStream in(reply);
    in.setVersion(QDataStream::Qt_6_0);
    return request.ReadReplyFrom(in);
}

// A variable's error has its own code and wraps the protocol error that caused it; this gives the
// code of the wrapped one.
int innerCode(const QZError &error)
{
    return int(error.getInternalError().getCode());
}

// Three 2-byte signed integers with handles 1, 2 and 3, owned by the batch.
struct Batch {
    Batch()
    {
        for (int i = 0; i < 3; ++i) {
            vars.append(makeInteger(QStringLiteral("v%1").arg(i + 1), quint32(i + 1), 2));
            // The owner deletes what is left of the batch. A test may delete a variable earlier,
            // since a QObject takes itself off its parent, but must then null its slot in vars.
            vars.last()->setParent(&owner);
        }
    }
    QObject owner;
    QList<QZSidVariable *> vars;
};

int intValue(QZSidVariable *variable)
{
    return variable->getValueAsQVariant().toInt();
}

} // namespace

// Lets a factory be a column type in the test tables.
Q_DECLARE_METATYPE(Factory)

class tst_PellexRequests : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void requestBytes_data();
    void requestBytes();
    void passwordCode_data();
    void passwordCode();
    void readMultipleStatuses();
    void readMultipleKeepsAlignment_data();
    void readMultipleKeepsAlignment();
    void readMultipleWholeFailure();
    void readMultipleReused();
    void writeResults_data();
    void writeResults();
    void emptyReplyFailsWrite();
    void identifierReplies_data();
    void identifierReplies();
    void supportedFunctionsReplaced();
    void valueHandleReplies_data();
    void valueHandleReplies();
    void levelLoginOutcome();
    void levelQueryReply();
    void resultByteOnly();
    void timeoutsRecorded();
    void decodedReplyNeverTimesOut();
    void readValueOfDestroyedVariable();
    void replyFits_data();
    void replyFits();
    void valuesDecodedInPlace_data();
    void valuesDecodedInPlace();
};

void tst_PellexRequests::requestBytes_data()
{
    // The rows hold factories and not requests, so a request and its variables are made only when
    // their row runs.
    QTest::addColumn<Factory>("make");
    QTest::addColumn<QByteArray>("bytes");

    // After the leading 25 come the handle 0x1234 in four bytes, one byte that differs with the
    // kind of variable (03, 20 and 50 in these rows), and the value: -2 in two bytes is FF FE.
    QTest::newRow("WriteValue int16 -2") << Factory([] {
        auto *v = qobject_cast<QZSidInteger *>(makeInteger(QStringLiteral("w"), 0x1234, 2));
        // The variable has to outlive the factory, as the request uses it when written, so the
        // application object becomes its owner.
        v->setParent(qApp);
        v->setValue(-2);
        return new WriteValue(v, 1000);
    }) << hex("25 00 00 12 34 03 FF FE");
    // 1.5 in single precision is 3F C0 00 00. A stream left at its default precision would write
    // eight bytes for a floating-point value.
    QTest::newRow("WriteValue float 1.5") << Factory([] {
        QZSidVariable *v = makeFloat(QStringLiteral("f"), 1);
        v->setParent(qApp);
        v->setValueFromQVariant(1.5);
        return new WriteValue(v, 1000);
    }) << hex("25 00 00 00 01 20 3F C0 00 00");
    // The text ends with a 0 byte and is not padded to the variable's maximum size of 12.
    QTest::newRow("WriteValue string AB") << Factory([] {
        QZSidVariable *v = makeString(QStringLiteral("s"), 2);
        v->setParent(qApp);
        v->setValueFromQVariant(QStringLiteral("AB"));
        return new WriteValue(v, 1000);
    }) << hex("25 00 00 00 02 50 41 42 00");
    QTest::newRow("GetValueHandle __SID") << Factory([] { return new GetValueHandle(QStringLiteral("__SID"), 1000); })
                                          << hex("20 5F 5F 53 49 44 00");
    QTest::newRow("ReadValue handle 7") << Factory([] {
        QZSidVariable *v = makeInteger(QStringLiteral("r"), 7);
        v->setParent(qApp);
        return new ReadValue(v, 1000);
    }) << hex("23 00 00 00 07");
    QTest::newRow("ReadMultiple three") << Factory([] {
        QList<QZSidVariable *> list;
        for (quint32 h : {1u, 2u, 0x01020304u}) {
            QZSidVariable *v = makeInteger(QStringLiteral("m"), h);
            v->setParent(qApp);
            list.append(v);
        }
        // The list is a local that no longer exists when the request is written, so the
        // constructor has to take what it needs from it.
        return new ReadMultiple(&list, 1000);
    }) << hex("28 00000001 00000002 01020304");
    QTest::newRow("GetControlIdentifier") << Factory([] { return new GetControlIdentifier(nullptr, 1000); })
                                          << hex("52");
    QTest::newRow("GetApplicationIdentifier") << Factory([] { return new GetApplicationIdentifier(nullptr, 1000); })
                                              << hex("54");
    QTest::newRow("QuerySupportedFunctions") << Factory([] { return new QuerySupportedFunctions(nullptr, 1000); })
                                             << hex("01");
    // The password does not travel as text: after the level comes its code in four bytes, 97 * 31
    // + 98 = 3105, or 0C 21.
    QTest::newRow("SetSecurityLevel 3 ab") << Factory([] {
        return new SetSecurityLevel(3, QStringLiteral("ab"), 1000);
    }) << hex("60 03 00 00 0C 21");
    QTest::newRow("SetSecurityLevel logout") << Factory([] { return new SetSecurityLevel(0, QString(), 1000); })
                                             << hex("60 00 00 00 00 00");
    // The same password with multiplier 7 gives 97 * 7 + 98 = 777, or 03 09.
    QTest::newRow("SetSecurityLevel multiplier 7") << Factory([] {
        return new SetSecurityLevel(1, QStringLiteral("ab"), 7, 1000);
    }) << hex("60 01 00 00 03 09");
    QTest::newRow("AccountSecurityLogin") << Factory([] {
        return new AccountSecurityLogin(QStringLiteral("op"), QStringLiteral("pw"), 1000);
    }) << hex("61 6F 70 00 70 77 00");
    // The name is sent as UTF-8, two bytes for this letter, and the empty password still needs its
    // 0 byte, or the reader could not tell where the name ends.
    QTest::newRow("AccountSecurityLogin UTF-8") << Factory([] {
        return new AccountSecurityLogin(QStringLiteral("\u00e9"), QString(), 1000);
    }) << hex("61 C3 A9 00 00");
    QTest::newRow("QueryAccountSecurityLevel") << Factory([] { return new QueryAccountSecurityLevel(1000); })
                                               << hex("62");
    // Here each text follows its length in four bytes and has no closing 0 byte, unlike in
    // AccountSecurityLogin.
    QTest::newRow("QueryAccountSecurityLevel account") << Factory([] {
        return new QueryAccountSecurityLevel(QStringLiteral("op"), QStringLiteral("pw"), 1000);
    }) << hex("62 00 00 00 02 6F 70 00 00 00 02 70 77");
}

void tst_PellexRequests::requestBytes()
{
    QFETCH(Factory, make);
    QFETCH(QByteArray, bytes);
    // The factory returns a new request without an owner; the pointer frees it when the row ends.
    std::unique_ptr<Request> request(make());
    QCOMPARE(serialize(*request).toHex(' '), bytes.toHex(' '));
}

void tst_PellexRequests::passwordCode_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<qint32>("multiplier");
    QTest::addColumn<quint32>("code");
    QTest::newRow("empty") << QString() << 31 << 0u;
    QTest::newRow("a") << "a" << 31 << 97u;
    QTest::newRow("ab") << "ab" << 31 << 3105u;
    // The letter counts as one byte, E9, taken as signed: -23, which is FFFFFFE9 in 32 bits.
    // Encoded as UTF-8 it would be two bytes and give another code.
    QTest::newRow("signed byte") << QStringLiteral("\u00e9") << 31 << 0xFFFFFFE9u;
    // The code is multiplied and the next byte added, from left to right. Eight times 122 gives
    // 3468423552256, of which the low 32 bits, 2384944384, remain.
    QTest::newRow("wraps at 32 bits") << "zzzzzzzz" << 31 << 0x8e275d00u;
}

void tst_PellexRequests::passwordCode()
{
    QFETCH(QString, password);
    QFETCH(qint32, multiplier);
    QFETCH(quint32, code);
    QCOMPARE(quint32(SetSecurityLevel::passwordCode(password, multiplier)), code);
}

void tst_PellexRequests::readMultipleStatuses()
{
    Batch batch;
    ReadMultiple request(&batch.vars, 1000);
    serialize(request);
    // After the overall result 00, the first entry is status 00 with the value 00 07. The statuses
    // 01 and FE stand alone, without value bytes, and become errors on their own variables while
    // the request as a whole succeeds.
    QVERIFY(answer(request, hex("00 00 00 07 01 FE")));
    QCOMPARE(intValue(batch.vars[0]), 7);
    QCOMPARE(int(batch.vars[0]->getError().getCode()), 0);
    QCOMPARE(int(batch.vars[1]->getError().getCode()), 2);
    QCOMPARE(innerCode(batch.vars[1]->getError()), 3);
    QCOMPARE(int(batch.vars[2]->getError().getCode()), 2);
    QCOMPARE(innerCode(batch.vars[2]->getError()), 11);
}

void tst_PellexRequests::readMultipleKeepsAlignment_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("deleteMiddle");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QList<int>>("errors");
    // The middle one goes while the reply is read: the first value's
    // receiver deletes it.
    QTest::addColumn<bool>("deleteMiddleOnFirstValue");

    QTest::newRow("all three") << hex("00 00 0001 00 0002 00 0003") << false
                               << QVariantList{1, 2, 3} << QList<int>{0, 0, 0} << false;
    // The -1 and the invalid QVariant only fill the deleted variable's place; the test skips that
    // index.
    QTest::newRow("middle deleted in flight") << hex("00 00 0001 00 0002 00 0003") << true
                                              << QVariantList{1, QVariant(), 3} << QList<int>{0, -1, 0} << false;
    QTest::newRow("middle deleted by the first value") << hex("00 00 0001 00 0002 00 0003") << false
                                                       << QVariantList{1, QVariant(), 3} << QList<int>{0, -1, 0}
                                                       << true;
    // The second entry has one of its two value bytes. It fails, and so does the third, for which
    // nothing is left to read.
    QTest::newRow("ends inside second value") << hex("00 00 0001 00 00") << false
                                              << QVariantList{1, 0, 0} << QList<int>{0, 2, 2} << false;
    QTest::newRow("ends before second status") << hex("00 00 0001") << false
                                               << QVariantList{1, 0, 0} << QList<int>{0, 2, 2} << false;
    // No value follows status 01, so the very next byte is the second entry's status. Skipping two
    // bytes here would put the later values out of step.
    QTest::newRow("failed entry has no value bytes") << hex("00 01 00 0002 00 0003") << false
                                                     << QVariantList{0, 2, 3} << QList<int>{2, 0, 0} << false;
}

void tst_PellexRequests::readMultipleKeepsAlignment()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, deleteMiddle);
    QFETCH(QVariantList, values);
    QFETCH(QList<int>, errors);
    QFETCH(bool, deleteMiddleOnFirstValue);

    Batch batch;
    ReadMultiple request(&batch.vars, 1000);
    serialize(request);
    // The reply still carries an entry for the deleted variable. Its status and two value bytes
    // must be passed over, or the third variable would be decoded from the wrong place.
    if (deleteMiddle) {
        delete batch.vars[1];
        batch.vars[1] = nullptr;
    }
    if (deleteMiddleOnFirstValue) {
        // The first value changes from 0 to 1, so this runs inside answer(), between the first and
        // the second entry. A variable that was alive when decoding began may be gone by its turn.
        connect(batch.vars[0], &QZSidVariable::valueChanged, this, [&batch] {
            delete batch.vars[1];
            batch.vars[1] = nullptr;
        });
    }
    // A reply that ends early still counts as answered: the failure is recorded on the variables
    // it did not reach, not on the request.
    QVERIFY(answer(request, reply));
    for (int i = 0; i < 3; ++i) {
        if (!batch.vars[i])
            continue;
        QCOMPARE(intValue(batch.vars[i]), values.at(i).toInt());
        QCOMPARE(int(batch.vars[i]->getError().getCode()), errors.at(i));
    }
    // The limit of 7 bytes picks the two truncated rows, of 6 and 4 bytes. The row with a failed
    // entry has 8 bytes, and its error has another cause.
    if (errors.contains(2) && !reply.isEmpty() && reply.size() < 7)
        QCOMPARE(batch.vars[2]->getError().getMessage(), QStringLiteral("Reply ended before this value"));
}

void tst_PellexRequests::readMultipleWholeFailure()
{
    Batch batch;
    ReadMultiple request(&batch.vars, 1000);
    serialize(request);
    // FF as the overall result fails the whole batch. The bytes after it are not decoded, so all
    // three values stay 0.
    QVERIFY(!answer(request, hex("FF 00 00 01")));
    QCOMPARE(int(request.getProtocolError().getCode()), 12);
    for (QZSidVariable *v : batch.vars) {
        QCOMPARE(int(v->getError().getCode()), 6);
        QCOMPARE(v->getError().getMessage(), QStringLiteral("Unsupported function"));
        QCOMPARE(intValue(v), 0);
    }
    // A later good reply clears the batch failure.
    ReadMultiple again(&batch.vars, 1000);
    serialize(again);
    QVERIFY(answer(again, hex("00 00 0001 00 0002 00 0003")));
    for (QZSidVariable *v : batch.vars)
        QCOMPARE(int(v->getError().getCode()), 0);
}

void tst_PellexRequests::readMultipleReused()
{
    // A request that failed as a whole, then reused for another batch: it
    // asks for the new handles only, its outcome is the new reply's, and
    // the variables of the first batch are left alone.
    Batch first;
    Batch second;
    // Takes only the pointer out of the list; the variable still belongs to the batch's owner. The
    // handles left are 2 and 3.
    second.vars.removeFirst();
    ReadMultiple request(&first.vars, 1000);
    serialize(request);
    QVERIFY(!answer(request, hex("FF")));
    QCOMPARE(int(request.getProtocolError().getCode()), 12);

    request.reuse(&second.vars, 500);
    QCOMPARE(request.getCount(), 2);
    QCOMPARE(request.getTimeout(), 500);
    // The FF from the failed round must not remain, or the request would look answered before its
    // new reply arrives.
    QCOMPARE(request.getResultCode(), int(Request::NoResult));
    QCOMPARE(serialize(request).toHex(' '), hex("28 00 00 00 02 00 00 00 03").toHex(' '));
    // 0x14 is 20 and 0x15 is 21, for handles 2 and 3.
    QVERIFY(answer(request, hex("00 00 0014 00 0015")));
    QCOMPARE(int(request.getProtocolError().getCode()), 0);
    QCOMPARE(intValue(second.vars[0]), 20);
    QCOMPARE(intValue(second.vars[1]), 21);
    for (QZSidVariable *v : std::as_const(first.vars)) {
        QCOMPARE(int(v->getError().getCode()), 6);
        QCOMPARE(intValue(v), 0);
    }

    // Reused over a batch that lost a variable before the reply: the value
    // behind it is still read past.
    request.reuse(&first.vars, 1000);
    serialize(request);
    delete first.vars[1];
    first.vars[1] = nullptr;
    QVERIFY(answer(request, hex("00 00 0001 00 0002 00 0003")));
    QCOMPARE(intValue(first.vars[0]), 1);
    QCOMPARE(intValue(first.vars[2]), 3);
}

void tst_PellexRequests::writeResults_data()
{
    // The row names give the result byte in decimal, so 254 is FE. The second column is the
    // protocol error code the request derives from it, which is a different numbering.
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("protocolCode");
    QTest::newRow("1 unrecognized handle") << hex("01") << 3;
    QTest::newRow("2 out of range") << hex("02") << 5;
    QTest::newRow("3 change too large") << hex("03") << 7;
    QTest::newRow("4 configure lockout") << hex("04") << 8;
    QTest::newRow("5 type mismatch") << hex("05") << 9;
    QTest::newRow("6 monitor value") << hex("06") << 10;
    QTest::newRow("7 unknown result") << hex("07") << 16;
    QTest::newRow("254 security lockout") << hex("FE") << 11;
    QTest::newRow("255 unsupported") << hex("FF") << 12;
    // With no result byte to translate, the code is the same 16 as for an unknown result.
    QTest::newRow("empty reply") << QByteArray() << 16;
}

void tst_PellexRequests::writeResults()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, protocolCode);

    std::unique_ptr<QZSidInteger> v(qobject_cast<QZSidInteger *>(makeInteger(QStringLiteral("w"), 5, 2)));
    // Four changes are expected in the end: on and off for the confirmed write, on and off for the
    // refused one.
    QSignalSpy progress(v.get(), &QZSidVariable::writeInProgressChanged);
    // Confirm 10 first, then write 20 and have it refused.
    v->setValue(10);
    // The test marks the write as running before the request is made; the reply, good or bad, is
    // what ends it.
    v->setWriteInProgress(true, true);
    WriteValue ok(v.get(), 1000);
    serialize(ok);
    QVERIFY(answer(ok, hex("00")));
    v->setValue(20);
    v->setWriteInProgress(true, true);
    WriteValue refused(v.get(), 1000);
    QCOMPARE(serialize(refused).toHex(' '), hex("25 00 00 00 05 03 00 14").toHex(' '));
    QVERIFY(!answer(refused, reply));

    QCOMPARE(int(refused.getProtocolError().getCode()), protocolCode);
    QCOMPARE(int(v->getError().getCode()), 7);
    QCOMPARE(innerCode(v->getError()), protocolCode);
    // The refused 20 is taken back and the variable shows 10 again, the last value the control
    // confirmed.
    QCOMPARE(v->getValue(), 10);
    QVERIFY(!v->getWriteInProgress());
    QCOMPARE(progress.size(), 4);
}

void tst_PellexRequests::emptyReplyFailsWrite()
{
    std::unique_ptr<QZSidVariable> v(makeInteger(QStringLiteral("w"), 5));
    v->setValueFromQVariant(3);
    v->setWriteInProgress(true, true);
    WriteValue request(v.get(), 1000);
    QSignalSpy finished(&request, &Request::finished);
    serialize(request);
    QVERIFY(!answer(request, QByteArray()));
    // -1 tells a missing result byte apart from any real one, which lies between 0 and 255.
    QCOMPARE(request.getResultCode(), -1);
    QCOMPARE(finished.size(), 1);
    QVERIFY(!v->getWriteInProgress());
    // No write was confirmed before, so the variable falls back to its initial 0 and not to the 3
    // that was set.
    QCOMPARE(v->getValueAsQVariant().toInt(), 0);
    QCOMPARE(int(v->getError().getCode()), 7);
}

void tst_PellexRequests::identifierReplies_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("text");
    // The text ends at the first 0 byte, and the 43 behind it is left out. The next row shows that
    // the end of the reply closes the text as well.
    QTest::newRow("terminated") << hex("00 41 42 00 43") << true << "AB";
    QTest::newRow("unterminated") << hex("00 41 42") << true << "AB";
    QTest::newRow("latin-1") << hex("00 E9 00") << true << QStringLiteral("\u00e9");
    QTest::newRow("empty text") << hex("00") << true << "";
    // The target is written only on success, so a refused request does not wipe an identifier read
    // earlier.
    QTest::newRow("unsupported leaves target") << hex("FF 41") << false << "old";
    QTest::newRow("empty reply leaves target") << QByteArray() << false << "old";
}

void tst_PellexRequests::identifierReplies()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, ok);
    QFETCH(QString, text);
    QString control = QStringLiteral("old");
    QString application = QStringLiteral("old");
    GetControlIdentifier c(&control, 1000);
    GetApplicationIdentifier a(&application, 1000);
    QCOMPARE(answer(c, reply), ok);
    QCOMPARE(answer(a, reply), ok);
    QCOMPARE(control, text);
    // After a failed reply the getter also gives the old text, the same as the target holds.
    QCOMPARE(c.getControlIdentifier(), text);
    QCOMPARE(a.getApplicationIdentifier(), text);
}

void tst_PellexRequests::supportedFunctionsReplaced()
{
    QList<quint8> functions;
    QuerySupportedFunctions first(&functions, 1000);
    QVERIFY(answer(first, hex("00 01 23 28")));
    QCOMPARE(functions, (QList<quint8>{0x01, 0x23, 0x28}));
    QuerySupportedFunctions second(&functions, 1000);
    // A second answer replaces the list. Appending would leave 01 and 28 in it and list 23 twice.
    QVERIFY(answer(second, hex("00 23")));
    QCOMPARE(functions, QList<quint8>{0x23});
    QuerySupportedFunctions failed(&functions, 1000);
    QVERIFY(!answer(failed, hex("FF")));
    QCOMPARE(functions, QList<quint8>{0x23});
}

void tst_PellexRequests::valueHandleReplies_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<quint32>("handle");
    QTest::addColumn<QString>("message");
    QTest::newRow("handle") << hex("00 7F FF 00 01") << true << 0x7FFF0001u << QString();
    QTest::newRow("unknown name") << hex("01") << false << 0u << "Unknown error 4";
    QTest::newRow("unsupported") << hex("FF") << false << 0u << "Unsupported function";
    // Only two of the handle's four bytes are there. The result byte says success, but the request
    // fails and the handle stays 0.
    QTest::newRow("short") << hex("00 00 01") << false << 0u << "Reply too short";
}

void tst_PellexRequests::valueHandleReplies()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, ok);
    QFETCH(quint32, handle);
    QFETCH(QString, message);
    GetValueHandle request(QStringLiteral("__SID"), 1000);
    QCOMPARE(answer(request, reply), ok);
    QCOMPARE(request.getHandle(), handle);
    // A successful row has an empty message column that is not compared.
    if (!ok)
        QCOMPARE(request.getProtocolError().getMessage(), message);
}

void tst_PellexRequests::levelLoginOutcome()
{
    SetSecurityLevel refused(3, QStringLiteral("secret"), 1000);
    QSignalSpy failed(&refused, &SetSecurityLevel::loginFailed);
    QVERIFY(!answer(refused, hex("01")));
    QCOMPARE(failed.size(), 1);
    QCOMPARE(refused.getProtocolError().getMessage(), QStringLiteral("Login failure, inavlid level"));
    // The trace of a refused login may end up in a log, so the password must not appear in it.
    QVERIFY(!refused.getProtocolError().getFullTraceMessage().contains(QStringLiteral("secret")));

    SetSecurityLevel accepted(3, QStringLiteral("secret"), 1000);
    QSignalSpy succeeded(&accepted, &SetSecurityLevel::loginSuccessful);
    QVERIFY(answer(accepted, hex("00")));
    QCOMPARE(succeeded.size(), 1);
    // The reply holds nothing but the result, so the current level is the one that was asked for.
    QCOMPARE(int(accepted.getCurrentSecurityLevel()), 3);

    AccountSecurityLogin expired(QStringLiteral("op"), QStringLiteral("pw"), 1000);
    QSignalSpy accountFailed(&expired, &AccountSecurityLogin::loginFailed);
    QVERIFY(!answer(expired, hex("02")));
    QCOMPARE(accountFailed.size(), 1);
    QCOMPARE(expired.getProtocolError().getMessage(), QStringLiteral("Login failure, expired account"));
}

void tst_PellexRequests::levelQueryReply()
{
    QueryAccountSecurityLevel query(1000);
    // C8 is 200; read as a signed byte it would be -56.
    QVERIFY(answer(query, hex("00 C8")));
    QCOMPARE(query.getCurrentSecurityLevel(), 200);
    QueryAccountSecurityLevel refused(1000);
    QVERIFY(!answer(refused, hex("01")));
    // The meaning of result 01 depends on the request: it gives 13 here but 3 for a write.
    QCOMPARE(int(refused.getProtocolError().getCode()), 13);
}

void tst_PellexRequests::resultByteOnly()
{
    GetControlIdentifier request(nullptr, 1000);
    QSignalSpy finished(&request, &Request::finished);
    // There is no text and no target to store one in, and the request still finishes once and
    // counts as a success.
    QVERIFY(answer(request, hex("00")));
    QVERIFY(request.getDidSucceed());
    QCOMPARE(finished.size(), 1);

    GetControlIdentifier unsupported(nullptr, 1000);
    // The result byte alone decides; the 41 42 behind it changes nothing.
    QVERIFY(!answer(unsupported, hex("FF 41 42")));
    QVERIFY(!unsupported.getIsSupported());
    QVERIFY(!unsupported.getDidSucceed());
    QCOMPARE(unsupported.getResultCode(), 255);

    GetControlIdentifier lockout(nullptr, 1000);
    QVERIFY(!answer(lockout, hex("FE")));
    QVERIFY(lockout.getIsSecurityLockout());
}

void tst_PellexRequests::timeoutsRecorded()
{
    Batch batch;
    ReadMultiple multiple(&batch.vars, 20);
    QSignalSpy multipleTimedOut(&multiple, &Request::requestTimedOut);
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Written directly and not through serialize(), which would cancel the request before its 20
    // ms are over. wait() then runs the event loop that the timer needs.
    multiple.WriteRequestTo(out);
    QVERIFY(multipleTimedOut.wait());
    for (QZSidVariable *v : batch.vars) {
        QCOMPARE(int(v->getError().getCode()), 5);
        QCOMPARE(v->getError().getMessage(), QStringLiteral("Reading Multiple Values timed out."));
    }

    // The variable still carries error 5 from the batch. A single read that times out replaces it
    // with its own code, 4.
    ReadValue single(batch.vars[0], 20);
    QSignalSpy singleTimedOut(&single, &Request::requestTimedOut);
    // The bytes pile up behind those of the batch, which does no harm as this test never looks at
    // them.
    single.WriteRequestTo(out);
    QVERIFY(singleTimedOut.wait());
    QCOMPARE(int(batch.vars[0]->getError().getCode()), 4);
    QCOMPARE(batch.vars[0]->getError().getMessage(), QStringLiteral("Reading Value timed out."));

    auto *w = qobject_cast<QZSidInteger *>(batch.vars[1]);
    w->setValue(5);
    w->setWriteInProgress(true, true);
    WriteValue write(w, 20);
    QSignalSpy writeTimedOut(&write, &Request::requestTimedOut);
    write.WriteRequestTo(out);
    QVERIFY(writeTimedOut.wait());
    QCOMPARE(int(w->getError().getCode()), 9);
    QCOMPARE(w->getError().getMessage(), QStringLiteral("Writing Value timed out."));
    QVERIFY(!w->getWriteInProgress());
    // Nothing was confirmed, so a timed-out write takes the 5 back to 0, just as a refused one
    // would.
    QCOMPARE(w->getValue(), 0);
}

void tst_PellexRequests::decodedReplyNeverTimesOut()
{
    GetControlIdentifier request(nullptr, 30);
    QSignalSpy timedOut(&request, &Request::requestTimedOut);
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    request.WriteRequestTo(out);
    // The request was not cancelled, so its timer is running when the reply is decoded. The wait
    // below lasts five times the timeout, and false means that no signal came.
    QVERIFY(answer(request, hex("00 41 00")));
    QVERIFY(!timedOut.wait(150));
}

void tst_PellexRequests::readValueOfDestroyedVariable()
{
    QZSidVariable *v = makeInteger(QStringLiteral("gone"), 9);
    ReadValue request(v, 1000);
    // The request has to notice that its variable is gone. It then writes its first byte without a
    // handle and still accepts a reply, storing the value nowhere.
    delete v;
    QCOMPARE(serialize(request).toHex(' '), hex("23").toHex(' '));
    QVERIFY(answer(request, hex("00 00 00 00 05")));
}

void tst_PellexRequests::replyFits_data()
{
    QTest::addColumn<Factory>("make");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("fits");

    // Shared by several rows; each run calls it again and gets a fresh request and variable.
    const Factory write([] {
        auto *v = qobject_cast<QZSidInteger *>(makeInteger(QStringLiteral("w"), 5, 2));
        v->setParent(qApp);
        return new WriteValue(v, 1000);
    });
    QTest::newRow("write: result 0") << write << hex("00") << true;
    QTest::newRow("write: refused") << write << hex("05") << true;
    // An empty reply is let through to the request, which then fails the write, as
    // emptyReplyFailsWrite shows.
    QTest::newRow("write: empty") << write << QByteArray() << true;
    // A write is answered by the result byte alone, so more bytes show that the reply belongs to
    // something else.
    QTest::newRow("write: a read's reply") << write << hex("00 00 07") << false;
    QTest::newRow("write: refusal with bytes") << write << hex("01 00") << false;

    const Factory handle([] { return new GetValueHandle(QStringLiteral("__SID"), 1000); });
    QTest::newRow("handle") << handle << hex("00 7F FF 00 01") << true;
    QTest::newRow("handle: unknown name") << handle << hex("01") << true;
    QTest::newRow("handle: short") << handle << hex("00 00 01") << false;
    QTest::newRow("handle: long") << handle << hex("00 7F FF 00 01 00") << false;

    const Factory identifier([] { return new GetControlIdentifier(nullptr, 1000); });
    QTest::newRow("identifier") << identifier << hex("00 41 42 00") << true;
    QTest::newRow("identifier: no 0 byte") << identifier << hex("00 41 42") << true;
    QTest::newRow("identifier: empty text") << identifier << hex("00 00") << true;
    // This is stricter than decoding, which simply stops at the first 0 byte and would take the
    // text before it.
    QTest::newRow("identifier: bytes after the 0") << identifier << hex("00 41 00 42 00") << false;
    // The byte after the result already ends the text, and the four behind it give away a 32-bit
    // value.
    QTest::newRow("identifier: a read's reply") << identifier << hex("00 00 00 00 00 07") << false;
    const Factory application([] { return new GetApplicationIdentifier(nullptr, 1000); });
    QTest::newRow("application identifier: bytes after the 0") << application << hex("00 41 00 00") << false;

    // Three 16-bit values, the middle one a string of at most 4 bytes.
    const Factory batch([] {
        QList<QZSidVariable *> list{makeInteger(QStringLiteral("a"), 1, 2), makeString(QStringLiteral("s"), 2, 4),
                                    makeInteger(QStringLiteral("b"), 3, 2)};
        for (QZSidVariable *v : list)
            v->setParent(qApp);
        return new ReadMultiple(&list, 1000);
    });
    // Reads as result 00, then 00 with 0001, 00 with 41 00, and 00 with 0003.
    QTest::newRow("batch") << batch << hex("00 00 0001 00 41 00 00 0003") << true;
    // A text that fills all 4 bytes has no closing 0, so the byte after 44 is the next entry's
    // status.
    QTest::newRow("batch: string at its limit") << batch << hex("00 00 0001 00 41 42 43 44 00 0003") << true;
    // Statuses 01 and FE take one byte each, so the length of a fitting reply depends on the
    // statuses in it and cannot be fixed in advance.
    QTest::newRow("batch: failed entries carry no value") << batch << hex("00 01 FE 00 0003") << true;
    QTest::newRow("batch: ends inside a value") << batch << hex("00 00 0001 00 41 00 00 00") << false;
    QTest::newRow("batch: ends before a status") << batch << hex("00 00 0001 00 41 00") << false;
    QTest::newRow("batch: one byte more") << batch << hex("00 00 0001 00 41 00 00 0003 00") << false;
    // The text is shorter than its limit and not closed, so its end cannot be found, and the third
    // entry is missing too.
    QTest::newRow("batch: string without its 0 byte") << batch << hex("00 00 0001 00 41 42") << false;
    QTest::newRow("batch: a write's reply") << batch << hex("00") << false;
    QTest::newRow("batch: unsupported") << batch << hex("FF") << true;
    // An overall failure has to stand alone to fit, although ReadMultiple would decode this reply
    // and ignore the rest.
    QTest::newRow("batch: unsupported with bytes") << batch << hex("FF 00 00 01") << false;

    const Factory read([] {
        QZSidVariable *v = makeInteger(QStringLiteral("r"), 7, 4);
        v->setParent(qApp);
        return new ReadValue(v, 1000);
    });
    QTest::newRow("read") << read << hex("00 00 00 00 07") << true;
    QTest::newRow("read: short") << read << hex("00 00 07") << false;
    QTest::newRow("read: long") << read << hex("00 00 00 00 07 00") << false;
    QTest::newRow("read: locked") << read << hex("FE") << true;

    // Two 32-bit numbers after the result byte make 9 bytes, the only successful length accepted
    // here. With -1 in place of the fourth argument, as in the chunk row, the length is open.
    const Factory sizeQuery([] { return new ReadBytes(nullptr, 7, 0, 0, 1000); });
    QTest::newRow("size query") << sizeQuery << hex("00 00000010 00000001") << true;
    QTest::newRow("size query: short") << sizeQuery << hex("00 00000010") << false;
    const Factory chunk([] { return new ReadBytes(nullptr, 7, 0, -1, 1000); });
    QTest::newRow("chunk: any length") << chunk << hex("00 01 02 03") << true;
    QTest::newRow("functions: any length")
            << Factory([] { return new QuerySupportedFunctions(nullptr, 1000); }) << hex("00 01 23 28") << true;
    QTest::newRow("level login: a value") << Factory([] { return new SetSecurityLevel(3, QString(), 1000); })
                                          << hex("00 00 07") << false;
    QTest::newRow("account login: a value")
            << Factory([] { return new AccountSecurityLogin(QStringLiteral("op"), QString(), 1000); })
            << hex("00 07") << false;
    const Factory level([] { return new QueryAccountSecurityLevel(1000); });
    QTest::newRow("level query") << level << hex("00 03") << true;
    // A successful level query must bring the level in one more byte, so a bare 00 can only answer
    // something else.
    QTest::newRow("level query: a write's reply") << level << hex("00") << false;
}

// Whether a reply can belong to a request is judged by its length alone.
void tst_PellexRequests::replyFits()
{
    QFETCH(Factory, make);
    QFETCH(QByteArray, reply);
    QFETCH(bool, fits);
    std::unique_ptr<Request> request(make());
    // The request has not been written or answered here; its own data is enough for the judgement.
    QCOMPARE(request->replyFits(reply), fits);
}

void tst_PellexRequests::valuesDecodedInPlace_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("isSigned");
    QTest::addColumn<QByteArray>("value");
    // 64 bits hold both readings of the same bytes: FF FF FF FE is -2 when signed and 4294967294
    // when unsigned.
    QTest::addColumn<qint64>("expected");
    QTest::newRow("signed 8: -1") << 1 << true << hex("FF") << qint64(-1);
    QTest::newRow("signed 8: 127") << 1 << true << hex("7F") << qint64(127);
    QTest::newRow("unsigned 8: 255") << 1 << false << hex("FF") << qint64(255);
    QTest::newRow("signed 16: -2") << 2 << true << hex("FF FE") << qint64(-2);
    QTest::newRow("signed 16: 0x1234") << 2 << true << hex("12 34") << qint64(0x1234);
    QTest::newRow("unsigned 16: 0xFFFE") << 2 << false << hex("FF FE") << qint64(0xFFFE);
    QTest::newRow("signed 32: -2") << 4 << true << hex("FF FF FF FE") << qint64(-2);
    QTest::newRow("signed 32: 0x01020304") << 4 << true << hex("01 02 03 04") << qint64(0x01020304);
    QTest::newRow("unsigned 32: 0xFFFFFFFE") << 4 << false << hex("FF FF FF FE") << qint64(0xFFFFFFFEu);
}

// Each value is decoded from the reply's bytes by its variable's layout,
// between neighbours of other layouts, and lands on its own variable only.
void tst_PellexRequests::valuesDecodedInPlace()
{
    QFETCH(int, size);
    QFETCH(bool, isSigned);
    QFETCH(QByteArray, value);
    QFETCH(qint64, expected);
    QObject owner;
    QZSidVariable *before = makeInteger(QStringLiteral("a"), 1, 2);
    QZSidVariable *subject = isSigned ? makeInteger(QStringLiteral("s"), 2, size, true)
                                      : makeUnsigned(QStringLiteral("u"), 2, size);
    // The text comes last on purpose: if the value before it took a byte too many or too few, the
    // status and the AB would be read from the wrong place.
    QZSidVariable *after = makeString(QStringLiteral("t"), 3, 6);
    QList<QZSidVariable *> list{before, subject, after};
    for (QZSidVariable *v : list)
        v->setParent(&owner);
    ReadMultiple request(&list, 1000);
    serialize(request);
    // One overall result, then a status before each of the three values. For a one-byte value the
    // reply has 10 bytes, for a four-byte one 13.
    const QByteArray reply = hex("00 00 0102 00") + value + hex("00 41 42 00");
    QVERIFY(request.replyFits(reply));
    QVERIFY(answer(request, reply));
    QCOMPARE(intValue(before), 0x0102);
    QCOMPARE(subject->getValueAsQVariant().toLongLong(), expected);
    QCOMPARE(after->getValueAsQVariant().toString(), QStringLiteral("AB"));
    for (QZSidVariable *v : list)
        QCOMPARE(int(v->getError().getCode()), 0);
}

QTEST_GUILESS_MAIN(tst_PellexRequests)
#include "tst_pellexrequests.moc"
