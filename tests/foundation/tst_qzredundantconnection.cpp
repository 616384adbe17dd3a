/*
 * Drives a redundant connection group through changes of its test members and checks which member
 * is current, what the group reports and which calls reach the members. Fixture owns both sides:
 * it turns script tokens into calls on a member or on the group, and delivers the queued signals
 * between steps so that the group has reacted before the next one. The table tests compare signal
 * counts, call counts and the download buffer once a script has run, while others call the group
 * directly. The final test feeds random tokens to the same interpreter and checks its rules after
 * each token.
 */
#include "qzmessageevent.h"
#include "qzredundantconnection.h"
#include "testconnection.h"
#include "testdevice.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <vector>

namespace {

using State = QZDeviceConnection::ConnectionState;
using CallType = TestConnection::CallType;

// The group with its protected member management reachable.
class Group : public QZRedundantConnection
{
public:
    using QZRedundantConnection::QZRedundantConnection;
    using QZRedundantConnection::addConnection;
    using QZRedundantConnection::connectionAt;
};

// Counts message events reaching the application object.
class MessageEventCounter : public QObject
{
public:
    int count = 0;

protected:
    // As a filter on the application object it is run for events sent to any object of the main
    // thread, so a message event is counted whoever its receiver is.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QZMessageEvent::type())
            ++count;
        // The base class returns false, so a counted event still goes on to its receiver.
        return QObject::eventFilter(watched, event);
    }
};

/*
 * A group of test connections driven by a small script, one token per step;
 * the members' queued signals are delivered after each step. Tokens joined
 * with '+' run without delivering in between.
 *   c<i> p<i> d<i>  member i becomes Connected / Pending / Disconnected
 *   l<i>=<n>        member i's security level becomes n
 *   i<i>            member i reports an invalid application identifier
 *   s<i> f<i>       member i answers a login with success / failure
 *   L U             group level login (2, "lpw") / account login ("ann", "upw")
 *   q               group definition request into the fixture's buffer
 *   a<i>=<text>     member i ends its download with that text
 *   e<i>            member i's download fails, empty
 *   x               automatic switchover off
 *   t<n>            switchTo(n)
 *   O C             group open / close
 *   F W             useAlwaysFirst(true) / useAlwaysFirst(false)
 *   A               toggle the group's active flag
 *   k<i>            member i is destroyed
 */
struct Fixture
{
    // The spies attach while the group is still empty, so currentSpy also counts the first member
    // becoming current. Tests that count switches therefore start from a baseline instead of zero.
    explicit Fixture(int members)
        : group(std::make_unique<Group>())
        , receivedSpy(group.get(), &QZDeviceConnection::interfaceDefinitionReceived)
        , failedSpy(group.get(), &QZDeviceConnection::interfaceDefinitionReceiveFailed)
        , loginSuccessSpy(group.get(), &QZDeviceConnection::loginSuccess)
        , loginFailedSpy(group.get(), &QZDeviceConnection::loginFailed)
        , currentSpy(group.get(), &QZRedundantConnection::currentConnectionChanged)
    {
        for (int i = 0; i < members; ++i) {
            // Names run a, b, c by index, which lets a test recognise a member in the group's
            // readable name.
            auto member = std::make_unique<TestConnection>(QString(QChar('a' + i)));
            group->addConnection(member.get());
            this->members.push_back(std::move(member));
        }
        // Handles whatever adding the members has queued, so that a script starts from a settled
        // group.
        deliver();
    }

    // Null once a k token has destroyed the member; an index beyond the vector throws.
    TestConnection *member(int i) { return members.at(size_t(i)).get(); }

    // Takes the place of an event loop: it sends the events posted so far in this thread and
    // returns without waiting for new ones.
    static void deliver() { QCoreApplication::sendPostedEvents(); }

    // Carries out one token without delivering signals. The token must not be empty, as its first
    // character is read unchecked.
    void step(const QString &token)
    {
        const QChar op = token.at(0);
        const QString rest = token.mid(1);
        // The number before '=' is the index and the text after it the value: "l1=2" gives index 1
        // and value "2", and "a0=" gives index 0 and an empty value. A token without digits gets
        // index 0, which the group operations ignore.
        const int index = rest.section(QLatin1Char('='), 0, 0).toInt();
        const QString value = rest.section(QLatin1Char('='), 1);
        // Only operations on a member are tested here. t is left out on purpose of the test, so
        // "t9" reaches switchTo with an index no member has. Random scripts go on naming destroyed
        // members, hence a quiet return and not a failure.
        if (QStringLiteral("cpdlisfaek").contains(op)
            && (index >= int(members.size()) || !members.at(size_t(index))))
            return; // that member is gone
        switch (op.toLatin1()) {
        case 'c': member(index)->simulateState(QZDeviceConnection::Connected); break;
        case 'p': member(index)->simulateState(QZDeviceConnection::Pending); break;
        case 'd': member(index)->simulateState(QZDeviceConnection::Disconnected); break;
        case 'l': member(index)->simulateSecurityLevel(value.toInt()); break;
        // No token makes the identifier valid again, so i lasts for the rest of the script.
        case 'i': member(index)->simulateApplicationIdValid(false); break;
        case 's': member(index)->simulateLoginSuccess(); break;
        case 'f': member(index)->simulateLoginFailed(); break;
        case 'L': group->login(quint8(2), QStringLiteral("lpw")); break;
        case 'U': group->login(QStringLiteral("ann"), QStringLiteral("upw")); break;
        // All requests of a script share this one buffer, so a later result replaces an earlier
        // one.
        case 'q': group->requestInterfaceDefinition(&buffer); break;
        case 'a':
        case 'e':
            // A connection reports the end of its latest download once, and
            // then no longer writes into that buffer.
            if (member(index)->callCount(CallType::RequestInterfaceDefinition) <= finished[index])
                return;
            // Stores the number of requests seen so far, not just a flag. After "q a0=A" it is 1,
            // and a second a0 is ignored; the next q that asks member 0 raises the call count to 2
            // and lets one more end through.
            finished[index] = member(index)->callCount(CallType::RequestInterfaceDefinition);
            // For e the value is empty and the flag false; for a the flag is true even when the
            // text is empty, which is how a successful end without bytes is made.
            member(index)->finishDownload(value.toLatin1(), op == QLatin1Char('a'));
            break;
        case 'x': group->setAutoSwitchover(false); break;
        case 't': group->switchTo(index); break;
        case 'O': group->open(); break;
        case 'C': group->close(); break;
        case 'F': group->useAlwaysFirst(true); break;
        case 'W': group->useAlwaysFirst(false); break;
        case 'A': group->setActive(!group->isActive()); break;
        // Only the pointer is cleared. The slot stays, so the other members keep their indices in
        // later tokens.
        case 'k': members.at(size_t(index)).reset(); break;
        // By default a failure here leaves only this function, and run would go on with the next
        // token. A caller that loops has to ask whether the test has failed.
        default: QFAIL(qPrintable(QStringLiteral("unknown token ") + token));
        }
    }

    // Spaces separate steps and '+' separates tokens within one. In "p0+c0" the member is already
    // Connected when its queued signal for Pending arrives, a case that "p0 c0" does not produce.
    void run(const QString &script)
    {
        const QStringList steps = script.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (const QString &step : steps) {
            for (const QString &token : step.split(QLatin1Char('+')))
                this->step(token);
            deliver();
        }
    }

    // One number per member in index order, with -1 for a destroyed one: "1,-1" means that member
    // 0 was called once and member 1 is gone.
    QString callCounts(CallType type)
    {
        QStringList counts;
        for (auto &m : members)
            counts << QString::number(m ? m->callCount(type) : -1);
        return counts.join(QLatin1Char(','));
    }

    // Declared before the group: the group may hold it until it goes.
    QByteArray buffer;
    // Indexed by member without a check, so a fixture that uses downloads may have at most 8
    // members.
    int finished[8] = {};
    // Fields are destroyed in reverse order, so the spies and the group go first and the remaining
    // members after them. The group was given plain pointers to these members and must not outlive
    // them here.
    std::vector<std::unique_ptr<TestConnection>> members;
    // Has to stand before the spies: fields are initialised in order of declaration, and each spy
    // is built from this pointer.
    std::unique_ptr<Group> group;
    QSignalSpy receivedSpy;
    QSignalSpy failedSpy;
    QSignalSpy loginSuccessSpy;
    QSignalSpy loginFailedSpy;
    QSignalSpy currentSpy;
};

} // namespace

// QTest calls the private slots one after another, and a slot with a matching _data slot once per
// row. Each call builds its own group, so no state passes from one test to the next.
class tst_QZRedundantConnection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void newGroup();
    void addConnection();
    void choice_data();
    void choice();
    void switchSignals();
    void errorFollowsCurrent();
    void wrongApplicationIdMemberClosed();
    void destroyedCurrentMember();
    void login_data();
    void login();
    void credentials_data();
    void credentials();
    void download_data();
    void download();
    void downloadBuffersOutliveGroup();
    void downloadRequesterGone();
    void downloadReopensMember();
    void useAlwaysFirst();
    void passedOn();
    void activeFlag();
    void readableName();
    void randomScripts();
};

// An empty group has answers for all of these queries: level and index are -1, and connectionAt
// gives null for an index out of range.
void tst_QZRedundantConnection::newGroup()
{
    Group group;
    QCOMPARE(group.getState(), QZDeviceConnection::Disconnected);
    QCOMPARE(group.getSecurityLevel(), -1);
    QCOMPARE(group.count(), 0);
    QCOMPARE(group.getCurrentConnectionIndex(), -1);
    QCOMPARE(group.getCurrentConnection(), nullptr);
    QCOMPARE(group.connectionAt(0), nullptr);
    QVERIFY(group.getAutoSwitchover());
    QVERIFY(!group.isAlwaysFirst());
    QCOMPARE(group.getReadableName(), QStringLiteral("RedundantConnection()"));
}

void tst_QZRedundantConnection::addConnection()
{
    Group group;
    group.setApplicationIdentifier(QStringLiteral("APP"));
    QSignalSpy countSpy(&group, &QZRedundantConnection::countUpdated);
    QSignalSpy currentSpy(&group, &QZRedundantConnection::currentConnectionChanged);
    TestConnection first, second;

    // Null and the group itself are turned away without a signal; a group holding itself would
    // pass calls on to itself.
    group.addConnection(nullptr);
    group.addConnection(&group);
    QCOMPARE(countSpy.count(), 0);

    group.addConnection(&first);
    QCOMPARE(countSpy.count(), 1);
    QCOMPARE(currentSpy.count(), 1);
    QCOMPARE(group.getCurrentConnection(), &first);
    // The first member becomes current at once, even while disconnected, but is not active at this
    // point.
    QVERIFY(!first.isActive());
    QCOMPARE(first.applicationIdentifier(), QStringLiteral("APP"));
    // Adding does not open a member while the group has not been opened; after open() below, the
    // second member is opened as it is added.
    QCOMPARE(first.callCount(CallType::Open), 0);

    group.open();
    group.addConnection(&second);
    QCOMPARE(countSpy.count(), 2);
    QCOMPARE(currentSpy.count(), 1);
    QCOMPARE(second.callCount(CallType::Open), 1);
    QCOMPARE(group.connectionAt(1), &second);

    // A member is held once.
    group.addConnection(&first);
    QCOMPARE(group.count(), 2);
    QCOMPARE(countSpy.count(), 2);
}

// Three members start disconnected with member 0 current. An index out of range, as in t9, makes
// the group choose afresh, while a valid t sets the current member even if it is disconnected. The
// level column is the group's level at the end: 0 for a connected member without an l token, -1
// for a disconnected one.
void tst_QZRedundantConnection::choice_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("level");

    const int C = QZDeviceConnection::Connected;
    const int D = QZDeviceConnection::Disconnected;
    // At t9 members 0 and 1 are both connected at level 0. The current one, 1, stays although 0
    // comes earlier, so equal members do not make the group switch back and forth.
    QTest::newRow("a connected current member stays") << "c0 c1 t1 t9" << 1 << C << 0;
    QTest::newRow("a strictly higher level replaces it") << "c0 c1 l1=2" << 1 << C << 2;
    // l1=2 moves the group from 0 to 1. When member 0 reaches 2 as well, 2 is not higher than 2,
    // and 1 stays.
    QTest::newRow("an equal level keeps the current member") << "c0 c1 l1=2 l0=2" << 1 << C << 2;
    QTest::newRow("a lost current member is replaced") << "c0 c1 d0" << 1 << C << 0;
    // t0 puts the group on the disconnected member 0, so t9 has no connected current member to
    // keep. Members 1 and 2 tie at level 0, and 1 comes first.
    QTest::newRow("from a lost member the earliest of equals wins") << "c1 c2 t0 t9" << 1 << C << 0;
    QTest::newRow("from a lost member the highest level wins") << "c1 c2 l2=1 t0 t9" << 2 << C << 1;
    QTest::newRow("an invalid application id never replaces") << "i1 c1 c2" << 2 << C << 0;
    // Member 0 became current before its identifier was reported invalid. Validity counts for
    // candidates only, so t9 leaves the group where it is.
    QTest::newRow("the current member's validity is not tested") << "c0 c1 i0 t9" << 0 << C << 0;
    QTest::newRow("a pending member is not chosen") << "p1 c2" << 2 << C << 0;
    // t2 picks a disconnected member, and a Pending one does not count as a replacement, so index
    // 2 remains with its state and level.
    QTest::newRow("with nobody connected the current index stays") << "p0 p1 t2 d1" << 2 << D << -1;
    QTest::newRow("auto switchover off keeps the current member") << "x c1 l1=3" << 0 << D << -1;
    QTest::newRow("switchTo works with auto switchover off") << "x c1 t1" << 1 << C << 0;
    QTest::newRow("switchTo out of range takes the best member") << "c2 t0 t7" << 2 << C << 0;
}

void tst_QZRedundantConnection::choice()
{
    QFETCH(QString, script);
    QFETCH(int, current);
    QFETCH(int, state);
    QFETCH(int, level);

    Fixture f(3);
    f.run(script);
    QCOMPARE(f.group->getCurrentConnectionIndex(), current);
    QCOMPARE(f.group->getCurrentConnection(), f.member(current));
    QCOMPARE(int(f.group->getState()), state);
    QCOMPARE(f.group->getSecurityLevel(), level);
}

// A switch between two connected members is a level change for those who listen to the group, and
// no state change.
void tst_QZRedundantConnection::switchSignals()
{
    MessageEventCounter messages;
    // Installed before the fixture is built, so events sent while members are added and connected
    // would count too.
    qApp->installEventFilter(&messages);

    Fixture f(2);
    f.run("c0 c1");
    QSignalSpy levelSpy(f.group.get(), &QZDeviceConnection::securityLevelChanged);
    QSignalSpy stateSpy(f.group.get(), &QZDeviceConnection::stateChanged);
    const int switches = f.currentSpy.count();

    f.run("l1=2");
    QCOMPARE(f.currentSpy.count(), switches + 1);
    QCOMPARE(f.group->getCurrentConnectionIndex(), 1);
    QCOMPARE(f.group->getSecurityLevel(), 2);
    QCOMPARE(levelSpy.count(), 1);
    // The signal carries the level the group had before, here 0; the new level, 2, is read from
    // the group.
    QCOMPARE(levelSpy.at(0).at(0).toInt(), 0);
    // Both members are Connected, so the group's state stays the same across the switch.
    QCOMPARE(stateSpy.count(), 0);
    QVERIFY(f.member(1)->isActive());
    QVERIFY(!f.member(0)->isActive());

    f.run("l0=2");
    QCOMPARE(f.currentSpy.count(), switches + 1);
    QCOMPARE(f.group->getCurrentConnectionIndex(), 1);

    // Losing the current member moves the group to the other one.
    f.run("d1");
    QCOMPARE(f.currentSpy.count(), switches + 2);
    QCOMPARE(f.group->getCurrentConnectionIndex(), 0);
    QCOMPARE(f.group->getState(), QZDeviceConnection::Connected);
    QCOMPARE(f.group->getSecurityLevel(), 2);

    // The group announces nothing itself.
    qApp->removeEventFilter(&messages);
    QCOMPARE(messages.count, 0);
}

void tst_QZRedundantConnection::errorFollowsCurrent()
{
    Fixture f(2);
    f.run("c0 c1");
    QSignalSpy errorSpy(f.group.get(), &QZDeviceConnection::errorChanged);

    f.member(1)->simulateError(QZDeviceConnectionError(QZDeviceConnectionError::TcpError, QString()));
    Fixture::deliver();
    // Member 1 is connected but not current, so its error is not announced. The member keeps it,
    // and it shows once the switch below makes member 1 current.
    QCOMPARE(errorSpy.count(), 0);

    f.member(0)->simulateError(QZDeviceConnectionError(QZDeviceConnectionError::RequestTimedOut, QString()));
    Fixture::deliver();
    QCOMPARE(errorSpy.count(), 1);
    QCOMPARE(f.group->getError().getCode(), QZDeviceConnectionError::RequestTimedOut);

    // A switch takes over the new member's error.
    f.run("l1=1");
    QCOMPARE(f.group->getCurrentConnectionIndex(), 1);
    QCOMPARE(f.group->getError().getCode(), QZDeviceConnectionError::TcpError);
}

void tst_QZRedundantConnection::wrongApplicationIdMemberClosed()
{
    Fixture f(2);
    f.run("c0 p1 i1 d1");
    // The member is closed once, although a further state change follows the invalid identifier.
    QCOMPARE(f.member(1)->callCount(CallType::Close), 1);
    QCOMPARE(f.member(0)->callCount(CallType::Close), 0);

    // Even Connected it is never chosen over the current member.
    f.run("d0 c1 l1=3");
    // The current member is lost and member 1 is connected at level 3, yet the group stays on the
    // disconnected member 0.
    QCOMPARE(f.group->getCurrentConnectionIndex(), 0);
    QCOMPARE(f.group->getState(), QZDeviceConnection::Disconnected);
}

void tst_QZRedundantConnection::destroyedCurrentMember()
{
    Fixture f(2);
    f.run("c0 c1");
    QCOMPARE(f.group->getCurrentConnectionIndex(), 0);

    f.run("k0");
    // The survivor is still at index 1: a destroyed member keeps its place in the group, so
    // indices do not move. The readable name leaves it out.
    QTRY_COMPARE(f.group->getCurrentConnectionIndex(), 1);
    QCOMPARE(f.group->getState(), QZDeviceConnection::Connected);
    QCOMPARE(f.group->getReadableName(), QStringLiteral("RedundantConnection(b)"));

    f.run("k1");
    QTRY_COMPARE(f.group->getState(), QZDeviceConnection::Disconnected);
    QCOMPARE(f.group->getCurrentConnection(), nullptr);
    // Nothing is left to ask: the request fails at once.
    f.run("q");
    QCOMPARE(f.failedSpy.count(), 1);
}

// Two members per row. A login succeeds with the first success that counts and fails only when no
// asked member can still answer well. The logins column adds up both kinds of login call for each
// member, such as "2,0" for two sent to member 0.
void tst_QZRedundantConnection::login_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("successes");
    QTest::addColumn<int>("failures");
    QTest::addColumn<QString>("logins");

    QTest::newRow("one failure and one success") << "c0 c1 L f0 s1" << 1 << 0 << "1,1";
    QTest::newRow("success then failure") << "c0 c1 L s0 f1" << 1 << 0 << "1,1";
    QTest::newRow("two failures") << "c0 c1 L f0 f1" << 0 << 1 << "1,1";
    QTest::newRow("later successes emit nothing") << "c0 c1 L s0 s1" << 1 << 0 << "1,1";
    QTest::newRow("only connected members are asked") << "c0 L f0" << 0 << 1 << "1,0";
    // The login is neither sent nor failed; it waits for a member to connect, as the next row
    // shows.
    QTest::newRow("nobody connected: nothing sent") << "L" << 0 << 0 << "0,0";
    QTest::newRow("applied to a member as it connects") << "L c1 s1" << 1 << 0 << "0,1";
    QTest::newRow("kept while the member passes through Pending") << "L p0 c0 s0" << 1 << 0 << "1,0";
    // When the only connected member is lost, the login is forgotten, so the second c0 sends
    // nothing and the count stays at 1.
    QTest::newRow("a login in effect ends with the last link") << "c0 L s0 d0 c0" << 1 << 0 << "1,0";
    // In both joined steps the member is already Connected when its signals arrive, and over the
    // whole script one login is sent.
    QTest::newRow("one login per connection") << "L p0+c0 d0+c0" << 0 << 0 << "1,0";
    // Member 0 was asked twice. Its answers come in order, so s0 belongs to the first, replaced
    // login and is dropped, and f0 fails the second.
    QTest::newRow("a stale success does not count") << "c0 L L s0 f0" << 0 << 1 << "2,0";
    // After the second L, f1 is member 1's answer to the first login. f0 answers the second, as
    // member 0 had already answered the first. Member 1 still owes an answer, so no failure is
    // emitted; the next row adds it and gets one.
    QTest::newRow("stale failures do not count") << "c0 c1 L f0 L f1 f0" << 0 << 0 << "2,2";
    QTest::newRow("stale failures then the answers") << "c0 c1 L f0 L f1 f0 f1" << 0 << 1 << "2,2";
    // Member 1 can no longer answer, so its lost link counts as the last failure.
    QTest::newRow("a lost link ends the attempt") << "c0 c1 L f0 d1" << 0 << 1 << "1,1";
    QTest::newRow("the late answer of a lost link") << "c0 c1 L s0 d1 f1" << 1 << 0 << "1,1";
    QTest::newRow("unasked answers are ignored") << "c0 s0 f0" << 0 << 0 << "0,0";
    QTest::newRow("close forgets the login") << "c0 L C s0" << 0 << 0 << "1,0";
}

void tst_QZRedundantConnection::login()
{
    QFETCH(QString, script);
    QFETCH(int, successes);
    QFETCH(int, failures);
    QFETCH(QString, logins);

    Fixture f(2);
    f.run(script);
    QCOMPARE(f.loginSuccessSpy.count(), successes);
    QCOMPARE(f.loginFailedSpy.count(), failures);
    QStringList counts;
    for (int i = 0; i < 2; ++i)
        counts << QString::number(f.member(i)->callCount(CallType::LoginLevel)
                                  + f.member(i)->callCount(CallType::LoginUser));
    QCOMPARE(counts.join(QLatin1Char(',')), logins);
}

// Looks at what member 0 is sent when it connects after the login was given. The expected level is
// -1 for an account login, and the user is empty for a level login.
void tst_QZRedundantConnection::credentials_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("type"); // -1: no login sent
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");

    const int byLevel = int(CallType::LoginLevel);
    const int byUser = int(CallType::LoginUser);
    QTest::newRow("level login") << "L c0" << byLevel << 2 << "" << "lpw";
    QTest::newRow("account login") << "U c0" << byUser << -1 << "ann" << "upw";
    QTest::newRow("a level login replaces the account") << "U L c0" << byLevel << 2 << "" << "lpw";
    QTest::newRow("an account login replaces the level") << "L U c0" << byUser << -1 << "ann" << "upw";
    QTest::newRow("close forgets the credentials") << "L C c0" << -1 << -1 << "" << "";
    // Only member 1 is connected and asked. Its refusal ends the login, so member 0 is sent
    // nothing when it connects afterwards.
    QTest::newRow("a failed login is not applied later") << "c1 L f1 c0" << -1 << -1 << "" << "";
}

void tst_QZRedundantConnection::credentials()
{
    QFETCH(QString, script);
    QFETCH(int, type);
    QFETCH(int, level);
    QFETCH(QString, user);
    QFETCH(QString, password);

    Fixture f(2);
    f.run(script);
    TestConnection *m = f.member(0);
    const int sent = m->callCount(CallType::LoginLevel) + m->callCount(CallType::LoginUser);
    // With no login expected there is no recorded call to look at, and -1 is not a call type.
    if (type < 0) {
        QCOMPARE(sent, 0);
        return;
    }
    QCOMPARE(sent, 1);
    const TestConnection::Call call = m->lastCall(CallType(type));
    QCOMPARE(call.level, level);
    QCOMPARE(call.text, user);
    QCOMPARE(call.password, password);
}

// The requests column counts the downloads asked of each member, with -1 for a destroyed one. An
// empty expected buffer means that the request cleared the old content and no result was written.
void tst_QZRedundantConnection::download_data()
{
    QTest::addColumn<int>("members");
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("received");
    QTest::addColumn<int>("failed");
    QTest::addColumn<QByteArray>("buffer");
    QTest::addColumn<QString>("requests");

    // Member 1 is current, yet member 0's bytes are delivered: with auto switchover on, the first
    // member to end with bytes wins.
    QTest::newRow("the first result is delivered at once")
        << 2 << "c1 q a0=A" << 1 << 0 << QByteArray("A") << "1,1";
    QTest::newRow("a later result is only freed")
        << 2 << "c1 q a0=A a1=B" << 1 << 0 << QByteArray("A") << "1,1";
    // Auto switchover is off with member 2 current, so the results of 0 and 1 are held back. When
    // member 2 fails, the search goes on around the ring from 2 to 0, and A is taken before B.
    QTest::newRow("ring order from the current member")
        << 3 << "c2 x q a0=A+a1=B e2" << 1 << 0 << QByteArray("A") << "1,1,1";
    QTest::newRow("auto switchover off waits for the current member")
        << 2 << "x q a1=B" << 0 << 0 << QByteArray() << "1,1";
    QTest::newRow("then an empty current result lets the next through")
        << 2 << "x q a1=B e0" << 1 << 0 << QByteArray("B") << "1,1";
    QTest::newRow("every member fails")
        << 2 << "q e0 e1" << 0 << 1 << QByteArray() << "1,1";
    QTest::newRow("an ok end without bytes is no result")
        << 2 << "q a0= e1" << 0 << 1 << QByteArray() << "1,1";
    QTest::newRow("no member")
        << 0 << "q" << 0 << 1 << QByteArray() << "";
    QTest::newRow("a second download into the same buffer")
        << 2 << "q a0=A e1 q a0=B e1" << 2 << 0 << QByteArray("B") << "2,2";
    // The first request is served by A while member 1 is still downloading. The second q asks only
    // member 0 again, giving "2,1"; B from the running download then serves it, and C comes too
    // late.
    QTest::newRow("a running download serves the next request")
        << 2 << "q a0=A q a1=B a0=C" << 2 << 0 << QByteArray("B") << "2,1";
    QTest::newRow("close answers an open request")
        << 2 << "q C a0=A a1=B" << 0 << 1 << QByteArray() << "1,1";
    // Close ends the first request as failed and gives up its downloads, so member 1 is asked anew
    // instead of being left to serve the second request.
    QTest::newRow("after close every member is asked again")
        << 2 << "q C q a1=B" << 1 << 1 << QByteArray("B") << "2,2";
    // F leaves only member 0 in the group, and that one has failed already, so the request ends at
    // once; B and C are not used.
    QTest::newRow("members set aside are not waited for")
        << 3 << "q e0 F a1=B a2=C" << 0 << 1 << QByteArray() << "1,1,1";
    QTest::newRow("a destroyed member is not waited for")
        << 2 << "q e0 k1" << 0 << 1 << QByteArray() << "1,-1";
    // Member 1 is current, so A is held back for its turn. It is lost with member 0, and when
    // member 1 fails nothing is left to deliver.
    QTest::newRow("a destroyed member's result is not used")
        << 2 << "x t1 q a0=A k0 e1" << 0 << 1 << QByteArray() << "-1,1";
}

void tst_QZRedundantConnection::download()
{
    QFETCH(int, members);
    QFETCH(QString, script);
    QFETCH(int, received);
    QFETCH(int, failed);
    QFETCH(QByteArray, buffer);
    QFETCH(QString, requests);

    Fixture f(members);
    // Old content makes it visible that a request empties the buffer even if no result follows.
    f.buffer = "old";
    f.run(script);
    QCOMPARE(f.receivedSpy.count(), received);
    QCOMPARE(f.failedSpy.count(), failed);
    QCOMPARE(f.buffer, buffer);
    QCOMPARE(f.callCounts(CallType::RequestInterfaceDefinition), requests);
    // Each member downloads into a buffer of its own.
    for (auto &m : f.members) {
        // A destroyed member has no list of calls left to check.
        for (const TestConnection::Call &call : m ? m->calls(CallType::RequestInterfaceDefinition)
                                                  : QList<TestConnection::Call>())
            QVERIFY(call.buffer && call.buffer != &f.buffer);
    }
}

void tst_QZRedundantConnection::downloadBuffersOutliveGroup()
{
    // A member still downloading keeps writing into its buffer after the
    // group has gone (the sanitizer catches a write into freed memory).
    TestConnection first, second;
    QByteArray target;
    {
        Group group;
        group.addConnection(&first);
        group.addConnection(&second);
        QSignalSpy spy(&group, &QZDeviceConnection::interfaceDefinitionReceived);
        group.requestInterfaceDefinition(&target);
        first.finishDownload("A", true);
        Fixture::deliver();
        // The first result is delivered while the group lives; the second member is still
        // downloading when the scope ends.
        QCOMPARE(spy.count(), 1);
    }
    second.finishDownload(QByteArray(5000, 'x'), true);
    Fixture::deliver();
    // Deferred deletions are asked for by type, since a plain delivery leaves those posted at the
    // same loop level waiting.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(target, QByteArray("A"));
}

void tst_QZRedundantConnection::downloadRequesterGone()
{
    Group group;
    TestConnection member;
    group.addConnection(&member);

    // A requester that no longer listens is never written to.
    auto buffer = std::make_unique<QByteArray>("stale");
    // Nobody may be connected to the group's download signals here: that is the case under test,
    // and the buffer is freed before the bytes arrive. The spy is therefore created only
    // afterwards.
    group.requestInterfaceDefinition(buffer.get());
    QCOMPARE(*buffer, QByteArray());
    buffer.reset();
    member.finishDownload("A", true);
    Fixture::deliver();

    // A device destroyed during the download: nothing writes into freed
    // memory, and the group ends the request.
    QSignalSpy spy(&group, &QZDeviceConnection::interfaceDefinitionReceived);
    auto device = std::make_unique<TestDevice>();
    device->setConnection(&group);
    QVERIFY(device->requestInterfaceDefinition());
    device.reset();
    member.finishDownload("B", true);
    Fixture::deliver();
    // The spy still hears the end of the request although the device that made it is gone.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(member.callCount(CallType::RequestInterfaceDefinition), 2);
}

// A member is opened again around its download only if the group is open. Before O the count stays
// 0; afterwards it is 1 from O and 2 once the download has ended. Member 1's download began before
// O and is treated the same way.
void tst_QZRedundantConnection::downloadReopensMember()
{
    Fixture f(2);
    f.run("q a0=A");
    QCOMPARE(f.member(0)->callCount(CallType::Open), 0);
    f.run("O");
    QCOMPARE(f.member(0)->callCount(CallType::Open), 1);
    f.run("q a0=A a1=B");
    QCOMPARE(f.member(0)->callCount(CallType::Open), 2);
    QCOMPARE(f.member(1)->callCount(CallType::Open), 2);
}

void tst_QZRedundantConnection::useAlwaysFirst()
{
    Fixture f(3);
    f.run("O c0 c1 c2 t2");
    QSignalSpy flagSpy(f.group.get(), &QZRedundantConnection::useAlwaysFirstUpdated);
    QSignalSpy countSpy(f.group.get(), &QZRedundantConnection::countUpdated);
    for (auto &m : f.members)
        m->clearCalls();

    f.group->useAlwaysFirst(true);
    QVERIFY(f.group->isAlwaysFirst());
    QCOMPARE(f.group->count(), 1);
    QCOMPARE(flagSpy.count(), 1);
    QCOMPARE(countSpy.count(), 1);
    QCOMPARE(f.group->getCurrentConnectionIndex(), 0);
    // Member 0 stays open, so the return to the first member needs no new connection.
    QCOMPARE(f.callCounts(CallType::Close), QStringLiteral("0,1,1"));
    QVERIFY(f.member(0)->isActive());
    QVERIFY(!f.member(1)->isActive());
    QVERIFY(!f.member(2)->isActive());

    // Set-aside members keep their read lists in step, hear nothing else.
    f.group->activeChanged(nullptr);
    QCOMPARE(f.callCounts(CallType::ActiveChanged), QStringLiteral("1,1,1"));
    f.run("l1=5");
    QCOMPARE(f.group->getCurrentConnectionIndex(), 0);

    f.group->useAlwaysFirst(true);
    QCOMPARE(flagSpy.count(), 1);

    // A new member is set aside too.
    TestConnection extra;
    // The group is open, yet the new member is neither opened nor counted while only the first is
    // in use.
    f.group->addConnection(&extra);
    QCOMPARE(f.group->count(), 1);
    QCOMPARE(countSpy.count(), 1);
    QCOMPARE(extra.callCount(CallType::Open), 0);

    f.group->useAlwaysFirst(false);
    // Three original members and the extra one are back, in the order in which they were added.
    // Those set aside are opened, and member 0, which was not closed, is left alone.
    QCOMPARE(f.group->count(), 4);
    QCOMPARE(flagSpy.count(), 2);
    QCOMPARE(countSpy.count(), 2);
    QCOMPARE(f.group->connectionAt(1), f.member(1));
    QCOMPARE(f.group->connectionAt(3), &extra);
    QCOMPARE(f.callCounts(CallType::Open), QStringLiteral("0,1,1"));
    QCOMPARE(extra.callCount(CallType::Open), 1);
    // Listened to again.
    f.run("l1=6");
    // Member 1 at level 6 beats member 0 at level 0, which its level 5 could not do while it was
    // set aside.
    QCOMPARE(f.group->getCurrentConnectionIndex(), 1);
}

void tst_QZRedundantConnection::passedOn()
{
    Fixture f(3);
    f.run("i2 c1");
    QCOMPARE(f.group->getCurrentConnectionIndex(), 1);
    for (auto &m : f.members)
        m->clearCalls();

    f.group->setApplicationIdentifier(QStringLiteral("APP2"));
    // The identifier goes to all members, including the one whose identifier was reported invalid.
    QCOMPARE(f.member(2)->applicationIdentifier(), QStringLiteral("APP2"));

    // Members with an invalid application identifier are not opened.
    f.member(0)->setOpenResult(false);
    f.member(1)->setOpenResult(false);
    // open() fails only if no member could be opened; below, one success out of two is enough.
    QVERIFY(!f.group->open());
    QCOMPARE(f.callCounts(CallType::Open), QStringLiteral("1,1,0"));
    f.member(1)->setOpenResult(true);
    QVERIFY(f.group->open());

    f.group->valueChanged(nullptr);
    f.group->requestEventsUpdate(nullptr);
    // Value changes and event updates go to the current member alone, while a change of the active
    // items goes to all three.
    QCOMPARE(f.callCounts(CallType::ValueChanged), QStringLiteral("0,1,0"));
    QCOMPARE(f.callCounts(CallType::RequestEventsUpdate), QStringLiteral("0,1,0"));
    f.group->activeChanged(nullptr);
    QCOMPARE(f.callCounts(CallType::ActiveChanged), QStringLiteral("1,1,1"));

    f.group->close();
    // Unlike open(), close() also reaches the member with the invalid identifier.
    QCOMPARE(f.callCounts(CallType::Close), QStringLiteral("1,1,1"));
}

// At most one member is active: the current one, and only while the group is active itself.
void tst_QZRedundantConnection::activeFlag()
{
    Fixture f(3);
    f.run("c0 c1 c2");
    QVERIFY(f.member(0)->isActive());

    f.group->setActive(false);
    QVERIFY(!f.group->isActive());
    for (auto &m : f.members)
        QVERIFY(!m->isActive());

    // A switch while inactive hands the flag on unchanged.
    f.run("l2=4");
    QCOMPARE(f.group->getCurrentConnectionIndex(), 2);
    QVERIFY(!f.member(2)->isActive());

    f.group->setActive(true);
    // The flag goes to the member chosen while the group was inactive, not to the one that was
    // active before.
    QVERIFY(f.member(2)->isActive());
    QVERIFY(!f.member(0)->isActive());
    QVERIFY(!f.member(1)->isActive());
}

void tst_QZRedundantConnection::readableName()
{
    Group group;
    TestConnection a(QStringLiteral("10.0.0.1/Pellex"));
    TestConnection b(QStringLiteral("10.0.0.2/Pellex"));
    group.addConnection(&a);
    group.addConnection(&b);
    // Names are joined with a slash and may contain slashes themselves, so the result is for
    // display and cannot be split back into members.
    QCOMPARE(group.getReadableName(),
             QStringLiteral("RedundantConnection(10.0.0.1/Pellex/10.0.0.2/Pellex)"));
}

void tst_QZRedundantConnection::randomScripts()
{
    // Seeded random scripts: nothing crashes or reads freed memory, the group
    // repeats its current member, and every request and login ends once at most.
    const QStringList memberOps = {QStringLiteral("c"), QStringLiteral("p"), QStringLiteral("d"),
                                   QStringLiteral("l"), QStringLiteral("i"), QStringLiteral("s"),
                                   QStringLiteral("f"), QStringLiteral("a"), QStringLiteral("e"),
                                   QStringLiteral("t"), QStringLiteral("k")};
    const QStringList groupOps = {QStringLiteral("L"), QStringLiteral("U"), QStringLiteral("q"),
                                  QStringLiteral("x"), QStringLiteral("O"), QStringLiteral("C"),
                                  QStringLiteral("F"), QStringLiteral("W"), QStringLiteral("A")};
    // The fixed seed gives the same scripts on every run, so a failure can be repeated.
    QRandomGenerator random(20261217);
    for (int run = 0; run < 300; ++run) {
        Fixture f(3);
        int requests = 0;
        int logins = 0;
        QStringList script;
        for (int n = 0; n < 40; ++n) {
            QString token;
            if (random.bounded(3) == 0) {
                token = groupOps.at(random.bounded(int(groupOps.size())));
            } else {
                token = memberOps.at(random.bounded(int(memberOps.size())));
                // Three out of four k tokens become d. That leaves about one destruction in 66
                // tokens, or 0.6 per script of 40, so many scripts keep their members long enough
                // to reach other cases.
                if (token == QLatin1String("k") && random.bounded(4) != 0)
                    token = QStringLiteral("d");
                token += QString::number(random.bounded(3));
                if (token.startsWith(QLatin1Char('l')))
                    token += QLatin1Char('=') + QString::number(random.bounded(4));
                else if (token.startsWith(QLatin1Char('a')))
                    token += QLatin1Char('=') + QString(QChar('A' + random.bounded(3)));
            }
            script << token;
            // Adds 1 for each q, an upper limit for the ends that may have been reported so far; a
            // request still open makes the sum smaller.
            requests += token == QLatin1String("q");
            logins += token == QLatin1String("L") || token == QLatin1String("U");
            f.run(token);
            if (QTest::currentTestFailed())
                return;

            // The whole script up to this token, in the fixture's own notation, so a failing one
            // can be copied into a table row.
            const QString context = script.join(QLatin1Char(' '));
            QVERIFY2(f.receivedSpy.count() + f.failedSpy.count() <= requests, qPrintable(context));
            QVERIFY2(f.loginSuccessSpy.count() + f.loginFailedSpy.count() <= logins,
                     qPrintable(context));
            const int current = f.group->getCurrentConnectionIndex();
            // The index stays valid even with all three members destroyed, as they keep their
            // places.
            QVERIFY2(current >= 0, qPrintable(context));
            // Null when the current member has been destroyed; there is then nothing to compare
            // the group with.
            if (const QZDeviceConnection *member = f.group->getCurrentConnection()) {
                QVERIFY2(f.group->getState() == member->getState(), qPrintable(context));
                QVERIFY2(f.group->getSecurityLevel() == member->getSecurityLevel(),
                         qPrintable(context));
            }
        }
    }
}

// Creates a core application without a user interface, which the event filter and the posted
// events need. The moc file has to be included here because the test class is defined in a source
// file and not in a header.
QTEST_GUILESS_MAIN(tst_QZRedundantConnection)
#include "tst_qzredundantconnection.moc"
