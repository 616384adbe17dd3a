/*
 * Checks the message, code and source rules of QZPellexError and the address override table of
 * QZPellexProxy. Data-driven slots pair an input with the exact text expected, and plain slots
 * cover wrapping, lookup and clearing. The override table is reached through static calls, so its
 * entries outlive a single test slot and a test that adds one can affect a later one.
 */
#include "qzpellexerror.h"
#include "qzpellexproxy.h"
#include "qzsiderror.h"

#include <QtTest>

// Exposes the key form of the override table.
class ProxyKeys : public QZPellexProxy
{
public:
    static QString key(const QString &ip) { return formatIp(ip); }
};

class tst_QZPellexError : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tableMessages_data();
    void tableMessages();
    void explicitMessageSkipsTable();
    void wrappedInVariableError();
    void proxyKeyForm_data();
    void proxyKeyForm();
    void proxyLookups();
    void proxyClear();
};

void tst_QZPellexError::tableMessages_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    // Codes without a text of their own fall back to "Unknown error " plus the number. The rows
    // for 0, 1, 4 and 17 pin the gaps in the table and the first code past its end.
    QTest::newRow("0 no entry") << 0 << "Unknown error 0";
    QTest::newRow("1 no entry") << 1 << "Unknown error 1";
    QTest::newRow("2") << 2 << "Send request failed";
    QTest::newRow("3") << 3 << "Unrecognized handle";
    QTest::newRow("4 no entry") << 4 << "Unknown error 4";
    QTest::newRow("5") << 5 << "Value out of range";
    QTest::newRow("6") << 6 << "Out of bounds";
    QTest::newRow("7") << 7 << "Change too large";
    QTest::newRow("8") << 8 << "Configure lockout";
    QTest::newRow("9") << 9 << "Type mismatch";
    QTest::newRow("10") << 10 << "Monitor value";
    QTest::newRow("11") << 11 << "Security lockout";
    QTest::newRow("12") << 12 << "Unsupported function";
    QTest::newRow("13") << 13 << "Login failure or unsupported credentials";
    QTest::newRow("14") << 14 << "Login failure, expired account";
    // The comparison is exact, so this row and the table text can only change together.
    QTest::newRow("15 as spelled") << 15 << "Login failure, inavlid level";
    QTest::newRow("16") << 16 << "Request result not known";
    QTest::newRow("17 no entry") << 17 << "Unknown error 17";
}

void tst_QZPellexError::tableMessages()
{
    QFETCH(int, code);
    QFETCH(QString, message);
    // An empty message makes the error take its text from the table, chosen by the code.
    const QZPellexError error(QZPellexError::ErrorCode(code), QString{});
    QCOMPARE(error.getMessage(), message);
    QCOMPARE(int(error.getCode()), code);
    // Wrapping an empty cause gives no text to inherit, so the table text for the code still
    // applies.
    const QZPellexError wrapping(QZPellexError::ErrorCode(code), QZError{}, QString{});
    QCOMPARE(wrapping.getMessage(), message);
}

void tst_QZPellexError::explicitMessageSkipsTable()
{
    const QZPellexError error(QZPellexError::SecurityLockout, QStringLiteral("mine"), QStringLiteral("src"));
    QCOMPARE(error.getMessage(), QStringLiteral("mine"));
    QCOMPARE(error.getSource(), QStringLiteral("src"));
    // Without a code of its own the wrapper gets 1, yet it reports the inner message "mine" and
    // not "Unknown error 1": the text of the cause goes before the table.
    const QZPellexError wrapper(error, QString());
    QCOMPARE(int(wrapper.getCode()), 1);
    QCOMPARE(wrapper.getMessage(), QStringLiteral("mine"));
}

void tst_QZPellexError::wrappedInVariableError()
{
    const QZPellexError cause(QZPellexError::SecurityLockout, QString());
    const QZSidError error(QZSidError::WriteValueFailed, cause, QString());
    // With no text of its own the outer error answers with the cause's message. The full trace
    // keeps both levels, outermost first, joined by " - ".
    QCOMPARE(error.getMessage(), QStringLiteral("Security lockout"));
    QCOMPARE(error.getFullTraceMessage(), QStringLiteral("Write value failed - Security lockout"));
}

void tst_QZPellexError::proxyKeyForm_data()
{
    QTest::addColumn<QString>("ip");
    QTest::addColumn<QString>("key");
    QTest::newRow("loopback") << "127.0.0.1" << "127.000.000.001";
    QTest::newRow("padded stays") << "127.000.000.001" << "127.000.000.001";
    QTest::newRow("mixed widths") << "10.1.2.30" << "010.001.002.030";
    // Parts are split at dots and filled with zeros on the left to three characters, whether or
    // not they are digits: "ab" becomes "0ab", while "cdef" is already longer and is not cut.
    QTest::newRow("host name") << "ab.cdef" << "0ab.cdef";
    QTest::newRow("empty parts dropped") << "1..2" << "001.002";
}

void tst_QZPellexError::proxyKeyForm()
{
    QFETCH(QString, ip);
    QFETCH(QString, key);
    QCOMPARE(ProxyKeys::key(ip), key);
}

void tst_QZPellexError::proxyLookups()
{
    QZPellexProxy::addProxyDefinition(QStringLiteral("127.0.0.1"), QStringLiteral("192.168.1.9"));
    // The second definition for the same key replaces the first, so the lookups below see
    // 192.168.1.20.
    QZPellexProxy::addProxyDefinition(QStringLiteral("127.0.0.1"), QStringLiteral("192.168.1.20"));
    // Both spellings of the address reach one entry because the key is padded first. getNewIP
    // leaves the entry in place, while pullNewIP removes it, so the second pull finds nothing.
    QCOMPARE(QZPellexProxy::getNewIP(QStringLiteral("127.000.000.001")), QStringLiteral("192.168.1.20"));
    QCOMPARE(QZPellexProxy::getNewIP(QStringLiteral("127.0.0.1")), QStringLiteral("192.168.1.20"));
    QCOMPARE(QZPellexProxy::getNewIP(QStringLiteral("127.0.0.2")), QString());
    QCOMPARE(QZPellexProxy::pullNewIP(QStringLiteral("127.0.0.1")), QStringLiteral("192.168.1.20"));
    QCOMPARE(QZPellexProxy::pullNewIP(QStringLiteral("127.0.0.1")), QString());
}

void tst_QZPellexError::proxyClear()
{
    QZPellexProxy::addProxyDefinition(QStringLiteral("127.0.0.1"), QStringLiteral("192.168.1.9"));
    QZPellexProxy::addProxyDefinition(QStringLiteral("10.0.0.1"), QStringLiteral("10.0.0.2"));
    QZPellexProxy::clearProxyDefinitions();
    QCOMPARE(QZPellexProxy::getNewIP(QStringLiteral("127.0.0.1")), QString());
    QCOMPARE(QZPellexProxy::getNewIP(QStringLiteral("10.0.0.1")), QString());
    // The table has to stay usable after clearing, and the new value must show up instead of the
    // old 10.0.0.2.
    QZPellexProxy::addProxyDefinition(QStringLiteral("10.0.0.1"), QStringLiteral("10.0.0.3"));
    QCOMPARE(QZPellexProxy::getNewIP(QStringLiteral("10.0.0.1")), QStringLiteral("10.0.0.3"));
}

QTEST_GUILESS_MAIN(tst_QZPellexError)
#include "tst_qzpellexerror.moc"
