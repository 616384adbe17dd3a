/*
 * Tests the library's two event classes and its logging. The events carry texts to the application
 * object, where a filter recognises them by their type number, so that number must be unique and
 * must survive copying and cloning. For the logging tests a message handler is swapped in for a
 * few lines and collects what arrives in g_logged, which each of those tests clears first.
 */
#include "qzlog.h"
#include "qzmessageevent.h"
#include "qzswitchoverevent.h"

#include <QCoreApplication>
#include <QtTest>

namespace {

// Takes the library's events on their way to the application object.
class EventCatcher : public QObject
{
public:
    QList<QEvent::Type> types;
    QStringList texts;

protected:
    // A filter on the application object also sees events meant for other objects, hence the check
    // of watched. The type is compared before each cast, because the number is what tells the
    // class. The event is not consumed: the base filter returns false and delivery goes on.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == QCoreApplication::instance()) {
            if (event->type() == QZMessageEvent::type()) {
                types << event->type();
                texts << static_cast<QZMessageEvent *>(event)->getMessage();
            } else if (event->type() == QZSwitchoverEvent::type()) {
                auto *e = static_cast<QZSwitchoverEvent *>(event);
                types << event->type();
                texts << e->getIpPool() + QLatin1Char('>') + e->getDestination();
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

struct LoggedMessage
{
    QtMsgType type;
    QByteArray category;
    QString text;
};
// Global because a Qt message handler is a plain function and can't carry an object.
QList<LoggedMessage> g_logged;

void recordingHandler(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    g_logged.append({type, QByteArray(context.category), text});
}

} // namespace

class tst_QZEvents : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void typeNumbers();
    void switchoverEventCopy();
    void messageEventCopy();
    void clonesKeepTexts();
    void deliveredToApplicationFilters();
    void qzLogLine();
    void qzLogFollowsLoggingRules();
    void foundationCategory();
};

void tst_QZEvents::typeNumbers()
{
    const QEvent::Type switchover = QZSwitchoverEvent::type();
    const QEvent::Type message = QZMessageEvent::type();
    QVERIFY(switchover != message);
    // Both from Qt's user range, registered when the library loaded, in order.
    QVERIFY(switchover >= QEvent::User && switchover <= QEvent::MaxUser);
    QVERIFY(message >= QEvent::User && message <= QEvent::MaxUser);
    QVERIFY(switchover > message); // Qt hands out numbers downwards from MaxUser
    // Stable: every event of a class reports its number.
    const QZSwitchoverEvent a(QStringLiteral("1;"), QStringLiteral("1"));
    // The braces matter: with round brackets this line would declare a function.
    const QZSwitchoverEvent b{QString(), QString()};
    QCOMPARE(a.type(), b.type());
    // The class's own type() is static and hides QEvent::type(), so the cast is needed to read the
    // number stored in the event itself.
    QCOMPARE(static_cast<const QEvent &>(a).type(), switchover);
    const QZMessageEvent m(QStringLiteral("x"));
    QCOMPARE(static_cast<const QEvent &>(m).type(), message);
    // A later registration gets yet another number.
    const int later = QEvent::registerEventType();
    QVERIFY(later != switchover && later != message);
}

void tst_QZEvents::switchoverEventCopy()
{
    const QZSwitchoverEvent e(QStringLiteral("10.0.0.1;10.0.0.2;"), QStringLiteral("10.0.0.2"));
    const QZSwitchoverEvent copy(e);
    QCOMPARE(copy.getIpPool(), QStringLiteral("10.0.0.1;10.0.0.2;"));
    QCOMPARE(copy.getDestination(), QStringLiteral("10.0.0.2"));
    QCOMPARE(static_cast<const QEvent &>(copy).type(), QZSwitchoverEvent::type());

    QZSwitchoverEvent assigned{QString(), QString()};
    assigned = e;
    QCOMPARE(assigned.getIpPool(), e.getIpPool());
    QCOMPARE(assigned.getDestination(), e.getDestination());
}

void tst_QZEvents::messageEventCopy()
{
    const QZMessageEvent e(QStringLiteral("10.0.0.1/Pellex: Connection lost."));
    QZMessageEvent copy(e);
    QCOMPARE(copy.getMessage(), e.getMessage());
    QCOMPARE(static_cast<const QEvent &>(copy).type(), QZMessageEvent::type());
    QZMessageEvent assigned{QString()};
    assigned = e;
    QCOMPARE(assigned.getMessage(), e.getMessage());
}

void tst_QZEvents::clonesKeepTexts()
{
    const QZSwitchoverEvent s(QStringLiteral("a;"), QStringLiteral("a"));
    // The caller owns the clone, hence the unique_ptr. Without an override, QEvent's own clone
    // would return a bare QEvent that has the number but no texts.
    std::unique_ptr<QEvent> sc(static_cast<const QEvent &>(s).clone());
    QCOMPARE(sc->type(), QZSwitchoverEvent::type());
    QCOMPARE(static_cast<QZSwitchoverEvent *>(sc.get())->getDestination(), QStringLiteral("a"));

    const QZMessageEvent m(QStringLiteral("text"));
    std::unique_ptr<QEvent> mc(static_cast<const QEvent &>(m).clone());
    QCOMPARE(static_cast<QZMessageEvent *>(mc.get())->getMessage(), QStringLiteral("text"));
}

void tst_QZEvents::deliveredToApplicationFilters()
{
    EventCatcher catcher;
    qApp->installEventFilter(&catcher);
    QZMessageEvent message(QStringLiteral("restored"));
    // sendEvent delivers before it returns and takes no ownership, so the event can live on the
    // stack.
    QCoreApplication::sendEvent(qApp, &message);
    QZSwitchoverEvent switchover(QStringLiteral("1.2.3.4;"), QStringLiteral("1.2.3.4"));
    QCoreApplication::sendEvent(qApp, &switchover);
    qApp->removeEventFilter(&catcher);

    QCOMPARE(catcher.types, (QList<QEvent::Type>{QZMessageEvent::type(), QZSwitchoverEvent::type()}));
    QCOMPARE(catcher.texts, (QStringList{"restored", "1.2.3.4;>1.2.3.4"}));
}

void tst_QZEvents::qzLogLine()
{
    g_logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(recordingHandler);
    // The stream puts a space between items and the first item ends in one, so the text has two.
    // The message is handed over when the temporary stream dies at the end of this statement.
    qzLog().noquote() << "SID file: " << "main.sid";
    // Has to come before the checks, because a failed QCOMPARE leaves the function and would keep
    // the recording handler installed.
    qInstallMessageHandler(previous);

    QCOMPARE(g_logged.size(), 1);
    QCOMPARE(g_logged.first().type, QtInfoMsg);
    QCOMPARE(g_logged.first().category, QByteArray("zarvel.log"));
    QCOMPARE(g_logged.first().text, QStringLiteral("SID file:  main.sid"));
}

void tst_QZEvents::qzLogFollowsLoggingRules()
{
    g_logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(recordingHandler);
    // Filter rules apply to the whole process, so they are reset before the second message, which
    // would otherwise be dropped too.
    QLoggingCategory::setFilterRules(QStringLiteral("zarvel.log.info=false"));
    qzLog() << "hidden";
    QLoggingCategory::setFilterRules(QString());
    qzLog() << "shown";
    qInstallMessageHandler(previous);

    QCOMPARE(g_logged.size(), 1);
    QCOMPARE(g_logged.first().text, QStringLiteral("shown"));
}

void tst_QZEvents::foundationCategory()
{
    QCOMPARE(QByteArray(lcZarvelFoundation().categoryName()), QByteArray("zarvel.foundation"));
    QVERIFY(lcZarvelFoundation().isInfoEnabled());
    QVERIFY(!lcZarvelFoundation().isDebugEnabled());
}

QTEST_GUILESS_MAIN(tst_QZEvents)
#include "tst_qzevents.moc"
