// Charts in a program without a QApplication (qml, qmlscene, qmlplugindump run
// a QGuiApplication): every chart type loads as an empty, inert item with a QML
// warning, takes its settings and its series without crashing, and draws
// nothing. This test links no widgets, so QTEST_MAIN runs a QGuiApplication.

#include "qmltestview.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QRegularExpression>
#include <QTest>

#include <memory>

class tst_QZChartsGuiApp : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();

    void inertChart_data();
    void inertChart();

private:
    std::unique_ptr<QmlTestView> m_view;
};

void tst_QZChartsGuiApp::cleanup()
{
    if (m_view)
        m_view->saveGrabIfFailed();
    m_view.reset();
}

void tst_QZChartsGuiApp::inertChart_data()
{
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<QByteArray>("body");

    // Settings of the chart base, of each chart type, and the series each takes.
    const QByteArray common = "title: \"Chart\"; xAxisTitle: \"t\"; backgroundColor: \"blue\"; "
                              "legendVisible: true; verticalGridLines: 7; titleFont.pixelSize: 20\n";
    QTest::newRow("ATrendChart") << QByteArray("ATrendChart")
                                 << common + "timeWindowWidth: 30; redrawPeriod: 1; freeze: false\n"
                                             "LineTrendSeries { name: \"a\" }\n"
                                             "SplineTrendSeries { name: \"b\" }\n";
    QTest::newRow("ATrendChart frozen") << QByteArray("ATrendChart") << common + "freeze: true\n";
    QTest::newRow("AXYChart") << QByteArray("AXYChart")
                              << common + "xMin: -5; xMax: 50; yMin: 1; yMax: 9; yAxisTitle: \"y\"; "
                                          "horizontalGridLines: 3\n"
                                          "LineXYSeries { boundaryTitle: \"a\"; Point {} }\n"
                                          "SplineXYSeries { boundaryTitle: \"b\" }\n"
                                          "WorkPoint { workPointTitle: \"w\"; Point {} }\n";
    QTest::newRow("AXYChart empty") << QByteArray("AXYChart") << QByteArray();
}

void tst_QZChartsGuiApp::inertChart()
{
    QFETCH(QByteArray, type);
    QFETCH(QByteArray, body);

    QVERIFY(!QGuiApplication::instance()->inherits("QApplication"));
    // The warning names the QML location and the type, and says what is missing.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral(":4:5: QML %1: charts need a QApplication, the program "
                                                           "runs a QGuiApplication: the chart stays empty$")
                                                .arg(QString::fromLatin1(type))));
    m_view = std::make_unique<QmlTestView>();
    QmlTestView &view = *m_view;
    const QByteArray qml = "import QtQuick 2.0\nimport Zarvel 1.0\nRectangle { width: 200; height: 150; "
                           "color: \"#00ff00\"\n    "
                           + type + " { objectName: \"chart\"; anchors.fill: parent\n" + body + "    }\n}\n";
    QVERIFY2(view.loadText(qml), qPrintable(view.errors()));
    auto *chart = view.find<QQuickItem>(QStringLiteral("chart"));
    QVERIFY(chart);

    // Inert: no chart settings kept, nothing valid, nothing drawn.
    QCOMPARE(chart->property("title").toString(), QString());
    QCOMPARE(chart->property("error").toBool(), true);

    // Changes after loading, hiding and showing, resizing: still inert.
    QVERIFY(chart->setProperty("title", QStringLiteral("Later")));
    QVERIFY(chart->setProperty("xAxisTitle", QStringLiteral("later")));
    chart->setVisible(false);
    chart->setVisible(true);
    chart->setSize(QSizeF(120, 90));
    if (type == "ATrendChart")
        QVERIFY(chart->setProperty("freeze", !chart->property("freeze").toBool()));
    QCOMPARE(chart->property("title").toString(), QString());

    // The window shows only the rectangle under the chart.
    const QImage image = view.grab();
    QCOMPARE(image.pixelColor(10, 10), QColor(0, 255, 0));
    QCOMPARE(image.pixelColor(100, 75), QColor(0, 255, 0));
    QCOMPARE(image.pixelColor(190, 140), QColor(0, 255, 0));
}

QTEST_MAIN(tst_QZChartsGuiApp)
#include "tst_qzchartsguiapp.moc"
