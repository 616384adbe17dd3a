/*
 * Tests the list model that offers QZError objects to views, with one row per error and one role
 * each for time, code, message and source. A list goes in through setErrorList or the constructor
 * and is read back through rowCount and data. The model keeps its own copy, and each list passed
 * to setErrorList replaces the old one with a full reset.
 */
#include "qzerrorlistmodel.h"

#include <QAbstractItemModelTester>
#include <QtTest>

class tst_QZErrorListModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void emptyModel();
    void roleNames();
    void data_data();
    void data();
    void wrapperShowsInnerMessage();
    void setErrorListResets();
    void constructedWithList();
};

void tst_QZErrorListModel::emptyModel()
{
    QZErrorListModel model;
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(!model.data(model.index(0), QZErrorListModel::MessageRole).isValid());
    QVERIFY(model.errorList().isEmpty());
}

void tst_QZErrorListModel::roleNames()
{
    QZErrorListModel model;
    const QHash<int, QByteArray> names = model.roleNames();
    QCOMPARE(names.size(), 4);
    // Qt Quick delegates look roles up by these names, so a renamed role breaks them without any
    // compile error.
    QCOMPARE(names.value(33), QByteArray("datetime"));
    QCOMPARE(names.value(34), QByteArray("code"));
    QCOMPARE(names.value(35), QByteArray("message"));
    QCOMPARE(names.value(36), QByteArray("source"));
    QCOMPARE(int(QZErrorListModel::DateTimeRole), 33);
}

void tst_QZErrorListModel::data_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("role");
    QTest::addColumn<QVariant>("expected");

    // The test fills the model with codes 2, 3 and 4 and sources s0 to s2, so row 0 gives code 2
    // and row 1 gives s1.
    QTest::newRow("code of row 0") << 0 << 34 << QVariant(2);
    QTest::newRow("message of row 2") << 2 << 35 << QVariant(QStringLiteral("third"));
    QTest::newRow("source of row 1") << 1 << 36 << QVariant(QStringLiteral("s1"));
    QTest::newRow("display role is empty") << 2 << int(Qt::DisplayRole) << QVariant();
    QTest::newRow("role 37 is empty") << 0 << 37 << QVariant();
    // With three errors the last row is 2, so both 3 and -1 must give an invalid QVariant instead
    // of reading outside the list.
    QTest::newRow("row past the end") << 3 << 35 << QVariant();
    QTest::newRow("negative row") << -1 << 35 << QVariant();
}

void tst_QZErrorListModel::data()
{
    QFETCH(int, row);
    QFETCH(int, role);
    QFETCH(QVariant, expected);

    QList<QZError> errors{
        QZError(QZError::ErrorCode(2), QStringLiteral("first"), QStringLiteral("s0")),
        QZError(QZError::ErrorCode(3), QStringLiteral("second"), QStringLiteral("s1")),
        QZError(QZError::ErrorCode(4), QStringLiteral("third"), QStringLiteral("s2")),
    };
    QZErrorListModel model;
    model.setErrorList(errors);
    QCOMPARE(model.rowCount(), 3);
    // An index from another model or row outside: built by hand.
    const QModelIndex index = model.index(row, 0);
    QCOMPARE(model.data(index, role), expected);
}

void tst_QZErrorListModel::wrapperShowsInnerMessage()
{
    const QZError inner(QZError::ErrorCode(4), QStringLiteral("Request timed out"),
                        QStringLiteral("link"));
    const QZError wrapper(inner, QStringLiteral("device"));
    QZErrorListModel model({wrapper}, nullptr);
    const QModelIndex i = model.index(0);
    // The code is the wrapper's own 1, while the message comes from the inner error, so the code
    // and the text of one row can belong to different levels.
    QCOMPARE(model.data(i, QZErrorListModel::CodeRole), QVariant(1));
    QCOMPARE(model.data(i, QZErrorListModel::MessageRole), QVariant(QStringLiteral("Request timed out")));
    QCOMPARE(model.data(i, QZErrorListModel::SourceRole), QVariant(QStringLiteral("device\nlink")));
    QCOMPARE(model.data(i, QZErrorListModel::DateTimeRole).toDateTime(), wrapper.getDateTime());
    QCOMPARE(model.data(i, QZErrorListModel::DateTimeRole).typeId(), QMetaType::QDateTime);
}

void tst_QZErrorListModel::setErrorListResets()
{
    QZErrorListModel model;
    // The tester must be attached before the first change: it checks the model's consistency as
    // signals arrive and reports a breach as a failure of this test.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy aboutToReset(&model, &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QList<QZError> errors{QZError(QZError::ErrorCode(5), QStringLiteral("x"))};
    model.setErrorList(errors);
    model.setErrorList(errors); // the same list is announced again
    QCOMPARE(aboutToReset.count(), 2);
    QCOMPARE(reset.count(), 2);
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.rowCount(model.index(0)), 0); // no children
    errors.clear();
    QCOMPARE(model.rowCount(), 1); // the model holds its own copy
    model.setErrorList({});
    QCOMPARE(model.rowCount(), 0);
}

void tst_QZErrorListModel::constructedWithList()
{
    QObject parent;
    // The parent on the stack owns the model and deletes it when the test ends, so no delete is
    // needed.
    auto *model = new QZErrorListModel({QZError(QZError::ErrorCode(7), QStringLiteral("s"))}, &parent);
    QCOMPARE(model->parent(), &parent);
    QCOMPARE(model->errorList().size(), 1);
    QCOMPARE(model->data(model->index(0), QZErrorListModel::MessageRole),
             QVariant(QStringLiteral("Unknown error 7")));
}

QTEST_GUILESS_MAIN(tst_QZErrorListModel)
#include "tst_qzerrorlistmodel.moc"
