// The QML examples of the documentation run as written: the guide's first
// application and the README's example are taken from the Markdown (the
// ```qml block after their marker comment), bound to a simulated control that
// serves the demo's interface definition, and must draw the control's
// temperature. Only the port is changed, to the simulator's.

#include "pellexsimulator.h"
#include "qmltestview.h"

#include <QFile>
#include <QQuickItem>
#include <QRegularExpression>
#include <QtTest>

namespace {

constexpr quint32 TemperatureHandle = 3001;

// The ```qml block that follows the marker comment in a Markdown file; empty
// when the marker or the block is missing.
QByteArray exampleAfter(const QString &markdownFile, const QByteArray &marker)
{
    QFile file(markdownFile);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    const QByteArray text = file.readAll();
    const qsizetype at = text.indexOf("<!-- " + marker + " -->");
    if (at < 0)
        return QByteArray();
    const QByteArray open = "```qml\n";
    const qsizetype begin = text.indexOf(open, at);
    if (begin < 0)
        return QByteArray();
    const qsizetype end = text.indexOf("\n```", begin + open.size());
    if (end < 0)
        return QByteArray();
    // Nothing but white space may stand between the marker and its block.
    if (!text.mid(at, begin - at).split('\n').mid(1).join().trimmed().isEmpty())
        return QByteArray();
    return text.mid(begin + open.size(), end - begin - open.size() + 1);
}

bool near(const QColor &a, const QColor &b, int tolerance)
{
    return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

class tst_GuideExamples : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void runsAsWritten_data();
    void runsAsWritten();
};

void tst_GuideExamples::runsAsWritten_data()
{
    QTest::addColumn<QString>("markdown");
    QTest::addColumn<QByteArray>("marker");

    QTest::newRow("guide: first application") << QStringLiteral(DOCS_DIR "/guide.md")
                                              << QByteArray("guide-example: first-application");
    QTest::newRow("README") << QStringLiteral(README_FILE) << QByteArray("readme-example");
}

void tst_GuideExamples::runsAsWritten()
{
    QFETCH(QString, markdown);
    QFETCH(QByteArray, marker);

    QByteArray qml = exampleAfter(markdown, marker);
    QVERIFY2(!qml.isEmpty(), "no ```qml block after the marker");

    // The shipped simulator's control: the demo's definition.
    QFile xmlFile(QStringLiteral(DEMO_DIR "/demo.xml"));
    QVERIFY(xmlFile.open(QIODevice::ReadOnly));
    const QByteArray xml = xmlFile.readAll();
    PellexSimulator simulator;
    QString error;
    QVERIFY2(simulator.loadDefinitionXml(xml, &error), qPrintable(error));
    simulator.setInterfaceDefinition(PellexSimulator::zlibCompress(xml));
    QVERIFY(simulator.listen(QHostAddress::LocalHost, 0));
    QVERIFY(simulator.setValue(TemperatureHandle, PellexSimulator::encodeFloat(42.5f)));

    // The example names the port the simulator listens on in the guide.
    QVERIFY2(qml.contains("port: 20611"), "the example does not use the simulator's port 20611");
    qml.replace("port: 20611", "port: " + QByteArray::number(simulator.serverPort()));

    // Any warning of the engine or the module (an unknown variable, a binding
    // error) fails the example.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    QmlTestView view;
    QVERIFY2(view.loadText(qml), qPrintable(view.errors()));

    QQuickItem *text = view.rootItem()->findChild<QQuickItem *>(QStringLiteral("temperatureText"));
    QVERIFY2(text, "the example has no item named temperatureText");
    QTRY_COMPARE_WITH_TIMEOUT(text->property("text").toString(), QStringLiteral("42.5 \u00b0C"), 20000);

    // Drawn: the text's colour shows where the text is.
    const QColor colour = text->property("color").value<QColor>();
    const QRectF rect = text->mapRectToScene(QRectF(0, 0, text->width(), text->height()));
    bool drawn = false;
    QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                 const QImage grab = view.grab();
                                 const QRect area = QRectF(rect.topLeft() * grab.devicePixelRatio(),
                                                           rect.size() * grab.devicePixelRatio())
                                                        .toAlignedRect()
                                                        .intersected(grab.rect());
                                 for (int y = area.top(); y <= area.bottom() && !drawn; ++y) {
                                     for (int x = area.left(); x <= area.right() && !drawn; ++x)
                                         drawn = near(grab.pixelColor(x, y), colour, 40);
                                 }
                                 return drawn;
                             }()),
                             5000);
}

QTEST_MAIN(tst_GuideExamples)
#include "tst_guideexamples.moc"
