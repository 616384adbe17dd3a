/*
 * Pins down how QZError and its subclasses for connection and SID errors choose, keep and join
 * their texts. An error is either empty or holds a record with a code, message, source, creation
 * time and possibly an inner error; built without a message, it takes the text from the table of
 * its class. Reading goes from the outer level inwards: the code is the outermost one, the message
 * is the inner one if there is any, the full trace joins the messages with a dash and the source
 * joins the sources with line breaks. Levels with an empty text are skipped.
 */
#include "qzdeviceconnectionerror.h"
#include "qzerror.h"
#include "qzsiderror.h"

#include <QtTest>

using DCE = QZDeviceConnectionError;

class tst_QZError : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void emptyError();
    void baseTable_data();
    void baseTable();
    void explicitMessageSkipsTable();
    void wrapperKeepsInnerMessage();
    void chainReading_data();
    void chainReading();
    void threeLevelSources();
    void copiesShareRecord();
    void ownCreationTimes();
    void internalErrorIsShared();
    void connectionErrorTable_data();
    void connectionErrorTable();
    void connectionErrorForms();
    void sidErrorTable_data();
    void sidErrorTable();
    void sidErrorWrapsProtocolError();
    void subclassToBaseKeepsEverything();
    void variantRoundTrip();
};

// Code 0 doesn't identify an empty error, since a record can be built with code 0 too, as
// baseTable does. The empty error is told apart by isEmpty, by its null texts and by its invalid
// time.
void tst_QZError::emptyError()
{
    const QZError e;
    QCOMPARE(e.getCode(), QZError::NoError);
    QVERIFY(e.getMessage().isNull());
    QVERIFY(e.getSource().isNull());
    QVERIFY(e.getFullTraceMessage().isNull());
    QVERIFY(!e.getDateTime().isValid());
    QVERIFY(e.getInternalError().isEmpty());
    QVERIFY(e.isEmpty());
}

void tst_QZError::baseTable_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");

    QTest::newRow("0 reads as unknown") << 0 << QStringLiteral("Unknown error 0");
    // Code 1 marks a plain wrapper and has no default text in the base class, so a wrapper adds
    // nothing to the message of the error it wraps.
    QTest::newRow("1 is empty") << 1 << QString();
    QTest::newRow("5") << 5 << QStringLiteral("Unknown error 5");
    QTest::newRow("max 16 bits") << 65535 << QStringLiteral("Unknown error 65535");
}

void tst_QZError::baseTable()
{
    QFETCH(int, code);
    QFETCH(QString, message);

    const QZError e(QZError::ErrorCode(code), QStringLiteral("src"));
    QCOMPARE(int(e.getCode()), code);
    QCOMPARE(e.getMessage(), message);
    QVERIFY(!e.getMessage().isNull()); // a record's texts are never null
    QCOMPARE(e.getSource(), QStringLiteral("src"));
    QVERIFY(e.getDateTime().isValid());
    QVERIFY(!e.isEmpty());

    // The same through the form with an inner (empty) error.
    const QZError w(QZError::ErrorCode(code), QZError(), QStringLiteral("src"));
    QCOMPARE(w.getMessage(), message);
}

// A given message wins over the table: code 5 would otherwise read "Unknown error 5", and the
// wrapper code would read as empty.
void tst_QZError::explicitMessageSkipsTable()
{
    const QZError e(QZError::ErrorCode(5), QStringLiteral("own text"), QStringLiteral("s"));
    QCOMPARE(e.getMessage(), QStringLiteral("own text"));
    const QZError wrapper(QZError::WrappedError, QStringLiteral("kept"), QString());
    QCOMPARE(wrapper.getMessage(), QStringLiteral("kept"));
}

void tst_QZError::wrapperKeepsInnerMessage()
{
    const QZError inner(QZError::ErrorCode(4), QStringLiteral("A"), QStringLiteral("in"));
    // This form takes an error and a source but no code. It gets code 1 and no message of its own,
    // so the message is read through from the inner error.
    const QZError wrapper(inner, QStringLiteral("out"));
    QCOMPARE(wrapper.getCode(), QZError::WrappedError);
    QCOMPARE(wrapper.getMessage(), QStringLiteral("A"));
    QCOMPARE(wrapper.getFullTraceMessage(), QStringLiteral("A"));
    QCOMPARE(wrapper.getSource(), QStringLiteral("out\nin"));
    QCOMPARE(int(wrapper.getInternalError().getCode()), 4);
    // The wrapper's own level has no message: wrapping an empty error shows nothing.
    const QZError bare(QZError(), QStringLiteral("out"));
    QCOMPARE(bare.getMessage(), QString(""));
    QCOMPARE(bare.getFullTraceMessage(), QString(""));
}

void tst_QZError::chainReading_data()
{
    // The outer level is a plain wrapper (no text of its own) or a
    // code-2 connection error ("Wrong Application ID") around the inner one.
    QTest::addColumn<bool>("plainWrapper");
    QTest::addColumn<QString>("inner");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("trace");

    const QString x = QStringLiteral("Wrong Application ID");
    // With both texts present, the message is the inner "Y" alone, while the trace keeps the outer
    // text in front: "Wrong Application ID - Y".
    QTest::newRow("both texts") << false << "Y" << "Y" << x + " - Y";
    // An inner message given as empty stays empty and is not replaced by "Unknown error 3", so
    // both readings fall back to the outer text.
    QTest::newRow("outer text only") << false << "" << x << x;
    QTest::newRow("inner text only") << true << "Y" << "Y" << "Y";
    QTest::newRow("no text") << true << "" << "" << "";
}

void tst_QZError::chainReading()
{
    QFETCH(bool, plainWrapper);
    QFETCH(QString, inner);
    QFETCH(QString, message);
    QFETCH(QString, trace);

    const QZError in(QZError::ErrorCode(3), inner, QStringLiteral("s-in"));
    const QZError out = plainWrapper
            ? QZError(in, QStringLiteral("s-out"))
            : QZError(DCE(DCE::WrongApplicationId, in, QStringLiteral("s-out")));
    QCOMPARE(out.getMessage(), message);
    QCOMPARE(out.getFullTraceMessage(), trace);
    QCOMPARE(out.getSource(), QStringLiteral("s-out\ns-in"));
    QCOMPARE(int(out.getCode()), plainWrapper ? 1 : 2);
}

void tst_QZError::threeLevelSources()
{
    const QZError inner(QZError::ErrorCode(7), QStringLiteral("m3"), QStringLiteral("s3"));
    // This level has neither a message nor a source of its own. The joined source is therefore s1
    // and s3 with a single line break, and the trace has one separator, with no gap left for the
    // middle level.
    const QZError middle(inner, QStringLiteral(""));
    const QZError outer(QZError::ErrorCode(9), middle, QStringLiteral("s1"));
    QCOMPARE(outer.getSource(), QStringLiteral("s1\ns3"));
    QCOMPARE(outer.getMessage(), QStringLiteral("m3"));
    QCOMPARE(outer.getFullTraceMessage(), QStringLiteral("Unknown error 9 - m3"));
    QCOMPARE(int(outer.getCode()), 9);
    QCOMPARE(outer.getInternalError().getInternalError().getSource(), QStringLiteral("s3"));
}

// The equal creation time shows that a copy keeps the record instead of making a new one.
// Assigning an empty error to one copy detaches that copy only, so e still reads 5 at the end.
void tst_QZError::copiesShareRecord()
{
    const QZError e(QZError::ErrorCode(5), QStringLiteral("m"), QStringLiteral("s"));
    QZError copy(e);
    QCOMPARE(copy.getDateTime(), e.getDateTime());
    QCOMPARE(copy.getMessage(), e.getMessage());
    QZError assigned;
    assigned = e;
    assigned = assigned; // self-assignment keeps the record
    QCOMPARE(assigned.getDateTime(), e.getDateTime());
    QCOMPARE(int(assigned.getCode()), 5);
    assigned = QZError();
    QVERIFY(assigned.isEmpty());
    QCOMPARE(int(e.getCode()), 5);
}

void tst_QZError::ownCreationTimes()
{
    const QZError first(QZError::ErrorCode(2), QStringLiteral("a"));
    // Wait until the clock has moved on, so the second error's time differs.
    QTRY_VERIFY(QDateTime::currentDateTime() > first.getDateTime());
    const QZError second(QZError::ErrorCode(2), QStringLiteral("a"));
    QVERIFY(second.getDateTime() > first.getDateTime());
    // Wrapping makes a new record for the outer level but leaves the inner time as it was, so the
    // moment of the first failure can still be read.
    const QZError wrapper(first, QString());
    QCOMPARE(wrapper.getInternalError().getDateTime(), first.getDateTime());
}

// The inner error is destroyed before the message is read, so a wrapper that merely pointed at the
// caller's object would fail here.
void tst_QZError::internalErrorIsShared()
{
    QZError wrapper;
    {
        const QZError inner(QZError::ErrorCode(4), QStringLiteral("deep"), QStringLiteral("x"));
        wrapper = QZError(inner, QStringLiteral("y"));
    }
    // The inner record lives on inside the wrapper.
    QCOMPARE(wrapper.getMessage(), QStringLiteral("deep"));
}

void tst_QZError::connectionErrorTable_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");

    QTest::newRow("0") << 0 << QStringLiteral("Unknown error 0");
    // Unlike the base class, this table gives code 1 the unknown text. It shows only when the code
    // is passed in; the form that just wraps an error leaves its own text empty.
    QTest::newRow("1") << 1 << QStringLiteral("Unknown error 1");
    QTest::newRow("2") << 2 << QStringLiteral("Wrong Application ID");
    QTest::newRow("3") << 3 << QStringLiteral("Wrong Control ID");
    QTest::newRow("4") << 4 << QStringLiteral("Request timed out");
    QTest::newRow("5") << 5 << QStringLiteral("TCP session terminated");
    QTest::newRow("6") << 6 << QStringLiteral("Connection request timed out");
    QTest::newRow("7 has no text") << 7 << QStringLiteral("Unknown error 7");
    QTest::newRow("8") << 8 << QStringLiteral("TCP error");
    QTest::newRow("9") << 9
                       << QStringLiteral("Failed to get interface definition. Restart GUI application");
    QTest::newRow("10") << 10 << QStringLiteral("Unknown error 10");
    QTest::newRow("1000") << 1000 << QStringLiteral("Unknown error 1000");
}

void tst_QZError::connectionErrorTable()
{
    QFETCH(int, code);
    QFETCH(QString, message);

    const DCE e(DCE::ErrorCode(code), QStringLiteral("src"));
    QCOMPARE(int(e.getCode()), code);
    QCOMPARE(e.getMessage(), message);
    QCOMPARE(e.getSource(), QStringLiteral("src"));

    // The inner message is given as empty and adds nothing, so message and trace must both equal
    // the outer table text, without a trailing separator.
    const QZError inner(QZError::ErrorCode(2), QStringLiteral(""), QString());
    const DCE wrapping(DCE::ErrorCode(code), inner, QStringLiteral("src"));
    QCOMPARE(wrapping.getMessage(), message);
    QCOMPARE(wrapping.getFullTraceMessage(), message);
}

void tst_QZError::connectionErrorForms()
{
    const DCE empty;
    QCOMPARE(empty.getCode(), DCE::NoError);
    QVERIFY(empty.getMessage().isNull());

    const DCE own(DCE::SendFailed, QStringLiteral("Could not send"), QStringLiteral("s"));
    QCOMPARE(own.getCode(), DCE::SendFailed);
    QCOMPARE(own.getMessage(), QStringLiteral("Could not send"));

    const QZError inner(QZError::ErrorCode(13), QStringLiteral("Protocol text"), QString());
    const DCE wrapper(inner, QStringLiteral("s"));
    QCOMPARE(wrapper.getCode(), DCE::WrappedError);
    QCOMPARE(wrapper.getMessage(), QStringLiteral("Protocol text"));
    // If the wrapping form took its text from the table, this would read "Unknown error 1 -
    // Protocol text".
    QCOMPARE(wrapper.getFullTraceMessage(), QStringLiteral("Protocol text"));

    DCE copy(own);
    QCOMPARE(copy.getDateTime(), own.getDateTime());
    copy = wrapper;
    QCOMPARE(copy.getCode(), DCE::WrappedError);
}

void tst_QZError::sidErrorTable_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");

    QTest::newRow("0") << 0 << QStringLiteral("Unknown error 0");
    QTest::newRow("1") << 1 << QStringLiteral("Unknown error 1");
    // The same number has another meaning in each class: 2 is "Read value failed" here but "Wrong
    // Application ID" for a connection error, so a code can only be understood together with its
    // class.
    QTest::newRow("2") << 2 << QStringLiteral("Read value failed");
    QTest::newRow("3") << 3 << QStringLiteral("Read wrong response");
    QTest::newRow("4") << 4 << QStringLiteral("Read value timeout");
    QTest::newRow("5") << 5 << QStringLiteral("Read multiple values timeout");
    QTest::newRow("6") << 6 << QStringLiteral("Read multiple values failed");
    QTest::newRow("7") << 7 << QStringLiteral("Write value failed");
    QTest::newRow("8 has no text") << 8 << QStringLiteral("Unknown error 8");
    QTest::newRow("9") << 9 << QStringLiteral("Write value timed out");
    QTest::newRow("10") << 10 << QStringLiteral("Write security lockout");
    QTest::newRow("11") << 11 << QStringLiteral("Unknown error 11");
}

void tst_QZError::sidErrorTable()
{
    QFETCH(int, code);
    QFETCH(QString, message);

    const QZSidError e(QZSidError::ErrorCode(code), QStringLiteral(""));
    QCOMPARE(int(e.getCode()), code);
    QCOMPARE(e.getMessage(), message);
    QCOMPARE(e.getSource(), QStringLiteral(""));
}

void tst_QZError::sidErrorWrapsProtocolError()
{
    const QZError protocol(QZError::ErrorCode(9), QStringLiteral("Security lockout"),
                           QStringLiteral("WriteValue"));
    // The outer code tells which operation failed and the inner message tells why. getMessage
    // gives only the reason, "Security lockout", while the trace gives both.
    const QZSidError e(QZSidError::WriteValueFailed, protocol, QStringLiteral("var"));
    QCOMPARE(e.getCode(), QZSidError::WriteValueFailed);
    QCOMPARE(e.getMessage(), QStringLiteral("Security lockout"));
    QCOMPARE(e.getFullTraceMessage(), QStringLiteral("Write value failed - Security lockout"));
    QCOMPARE(e.getSource(), QStringLiteral("var\nWriteValue"));

    const QZSidError wrapper(protocol, QString());
    QCOMPARE(wrapper.getCode(), QZSidError::WrappedError);
    QCOMPARE(wrapper.getFullTraceMessage(), QStringLiteral("Security lockout"));

    const QZSidError own(QZSidError::ReadValueTimeout, QStringLiteral("late"), QString());
    QCOMPARE(own.getMessage(), QStringLiteral("late"));
    QVERIFY(QZSidError().isEmpty());
}

void tst_QZError::subclassToBaseKeepsEverything()
{
    const DCE inner(DCE::RequestTimedOut, QStringLiteral("timeout src"));
    const DCE outer(DCE::WrongApplicationId, inner, QStringLiteral("outer src"));
    // The copy into the base type cuts off the subclass, yet the outer text must stay "Wrong
    // Application ID", where the base table would give "Unknown error 2". The text therefore has
    // to be settled when the error is built, not looked up when it is read.
    const QZError base = outer;
    QCOMPARE(int(base.getCode()), 2);
    QCOMPARE(base.getMessage(), QStringLiteral("Request timed out"));
    QCOMPARE(base.getFullTraceMessage(), QStringLiteral("Wrong Application ID - Request timed out"));
    QCOMPARE(base.getSource(), QStringLiteral("outer src\ntimeout src"));
    QCOMPARE(base.getDateTime(), outer.getDateTime());
}

void tst_QZError::variantRoundTrip()
{
    const QZError e(QZError::ErrorCode(4), QStringLiteral("m"), QStringLiteral("s"));
    // Works only while QZError can be copied and is usable as a Qt meta type.
    const QVariant v = QVariant::fromValue(e);
    QCOMPARE(v.value<QZError>().getMessage(), QStringLiteral("m"));
}

QTEST_GUILESS_MAIN(tst_QZError)
#include "tst_qzerror.moc"
