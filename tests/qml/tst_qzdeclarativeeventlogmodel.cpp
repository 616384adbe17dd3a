// The event-log model on generated files: sizes around the cache window,
// invalid and over-long lines, CRLF, growth while a view shows the last page,
// truncation, replacement and removal of the file, and the roles from QML.

#include "qmltestview.h"
#include "qzdeclarativeeventlogmodel.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Milliseconds allowed to the QTRY checks that wait for the model to notice a file change. The
// tests set a poll interval of 100, so this leaves ample room on a slow machine; a passing check
// returns as soon as its condition holds.
constexpr int wait = 10000;

// Builds one well-formed log line whose fields all derive from n, so a test can tell from a row's
// text which line it came from. For n = 75 the result is "2021-Mar-20 10:01:15.075,Src75,Event
// 75,u,0". The day changes with n % 28, so the times do not ascend over a long file; rows are
// expected in line order, not in time order.
QByteArray eventLine(int n)
{
    // %5 stands twice in the pattern and one arg() call fills both places, so six arguments serve
    // seven places and source and description carry the same number.
    return QStringLiteral("2021-Mar-%1 10:%2:%3.%4,Src%5,Event %5,u,%6\n")
        .arg(n % 28 + 1, 2, 10, QLatin1Char('0'))
        .arg(n / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(n % 60, 2, 10, QLatin1Char('0'))
        .arg(n % 1000, 3, 10, QLatin1Char('0'))
        .arg(n)
        .arg(n % 5)
        .toUtf8();
}

// Joins the lines from, from + 1 and so on up to from + count - 1. A count of 0 gives an empty
// array, which the "0 lines" case relies on to create an empty file.
QByteArray eventLines(int from, int count)
{
    QByteArray bytes;
    for (int n = from; n < from + count; ++n)
        bytes += eventLine(n);
    return bytes;
}

// With the default mode an existing file is emptied first, since WriteOnly alone implies
// truncation in QFile; pass Append to make the log grow. The file is closed on return, which
// flushes the data before the model looks at it. A failed open or a short write gives false, so
// callers wrap the call in QVERIFY.
bool writeFile(const QString &path, const QByteArray &bytes, QIODevice::OpenMode mode = QIODevice::WriteOnly)
{
    QFile file(path);
    return file.open(mode) && file.write(bytes) == bytes.size();
}

// Counts the warnings that match a pattern while it lives; the others go on
// to the handler before it.
class WarningCounter
{
public:
    // Pattern and count are set before the handler is installed, so no message is judged by values
    // left from an earlier counter. The state is static because Qt takes a plain function as
    // message handler; two counters alive at once would therefore share it and must be avoided.
    explicit WarningCounter(const QString &pattern)
    {
        s_pattern = QRegularExpression(pattern);
        s_count = 0;
        s_previous = qInstallMessageHandler(&WarningCounter::handle);
    }
    // Puts back the handler found at construction, so that messages after this scope reach it
    // directly again.
    ~WarningCounter() { qInstallMessageHandler(s_previous); }
    int count() const { return s_count; }

private:
    // A matching warning is swallowed as well as counted. A message of another type goes on even
    // when its text matches.
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (type == QtWarningMsg && s_pattern.match(message).hasMatch())
            ++s_count;
        else
            s_previous(type, context, message);
    }
    static inline QRegularExpression s_pattern;
    static inline int s_count = 0;
    static inline QtMessageHandler s_previous = nullptr;
};

// Reads through the overload that takes a row and a role, without a model index. A line that could
// not be parsed reads as "?", while an invalid variant would turn into an empty string here.
QString description(const QZDeclarativeEventLogModel &model, int row)
{
    return model.data(row, QZDeclarativeEventListModel::Description).toString();
}

} // namespace

// QtTest runs the private slots as tests, apart from the special names: init() runs ahead of each
// test and of each data row, and sizes_data() feeds sizes().
class tst_QZDeclarativeEventLogModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void notLoaded();
    void notLocalFile();
    void sizes_data();
    void sizes();
    void fieldsOfOneLine();
    void invalidAndLongLines();
    void malformedLineWarnedOnce();
    void crlfEndings();
    void windowAroundTheLine();
    void cacheSizeMinimum();
    void reversedOrder();
    void appendWhileViewShowsLastPage();
    void appendCompletesLastLine();
    void truncationAndReplacement();
    void removalAndReturn();
    void rolesFromQml();

private:
    // Owns the directory of the current test. Assigning a new one in init() destroys the old one
    // and its files.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Just a path: the file does not exist until a test writes it.
    QString m_path;
};

// A fresh directory per run keeps a test from seeing a log left by the one before, such as the
// five different sizes written by sizes().
void tst_QZDeclarativeEventLogModel::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_path = m_dir->filePath(QStringLiteral("ae_eventlog.csv"));
}

// Pins the state before a file is set: a model without a log counts as an error, not as an empty
// log. Two defaults matter to the other tests: the cache size of 10, and the reversed order, which
// tests that expect row n to be line n have to switch off.
void tst_QZDeclarativeEventLogModel::notLoaded()
{
    QZDeclarativeEventLogModel model;
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(model.getError());
    QCOMPARE(model.getErrorMessage(), QStringLiteral("Event Log not loaded"));
    QVERIFY(model.getReadOnly());
    QVERIFY(!model.getSecurityLock());
    QVERIFY(!model.getActive());
    QCOMPARE(model.getCacheSize(), 10);
    QVERIFY(model.getReversedOrder());
    QCOMPARE(model.objectName(), QStringLiteral("eventModel"));
}

// A URL that is not a local file is refused at once, with the full URL in the message and no rows.
void tst_QZDeclarativeEventLogModel::notLocalFile()
{
    QZDeclarativeEventLogModel model;
    model.setLogFile(QUrl(QStringLiteral("http://example.invalid/ae_eventlog.csv")));
    QVERIFY(model.getError());
    QCOMPARE(model.getErrorMessage(), QStringLiteral("Cannot open specified event log file "
                                                     "(http://example.invalid/ae_eventlog.csv)"));
    QCOMPARE(model.rowCount(), 0);
}

// The sizes are chosen for the cache size of 5 used in sizes(). A window spans three blocks, so 15
// lines fit in one, 16 need a fourth block, and 101 make 20 full blocks and one with a single
// line.
void tst_QZDeclarativeEventLogModel::sizes_data()
{
    QTest::addColumn<int>("lines");
    QTest::newRow("0 lines") << 0;
    QTest::newRow("one line") << 1;
    QTest::newRow("one cache window") << 15;
    QTest::newRow("window plus one") << 16;
    QTest::newRow("several windows") << 101;
}

void tst_QZDeclarativeEventLogModel::sizes()
{
    QFETCH(int, lines);
    QVERIFY(writeFile(m_path, eventLines(0, lines)));
    QZDeclarativeEventLogModel model;
    // Attached before the file is set, so the tester also follows the change from the empty model
    // to the loaded one. In QtTest mode a broken model rule fails the test.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setCacheSize(5);
    model.setReversedOrder(false);
    model.setLogFile(QUrl::fromLocalFile(m_path));
    QVERIFY(!model.getError());
    QCOMPARE(model.getErrorMessage(), QString());
    QCOMPARE(model.rowCount(), lines);
    // Every row, forwards and backwards, across window moves.
    for (int row = 0; row < lines; ++row)
        QCOMPARE(description(model, row), QStringLiteral("Event %1").arg(row));
    // Going backwards makes the window move towards the start of the file. Id is the zero-based
    // line number, equal to the row here because the order is not reversed.
    for (int row = lines - 1; row >= 0; --row) {
        QCOMPARE(model.data(row, QZDeclarativeEventListModel::Id).toInt(), row);
        QCOMPARE(model.data(row, QZDeclarativeEventListModel::TBXSource).toString(), QStringLiteral("Src%1").arg(row));
    }
    // Both ends are out of range: the row just past the last one and -1. With 0 lines the first
    // check asks for row 0 of an empty model.
    QVERIFY(!model.data(lines, QZDeclarativeEventListModel::Description).isValid());
    QVERIFY(!model.data(-1, QZDeclarativeEventListModel::Description).isValid());
}

void tst_QZDeclarativeEventLogModel::fieldsOfOneLine()
{
    QVERIFY(writeFile(m_path, "2019-Jun-05 13:45:10.250,Src,Text,x,3\n"));
    QZDeclarativeEventLogModel model;
    model.setLogFile(QUrl::fromLocalFile(m_path));
    QCOMPARE(model.rowCount(), 1);
    const QDateTime time(QDate(2019, 6, 5), QTime(13, 45, 10, 250));
    // The role gives formatted text, not a QDateTime. Building the expected text with the same
    // default locale keeps the check independent of the month names on the machine.
    QCOMPARE(model.data(0, QZDeclarativeEventListModel::EventTime).toString(),
             QLocale().toString(time, QStringLiteral("hh:mm:ss.zzz d MMM yyyy")));
    QCOMPARE(model.data(0, QZDeclarativeEventListModel::TBXSource).toString(), QStringLiteral("Src"));
    QCOMPARE(model.data(0, QZDeclarativeEventListModel::Description).toString(), QStringLiteral("Text"));
    QCOMPARE(model.data(0, QZDeclarativeEventListModel::Severity).toInt(), 3);
    // The fourth field of the line, "x", does not show up as the category, which stays empty.
    QCOMPARE(model.data(0, QZDeclarativeEventListModel::Category).toString(), QString());
    // 39 is one past the highest role number read in rolesFromQml(), so it stands for an unknown
    // role.
    QVERIFY(!model.data(0, QZDeclarativeEventListModel::Roles(39)).isValid());
    // The same through the model index.
    QCOMPARE(model.data(model.index(0), QZDeclarativeEventListModel::Severity).toInt(), 3);
    QCOMPARE(model.roleNames().value(QZDeclarativeEventListModel::TBXSource), QByteArray("tbxSource"));
}

void tst_QZDeclarativeEventLogModel::invalidAndLongLines()
{
    // Bad lines are rows of their own: the rows after them keep their lines.
    QByteArray bytes = eventLine(0);
    bytes += "not an event\n";
    bytes += eventLine(2);
    // This line has the right five fields; its length alone, above the limit of 1023, makes it
    // bad.
    bytes += "2019-Jun-05 13:45:10.250,Src," + QByteArray(5000, 'x') + ",u,1\n";
    bytes += eventLine(4);
    // The comma inside the description makes six fields. The line is rejected as a whole rather
    // than read with shifted fields.
    bytes += "2019-Jun-05 13:45:10.250,Src,Te,xt,u,1\n";
    bytes += eventLine(6);
    // An empty line still takes a row. If it were skipped, "Event 8" would move up to row 7.
    bytes += "\n";
    bytes += eventLine(8);
    QVERIFY(writeFile(m_path, bytes));
    QZDeclarativeEventLogModel model;
    model.setReversedOrder(false);
    model.setCacheSize(5);
    // The expected messages must be announced before the model reads the lines. QtTest also fails
    // the test if an announced message does not come.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("line 2 does not have five")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("line 4 is longer than 1023")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("line 6 does not have five")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("line 8 does not have five")));
    model.setLogFile(QUrl::fromLocalFile(m_path));
    QCOMPARE(model.rowCount(), 9);
    const QStringList expected = {QStringLiteral("Event 0"), QStringLiteral("?"), QStringLiteral("Event 2"),
                                  QStringLiteral("?"),       QStringLiteral("Event 4"), QStringLiteral("?"),
                                  QStringLiteral("Event 6"), QStringLiteral("?"),       QStringLiteral("Event 8")};
    for (int row = 0; row < 9; ++row)
        QCOMPARE(description(model, row), expected.at(row));
    QCOMPARE(model.data(1, QZDeclarativeEventListModel::EventTime).toString(), QString());
    // A bad line still gives usable values: empty text for the time and 0 for the severity.
    QCOMPARE(model.data(1, QZDeclarativeEventListModel::Severity).toInt(), 0);
}

// A view scrolling back and forth reads a bad line again with every window
// that holds it; it is warned about once for the file, and again only when
// the file's contents changed.
void tst_QZDeclarativeEventLogModel::malformedLineWarnedOnce()
{
    QVERIFY(writeFile(m_path, eventLines(0, 2) + "not an event\n" + eventLines(3, 37)));
    QZDeclarativeEventLogModel model;
    model.setReversedOrder(false);
    model.setCacheSize(5);
    // Installed before the file is set, so a warning given during loading would be counted too.
    const WarningCounter warnings(QStringLiteral("line 3 does not have five"));
    model.setLogFile(QUrl::fromLocalFile(m_path));
    const int loads = model.cacheLoadCount();
    // The rows lie far enough apart to push row 2 out of the window. Row 2 loads it, 35 lies in
    // block 7 and loads again, the check of row 2 loads a third time, 38 a fourth and the check
    // after it a fifth; the second visit to 2 and the visit to 1 need no load.
    for (int row : {2, 35, 2, 38, 1}) {
        description(model, row);
        QCOMPARE(description(model, 2), QStringLiteral("?"));
    }
    QVERIFY(model.cacheLoadCount() >= loads + 5);
    // The same file indexed again, in other blocks.
    model.setCacheSize(6);
    QCOMPARE(description(model, 2), QStringLiteral("?"));
    QCOMPARE(warnings.count(), 1);

    // Other contents: a new file's line 3.
    QVERIFY(writeFile(m_path, eventLines(0, 2) + "not an event either\n" + eventLines(3, 20)));
    // The model is not active here, so it is the new cache size that makes it index the file again
    // and meet the changed contents.
    model.setCacheSize(7);
    // 2 + 1 + 20 lines.
    QCOMPARE(model.rowCount(), 23);
    QCOMPARE(description(model, 2), QStringLiteral("?"));
    QCOMPARE(description(model, 20), QStringLiteral("Event 20"));
    QCOMPARE(description(model, 2), QStringLiteral("?"));
    // One warning per version of the file, although row 2 was read twice from the second one, with
    // row 20 in between.
    QCOMPARE(warnings.count(), 2);
}

void tst_QZDeclarativeEventLogModel::crlfEndings()
{
    QByteArray bytes = eventLines(0, 12);
    bytes.replace("\n", "\r\n");
    QVERIFY(writeFile(m_path, bytes));
    QZDeclarativeEventLogModel model;
    model.setReversedOrder(false);
    model.setCacheSize(5);
    model.setLogFile(QUrl::fromLocalFile(m_path));
    QCOMPARE(model.rowCount(), 12);
    // Severity is the last field, so it is the one that a \r left on the line would end up in.
    for (int row = 0; row < 12; ++row)
        QCOMPARE(model.data(row, QZDeclarativeEventListModel::Severity).toInt(), row % 5);
}

void tst_QZDeclarativeEventLogModel::windowAroundTheLine()
{
    QVERIFY(writeFile(m_path, eventLines(0, 100)));
    QZDeclarativeEventLogModel model;
    model.setReversedOrder(false);
    model.setLogFile(QUrl::fromLocalFile(m_path));
    // Later checks compare with this base, so loads made while the file was being set do not
    // count.
    const int loads = model.cacheLoadCount();
    // Line 25 lies in block 2: the window holds blocks 1 to 3, lines 10 to 39.
    QCOMPARE(description(model, 25), QStringLiteral("Event 25"));
    QCOMPARE(model.cacheLoadCount(), loads + 1);
    QCOMPARE(description(model, 10), QStringLiteral("Event 10"));
    QCOMPARE(description(model, 39), QStringLiteral("Event 39"));
    QCOMPARE(model.cacheLoadCount(), loads + 1);
    QCOMPARE(description(model, 40), QStringLiteral("Event 40"));
    QCOMPARE(model.cacheLoadCount(), loads + 2);
    QCOMPARE(description(model, 5), QStringLiteral("Event 5"));
    QCOMPARE(model.cacheLoadCount(), loads + 3);
    // The index holds one file position per block, not per line: 100 lines in blocks of 10 give
    // 10.
    QVERIFY(model.info().contains(QStringLiteral("indexToPosMapSize=10")));
    QVERIFY(model.info().startsWith(QStringLiteral("QZDeclarativeEventLogModel(0x")));
    QVERIFY(model.info().contains(QStringLiteral("error=0, count=100, eventCacheSize=10")));
}

void tst_QZDeclarativeEventLogModel::cacheSizeMinimum()
{
    QVERIFY(writeFile(m_path, eventLines(0, 20)));
    QZDeclarativeEventLogModel model;
    model.setLogFile(QUrl::fromLocalFile(m_path));
    // Created after the file is set, so the reset caused by loading is not counted.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&model, &QZDeclarativeEventLogModel::cacheSizeChanged);
    // Values below 5 are raised to 5, and the new block size means one new index and one reset.
    model.setCacheSize(3);
    QCOMPARE(model.getCacheSize(), 5);
    QCOMPARE(resets.count(), 1);
    // 3 differs from the stored 5: indexed again.
    model.setCacheSize(3);
    QCOMPARE(resets.count(), 2);
    QCOMPARE(changed.count(), 2);
    // Equal to the stored size, so nothing is indexed and no reset follows. The 20 lines in blocks
    // of 5 then give the 4 positions checked below.
    model.setCacheSize(5);
    QCOMPARE(resets.count(), 2);
    QVERIFY(model.info().contains(QStringLiteral("indexToPosMapSize=4")));
}

void tst_QZDeclarativeEventLogModel::reversedOrder()
{
    QVERIFY(writeFile(m_path, eventLines(0, 100)));
    QZDeclarativeEventLogModel model;
    model.setLogFile(QUrl::fromLocalFile(m_path));
    QCOMPARE(model.data(0, QZDeclarativeEventListModel::Id).toInt(), 99);
    QCOMPARE(description(model, 0), QStringLiteral("Event 99"));
    QCOMPARE(description(model, 99), QStringLiteral("Event 0"));
    QSignalSpy layout(&model, &QAbstractItemModel::layoutChanged);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    model.setReversedOrder(false);
    // Changing the order alters neither the file nor the row count, so it is announced as a layout
    // change and not as a reset.
    QCOMPARE(layout.count(), 1);
    QCOMPARE(resets.count(), 0);
    QCOMPARE(description(model, 0), QStringLiteral("Event 0"));
}

void tst_QZDeclarativeEventLogModel::appendWhileViewShowsLastPage()
{
    QVERIFY(writeFile(m_path, eventLines(0, 200)));
    QmlTestView view;
    // Must be set before the QML is loaded, because the logFile binding reads logUrl.
    view.engine()->rootContext()->setContextProperty(QStringLiteral("logUrl"), QUrl::fromLocalFile(m_path));
    QVERIFY2(view.loadText("import QtQuick 2.0\nimport Zarvel 1.0\n"
                           "Item { width: 300; height: 200\n"
                           "  EventLogModel { id: log; objectName: 'log'; logFile: logUrl; reversedOrder: false;"
                           " cacheSize: 5 }\n"
                           "  ListView { id: list; objectName: 'list'; anchors.fill: parent; model: log\n"
                           "    delegate: Text { height: 20; text: description } }\n"
                           "}\n"),
             qPrintable(view.errors()));
    auto *model = view.find<QZDeclarativeEventLogModel>(QStringLiteral("log"));
    auto *list = view.find<QQuickItem>(QStringLiteral("list"));
    QVERIFY(model && list);
    model->setPollInterval(100);
    model->setActive(true);
    QVERIFY(model->getActive());
    QCOMPARE(list->property("count").toInt(), 200);
    // Delegates of 20 in a view of height 200 show ten rows at a time, so the view now rests on
    // rows 190 to 199 while the file grows.
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    QTRY_VERIFY(list->property("atYEnd").toBool());

    // The spies start after loading: what follows must reach the view as inserted rows, since a
    // reset would make it start over.
    QSignalSpy resets(model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    QVERIFY(writeFile(m_path, eventLines(200, 3), QIODevice::Append));
    QTRY_COMPARE_WITH_TIMEOUT(list->property("count").toInt(), 203, wait);
    QCOMPARE(resets.count(), 0);
    QVERIFY(inserted.count() >= 1);
    // Argument 2 of rowsInserted is the last new row, 202 for 203 rows. The growth may come in
    // several signals, so the last one is checked and their number is left open.
    QCOMPARE(inserted.last().at(2).toInt(), 202);
    // The view has to move to the new end, as itemAtIndex() returns null for a row whose delegate
    // has not been created.
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    QTRY_VERIFY(list->property("atYEnd").toBool());
    QQuickItem *last = nullptr;
    QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, last), Q_ARG(int, 202));
    QVERIFY(last);
    QCOMPARE(last->property("text").toString(), QStringLiteral("Event 202"));
    // Steps of 7 are longer than a block of 5, so these reads pass through the whole file and
    // check that old and new positions in the index agree.
    for (int row = 0; row < 203; row += 7)
        QCOMPARE(description(*model, row), QStringLiteral("Event %1").arg(row));
    view.saveGrabIfFailed();
}

void tst_QZDeclarativeEventLogModel::appendCompletesLastLine()
{
    // The fifth line has three fields and no line end, as if the writer had been interrupted in
    // the middle of it.
    QByteArray bytes = eventLines(0, 4) + "2021-Mar-01 10:00:00.000,Src,Half";
    QVERIFY(writeFile(m_path, bytes));
    QZDeclarativeEventLogModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setPollInterval(100);
    // The half line is warned about once, when the model tester first reads it.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("line 5 does not have five")));
    model.setLogFile(QUrl::fromLocalFile(m_path));
    // The unfinished line counts as a row already. With the default reversed order it is row 0.
    QCOMPARE(model.rowCount(), 5);
    QCOMPARE(description(model, 0), QStringLiteral("?"));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    model.setActive(true);
    // The first bytes finish the old line, making it "Src,Half done,u,4" after the time; the rest
    // is a new line. The model must therefore read the last line again and not just add what
    // follows the old end.
    QVERIFY(writeFile(m_path, " done,u,4\n" + eventLine(5), QIODevice::Append));
    QTRY_COMPARE_WITH_TIMEOUT(model.rowCount(), 6, wait);
    // The completed line is reported as changed data on an existing row, while the new line raises
    // the count from 5 to 6.
    QTRY_VERIFY(changed.count() >= 1);
    QCOMPARE(resets.count(), 0);
    QCOMPARE(description(model, 0), QStringLiteral("Event 5"));
    QCOMPARE(description(model, 1), QStringLiteral("Half done"));
    QCOMPARE(model.data(1, QZDeclarativeEventListModel::Severity).toInt(), 4);
}

void tst_QZDeclarativeEventLogModel::truncationAndReplacement()
{
    QVERIFY(writeFile(m_path, eventLines(0, 50)));
    QZDeclarativeEventLogModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setReversedOrder(false);
    model.setPollInterval(100);
    model.setLogFile(QUrl::fromLocalFile(m_path));
    model.setActive(true);
    QCOMPARE(description(model, 49), QStringLiteral("Event 49"));

    // Truncated in place and written again, shorter.
    QVERIFY(writeFile(m_path, eventLines(100, 7), QIODevice::WriteOnly | QIODevice::Truncate));
    // The file went from 50 lines to 7, so positions indexed before may lie past its end. The
    // event numbers starting at 100 show that the rows come from the new contents.
    QTRY_COMPARE_WITH_TIMEOUT(model.rowCount(), 7, wait);
    QCOMPARE(description(model, 0), QStringLiteral("Event 100"));
    QCOMPARE(description(model, 6), QStringLiteral("Event 106"));

    // Replaced by another file, longer than the first: indexed anew, not
    // taken as an append.
    const QString other = m_dir->filePath(QStringLiteral("new.csv"));
    // Written under another name and then moved into place, so the model finds the new file
    // complete. The old one is removed first because QFile::rename() does not overwrite.
    QVERIFY(writeFile(other, eventLines(300, 60)));
    QVERIFY(QFile::remove(m_path));
    QVERIFY(QFile::rename(other, m_path));
    QTRY_COMPARE_WITH_TIMEOUT(model.rowCount(), 60, wait);
    QTRY_VERIFY_WITH_TIMEOUT(!model.getError(), wait);
    // By size alone, 60 lines after 7 would look like growth. Event 300 in row 0 proves that the
    // first lines were read again as well.
    QCOMPARE(description(model, 0), QStringLiteral("Event 300"));
    QCOMPARE(description(model, 59), QStringLiteral("Event 359"));
    // And followed from then on.
    QVERIFY(writeFile(m_path, eventLine(360), QIODevice::Append));
    QTRY_COMPARE_WITH_TIMEOUT(model.rowCount(), 61, wait);
    QCOMPARE(description(model, 60), QStringLiteral("Event 360"));
}

void tst_QZDeclarativeEventLogModel::removalAndReturn()
{
    QVERIFY(writeFile(m_path, eventLines(0, 5)));
    QZDeclarativeEventLogModel model;
    model.setPollInterval(100);
    model.setLogFile(QUrl::fromLocalFile(m_path));
    model.setActive(true);
    QCOMPARE(model.rowCount(), 5);
    QVERIFY(QFile::remove(m_path));
    // Losing the file empties the model and brings back the error state, with the same message
    // start as for a file that could not be opened.
    QTRY_COMPARE_WITH_TIMEOUT(model.rowCount(), 0, wait);
    QVERIFY(model.getError());
    QVERIFY(model.getErrorMessage().startsWith(QStringLiteral("Cannot open specified event log file (")));
    // While the file is missing the model polls for it, and this is checked before the file is
    // written again so that its return is picked up from that state.
    QTRY_VERIFY_WITH_TIMEOUT(model.isPolling(), wait);
    QVERIFY(writeFile(m_path, eventLines(10, 3)));
    QTRY_COMPARE_WITH_TIMEOUT(model.rowCount(), 3, wait);
    QVERIFY(!model.getError());
    // Inactive: no watching, no polling.
    model.setActive(false);
    QVERIFY(!model.isPolling());
    QVERIFY(!model.getActive());
}

void tst_QZDeclarativeEventLogModel::rolesFromQml()
{
    QVERIFY(writeFile(m_path, "2019-Jun-05 13:45:10.250,Src,Text,x,3\n"));
    QmlTestView view;
    view.engine()->rootContext()->setContextProperty(QStringLiteral("logUrl"), QUrl::fromLocalFile(m_path));
    // The roles are asked for by number, as QML code may do: 33 is the id, 35 the description, 36
    // the severity, 37 the category and 38 the source. Renumbering the enum would break such
    // callers without a compile error.
    QVERIFY2(view.loadText("import QtQuick 2.0\nimport Zarvel 1.0\n"
                           "Item { width: 100; height: 100\n"
                           "  EventLogModel { id: log; logFile: logUrl }\n"
                           "  property var roles: [log.data(0, 33), log.data(0, 35), log.data(0, 36),"
                           " log.data(0, 37), log.data(0, 38), log.error, log.readOnly, log.securityLock]\n"
                           "}\n"),
             qPrintable(view.errors()));
    const QVariantList roles = view.rootObject()->property("roles").toList();
    // Five roles and three flags. The size is checked first so that the at() calls below stay in
    // range.
    QCOMPARE(roles.size(), 8);
    QCOMPARE(roles.at(0).toInt(), 0);
    QCOMPARE(roles.at(1).toString(), QStringLiteral("Text"));
    QCOMPARE(roles.at(2).toInt(), 3);
    QCOMPARE(roles.at(3).toString(), QString());
    QCOMPARE(roles.at(4).toString(), QStringLiteral("Src"));
    QCOMPARE(roles.at(5).toBool(), false);
    QCOMPARE(roles.at(6).toBool(), true);
    QCOMPARE(roles.at(7).toBool(), false);
}

// The macro supplies main() with an application object, which the QML views and the waiting checks
// need. The moc include has to follow because the Q_OBJECT class is defined in this source file
// and not in a header.
QTEST_MAIN(tst_QZDeclarativeEventLogModel)
#include "tst_qzdeclarativeeventlogmodel.moc"
