// EnumerationModel from QML: declared elements, an enumeration of the
// definition, translation in both directions and resets on element changes.

#include "qmltestview.h"
#include "qzdeclarativeenumerationlistmodel.h"

#include <QAbstractItemModelTester>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

using Model = QZDeclarativeEnumerationListModel;

// These are rows 0 to 2. The name On stands twice, with values 1 and 7, so a search for it has two
// candidates, while each value occurs once. The expected results below depend on this order.
const QByteArray elements = "  Enumeration { name: \"Off\"; value: 0 }\n"
                            "  Enumeration { name: \"On\"; value: 1 }\n"
                            "  Enumeration { name: \"On\"; value: 7 }\n";

} // namespace

// Builds an EnumerationModel from QML text and checks its answers through the C++ interface, with
// a fresh engine for every test function and data row. init() makes the engine, create() turns a
// model body into an object held by m_root, and the tests work on the returned pointer. Rows come
// from the declared elements or from the enumeration bound to sidEnumeration, and getError() tells
// the two failure states apart. fromQmlView() goes through a QmlTestView instead.
class tst_QZEnumerationModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void declaredElements();
    void searches_data();
    void searches();
    void validEnumerationWins();
    void invalidEnumeration();
    void elementChangeResets();
    void fromQmlView();

private:
    Model *create(const QByteArray &body);

    // Declared before m_root: members are destroyed in reverse order, so the QML object goes while
    // its engine still exists.
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QObject> m_root;
};

void tst_QZEnumerationModel::init()
{
    // The object of the previous row goes first, because the assignment below destroys the old
    // engine and a QML object must not outlive it.
    m_root.reset();
    m_engine = std::make_unique<QQmlEngine>();
    m_engine->addImportPath(QStringLiteral(ZARVEL_QML_IMPORT_DIR));
}

// The result belongs to m_root and stays valid until the next create() or init(). It is null when
// the text does not compile or its root is no Model, so callers check it before use.
Model *tst_QZEnumerationModel::create(const QByteArray &body)
{
    QQmlComponent component(m_engine.get());
    // The URL only serves as the base for relative URLs in the text; nothing is read from it.
    component.setData("import QtQml 2.0\nimport Zarvel 1.0\n" + body,
                      QUrl(QStringLiteral("file:///enumeration/model.qml")));
    m_root.reset(component.create());
    if (!m_root)
        qWarning() << component.errorString();
    return qobject_cast<Model *>(m_root.get());
}

void tst_QZEnumerationModel::declaredElements()
{
    Model *model = create("EnumerationModel {\n" + elements + "}\n");
    QVERIFY(model);
    // The tester checks the model's consistency at once and again on its change signals, and
    // reports a violation as a test failure.
    QAbstractItemModelTester tester(model);
    QCOMPARE(model->objectName(), QStringLiteral("enumerationModel"));
    QCOMPARE(model->rowCount(), 3);
    QCOMPARE(model->data(0, Model::NameRole).toString(), QStringLiteral("Off"));
    // Row 5 lies past the last row, 2. The name falls back to a placeholder text, the value to an
    // invalid variant.
    QCOMPARE(model->data(5, Model::NameRole).toString(), QStringLiteral("???"));
    QVERIFY(!model->data(5, Model::ValueRole).isValid());
    QCOMPARE(model->roleNames().value(33), QByteArray("name"));
    QCOMPARE(model->roleNames().value(34), QByteArray("value"));
    QVERIFY(!model->getError());
}

void tst_QZEnumerationModel::searches_data()
{
    // A streamed cell must have exactly its column's type, hence the int() around the roles and
    // the QVariant around plain values.
    QTest::addColumn<int>("searchRole");
    QTest::addColumn<QVariant>("searchValue");
    QTest::addColumn<int>("role");
    QTest::addColumn<QVariant>("result");
    QTest::newRow("name to value, last duplicate wins") << int(Model::NameRole) << QVariant(QStringLiteral("On"))
                                                         << int(Model::ValueRole) << QVariant(7);
    // No element is named 7, so the text is taken as a number and matches the third element's
    // value. The text 9 in the next row is a number too, but no element has that value.
    QTest::newRow("text that is a value") << int(Model::NameRole) << QVariant(QStringLiteral("7"))
                                          << int(Model::ValueRole) << QVariant(7);
    QTest::newRow("text that is nothing") << int(Model::NameRole) << QVariant(QStringLiteral("9"))
                                          << int(Model::ValueRole) << QVariant();
    QTest::newRow("unknown name to name") << int(Model::NameRole) << QVariant(QStringLiteral("Auto"))
                                          << int(Model::NameRole) << QVariant(QStringLiteral("???"));
    QTest::newRow("value to name") << int(Model::ValueRole) << QVariant(1) << int(Model::NameRole)
                                   << QVariant(QStringLiteral("On"));
    QTest::newRow("unknown value to name") << int(Model::ValueRole) << QVariant(99) << int(Model::NameRole)
                                           << QVariant(QStringLiteral("???"));
    QTest::newRow("other search role") << 5 << QVariant(1) << int(Model::NameRole) << QVariant();
}

void tst_QZEnumerationModel::searches()
{
    QFETCH(int, searchRole);
    QFETCH(QVariant, searchValue);
    QFETCH(int, role);
    QFETCH(QVariant, result);
    Model *model = create("EnumerationModel {\n" + elements + "}\n");
    QVERIFY(model);
    QCOMPARE(model->search(Model::Roles(searchRole), searchValue, Model::Roles(role)), result);
}

void tst_QZEnumerationModel::validEnumerationWins()
{
    Model *model = create("EnumerationModel {\n"
                          "  property Device dev: Device { sid: SidFile { fileName: \""
                          + QmlTestView::dataUrl(QStringLiteral("panel.xml")).toString().toUtf8()
                          + "\" } }\n"
                            "  sidEnumeration: dev.getEnumeration(\"Panel.Mode\")\n"
                          + elements + "}\n");
    QVERIFY(model);
    // Both sources hold three entries, so the count does not tell them apart. Row 2 does: Auto in
    // the definition, On among the elements.
    QCOMPARE(model->count(), 3);
    QCOMPARE(model->data(2, Model::NameRole).toString(), QStringLiteral("Auto"));
    QCOMPARE(model->data(3, Model::NameRole).toString(), QStringLiteral("Unknown"));
    QCOMPARE(model->search(Model::ValueRole, 2, Model::NameRole).toString(), QStringLiteral("Auto"));
    QVERIFY(!model->getError());
}

void tst_QZEnumerationModel::invalidEnumeration()
{
    Model *model = create("EnumerationModel {\n"
                          "  property Device dev: Device {}\n"
                          "  sidEnumeration: dev.getEnumeration(\"Panel.Nothing\")\n"
                          + elements + "}\n");
    QVERIFY(model);
    // The device has no sid, so the lookup gives no valid enumeration. Rows and names still come
    // from the elements, but values and the search by name give invalid variants, even for the
    // declared On.
    QVERIFY(model->getError());
    QCOMPARE(model->count(), 3);
    QCOMPARE(model->data(1, Model::NameRole).toString(), QStringLiteral("On"));
    QVERIFY(!model->data(1, Model::ValueRole).isValid());
    QVERIFY(!model->search(Model::NameRole, QStringLiteral("On"), Model::ValueRole).isValid());
}

void tst_QZEnumerationModel::elementChangeResets()
{
    Model *model = create("EnumerationModel {\n" + elements + "}\n");
    QVERIFY(model);
    QSignalSpy reset(model, &QAbstractItemModel::modelReset);
    auto *element = model->findChild<QZDeclarativeEnumerationElement *>();
    QVERIFY(element);
    // Renamed differs from every declared name, so whichever element findChild() returns, this is
    // a real change. Writing back the present value below is none, and the count stays at 1.
    element->setName(QStringLiteral("Renamed"));
    QCOMPARE(reset.count(), 1);
    element->setValue(element->getValue());
    QCOMPARE(reset.count(), 1);
}

void tst_QZEnumerationModel::fromQmlView()
{
    QmlTestView view;
    // itemAt() has no change signal of its own, so the binding reads list.count to be evaluated
    // again once the delegates exist. The delegates read name and value, the model's role names.
    QVERIFY2(view.loadText("import QtQuick 2.0\nimport Zarvel 1.0\n"
                           "Item { width: 60; height: 60\n"
                           "  property string second: list.count > 1 ? list.itemAt(1).text : \"\"\n"
                           "  property var looked: model.search(EnumerationModel.ValueRole, 7, EnumerationModel.NameRole)\n"
                           "  Column { Repeater { id: list; model: EnumerationModel { id: model\n"
                           + elements + " }\n"
                                        "    Text { text: name + \"=\" + value } } } }\n"),
             qPrintable(view.errors()));
    QCOMPARE(view.rootObject()->property("second").toString(), QStringLiteral("On=1"));
    QCOMPARE(view.rootObject()->property("looked").toString(), QStringLiteral("On"));
}

QTEST_MAIN(tst_QZEnumerationModel)
#include "tst_qzenumerationmodel.moc"
