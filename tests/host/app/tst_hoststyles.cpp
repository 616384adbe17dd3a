/*
 * Checks the style objects that the host hands to QML on two platforms, from the single object up
 * to live QML. Properties and helper methods are mostly reached by name through Qt's meta-object
 * system, as QML reaches them, so a renamed one fails when the test runs, not when it compiles.
 * Data functions supply one style per row and the test of the same name runs once for each. The
 * later tests cover the choice of styles by platform name, their place in a QML context, and
 * singletons that follow the platform set in the shared view properties.
 */
#include "hoststyles.h"
#include "simulatorapplication.h"
#include "viewproperties.h"
#include "qzstyleinternalmerrin.h"
#include "qzstyleinternalvantor.h"
#include "qzstylemerrin.h"
#include "qzstylevantor.h"

#include <QColor>
#include <QFont>
#include <QMetaProperty>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTest>

#include <memory>

namespace {

// The order is part of the check: palette() compares entry i with the i-th property the style
// class declares. A colour added to the styles also needs its value at the same index below and
// new counts in palette().
const char *const colourNames[] = {
    "colorBackground", "colorBackgroundText", "colorBorder", "colorForeground", "colorForegroundText",
    "colorForegroundTextDark", "colorHighlighted", "colorIndicator", "colorZarvelRed", "colorZarvelGray",
    "colorZarvelBlack", "colorZarvelWhite", "colorZarvelOrange", "colorZarvelGreen", "colorZarvelBlue",
    "colorZarvelSilver", "colorZarvelProcessBlack", "colorZarvelLightGray421", "colorZarvelForestGreen342",
    "colorZarvelRed202", "colorZarvelRed186"};
// Paired by index with colourNames, so index 14, colorZarvelBlue, is "#005a84". Lower case is
// required because QColor::name() returns lower-case digits. Both platforms must match this one
// table.
const char *const colourValues[] = {"#707173", "#ffffff", "#211e1c", "#211e1c", "#ffffff", "#000000", "#f37321",
                                    "#005a84", "#92062a", "#707173", "#000000", "#ffffff", "#f37321", "#008752",
                                    "#005a84", "#b1b3b4", "#211e1c", "#bfbaaf", "#006b54", "#8c2633", "#ce1126"};

} // namespace

class tst_HostStyles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void palette_data();
    void palette();
    void fonts_data();
    void fonts();
    void internalStyles_data();
    void internalStyles();
    void choiceByPlatform();
    void contextProperties();
    void singletons();
};

void tst_HostStyles::palette_data()
{
    QTest::addColumn<QObject *>("style");
    // The rows keep only pointers and are used after this function has returned, so the styles
    // must be static. The casts below give each pointer the exact type of the column.
    static QZStyleVantor vantor;
    static QZStyleMerrin merrin;
    QTest::newRow("vantor") << static_cast<QObject *>(&vantor);
    QTest::newRow("merrin") << static_cast<QObject *>(&merrin);
}

void tst_HostStyles::palette()
{
    QFETCH(QObject *, style);
    const QMetaObject *mo = style->metaObject();
    // propertyOffset() counts the inherited properties, so the difference is what the class itself
    // declares: 21 colours and 3 fonts. Moving them to a common base class would fail here.
    QCOMPARE(mo->propertyCount() - mo->propertyOffset(), 24);
    for (int i = 0; i < 21; ++i) {
        const QMetaProperty property = mo->property(mo->propertyOffset() + i);
        QCOMPARE(property.name(), colourNames[i]);
        // Constant tells QML that the value does not change, so a binding to it needs no change
        // signal.
        QVERIFY(property.isConstant());
        QVERIFY(!property.isWritable());
        QCOMPARE(style->property(colourNames[i]).value<QColor>().name(), QLatin1String(colourValues[i]));
    }
    QCOMPARE(mo->property(mo->propertyOffset() + 21).name(), "fontSmall");
    QCOMPARE(mo->property(mo->propertyOffset() + 22).name(), "fontMedium");
    QCOMPARE(mo->property(mo->propertyOffset() + 23).name(), "fontLarge");
}

void tst_HostStyles::fonts_data()
{
    QTest::addColumn<QObject *>("style");
    QTest::addColumn<int>("small");
    static QZStyleVantor vantor;
    static QZStyleMerrin merrin;
    // Only the small font differs between the platforms, so it alone is a column; fonts() holds
    // the shared 16 and 27.
    QTest::newRow("vantor") << static_cast<QObject *>(&vantor) << 11;
    QTest::newRow("merrin") << static_cast<QObject *>(&merrin) << 15;
}

void tst_HostStyles::fonts()
{
    QFETCH(QObject *, style);
    QFETCH(int, small);
    const QFont smallFont = style->property("fontSmall").value<QFont>();
    const QFont medium = style->property("fontMedium").value<QFont>();
    const QFont large = style->property("fontLarge").value<QFont>();
    QCOMPARE(smallFont.pixelSize(), small);
    QCOMPARE(medium.pixelSize(), 16);
    QCOMPARE(large.pixelSize(), 27);
    // QFont reports -1 points when its size was set in pixels, which shows that the size does not
    // depend on the screen's resolution.
    QCOMPARE(medium.pointSize(), -1);
    // family() returns the requested name, not the font found for it, so this holds even where
    // that font is not installed.
    QCOMPARE(medium.family(), QStringLiteral("Arial Unicode MS"));
}

void tst_HostStyles::internalStyles_data()
{
    QTest::addColumn<QObject *>("style");
    static QZStyleInternalVantor vantor;
    static QZStyleInternalMerrin merrin;
    QTest::newRow("vantor") << static_cast<QObject *>(&vantor);
    QTest::newRow("merrin") << static_cast<QObject *>(&merrin);
}

void tst_HostStyles::internalStyles()
{
    QFETCH(QObject *, style);
    QCOMPARE(style->property("buttonSize").toInt(), 48);
    QString text;
    // Q_ARG matches a method by type name. The typed parameters turn literals such as 0 and -2
    // into the qreal that the signature needs.
    auto toText = [&](qreal value, int places) {
        QVERIFY(QMetaObject::invokeMethod(style, "qrealToString", Q_RETURN_ARG(QString, text), Q_ARG(qreal, value),
                                          Q_ARG(int, places)));
    };
    // Rounded to two places this is zero, and plain number formatting would print "-0.00". The
    // sign must go when no digit but 0 is left, yet stay for -2 and -1.5 below.
    toText(-0.001, 2);
    QCOMPARE(text, QStringLiteral("0.00"));
    toText(0, 3);
    QCOMPARE(text, QStringLiteral("0.000"));
    toText(-0.0004, 3);
    QCOMPARE(text, QStringLiteral("0.000"));
    toText(-2, 0);
    QCOMPARE(text, QStringLiteral("-2"));
    toText(-1.5, 1);
    QCOMPARE(text, QStringLiteral("-1.5"));

    QFont font(QStringLiteral("Arial Unicode MS"));
    font.setPixelSize(16);
    int width = 0;
    QVERIFY(QMetaObject::invokeMethod(style, "textWidth", Q_RETURN_ARG(int, width), Q_ARG(QString, QString()),
                                      Q_ARG(QFont, font)));
    // A null string counts as 1 wide, although it has no glyphs to measure.
    QCOMPARE(width, 1);
    int height = 0;
    QVERIFY(QMetaObject::invokeMethod(style, "fontHeight", Q_RETURN_ARG(int, height), Q_ARG(QFont, font)));
    QVERIFY(height > 0);

    QFont fitted;
    // A width and height of 0 set no limit, so the font keeps its 16 pixels.
    QVERIFY(QMetaObject::invokeMethod(style, "matchFontPixelSizeToTextAndSize", Q_RETURN_ARG(QFont, fitted),
                                      Q_ARG(QFont, font), Q_ARG(QString, QStringLiteral("Some text")),
                                      Q_ARG(int, 0), Q_ARG(int, 0)));
    QCOMPARE(fitted.pixelSize(), 16);
    // The width is passed as -40 and the result is held to 40, so only its magnitude counts; the
    // height of 0 still sets no limit.
    QVERIFY(QMetaObject::invokeMethod(style, "matchFontPixelSizeToTextAndSize", Q_RETURN_ARG(QFont, fitted),
                                      Q_ARG(QFont, font), Q_ARG(QString, QStringLiteral("A rather long text")),
                                      Q_ARG(int, -40), Q_ARG(int, 0)));
    QVERIFY(fitted.pixelSize() < 16);
    QVERIFY(fitted.pixelSize() >= 1);
    // At 1 pixel the font cannot shrink further, so only then may the text stay wider than 40.
    QVERIFY(QFontMetrics(fitted).size(0, QStringLiteral("A rather long text")).width() <= 40
            || fitted.pixelSize() == 1);
    // No text fits a 1 by 1 box. The search must end at 1, the smallest pixel size QFont accepts.
    QVERIFY(QMetaObject::invokeMethod(style, "matchFontPixelSizeToTextAndSize", Q_RETURN_ARG(QFont, fitted),
                                      Q_ARG(QFont, font), Q_ARG(QString, QStringLiteral("Never fits")),
                                      Q_ARG(int, 1), Q_ARG(int, 1)));
    QCOMPARE(fitted.pixelSize(), 1);
}

void tst_HostStyles::choiceByPlatform()
{
    const HostStyles quillon = HostStyles::forPlatform(QStringLiteral("Quillon"));
    QVERIFY(qobject_cast<QZStyleMerrin *>(quillon.platformStyle));
    QVERIFY(qobject_cast<QZStyleInternalMerrin *>(quillon.privateStyle));
    QCOMPARE(quillon.platformStyle->property("fontSmall").value<QFont>().pixelSize(), 15);
    QCOMPARE(quillon.platformStyle->property("fontMedium").value<QFont>().pixelSize(), 16);
    const HostStyles tamber = HostStyles::forPlatform(QStringLiteral("Tamber"));
    QVERIFY(qobject_cast<QZStyleVantor *>(tamber.platformStyle));
    QVERIFY(qobject_cast<QZStyleInternalVantor *>(tamber.privateStyle));
    QCOMPARE(tamber.platformStyle->property("fontSmall").value<QFont>().pixelSize(), 11);
    // Names match by exact case. An unknown one gives two null pointers, not a default style, so
    // callers must check.
    const HostStyles other = HostStyles::forPlatform(QStringLiteral("tamber"));
    QCOMPARE(other.platformStyle, nullptr);
    QCOMPARE(other.privateStyle, nullptr);
}

void tst_HostStyles::contextProperties()
{
    QQmlEngine engine;
    QQmlContext context(&engine);
    // The unknown platform comes first, while the context is still empty; after a successful call
    // the property would be there anyway and the next check would prove nothing.
    QVERIFY(!HostStyles::apply(&context, QStringLiteral("Other")));
    QVERIFY(!context.contextProperty(QStringLiteral("platformStyle")).isValid());
    QVERIFY(HostStyles::apply(&context, QStringLiteral("Tamber")));
    QObject *platform = context.contextProperty(QStringLiteral("platformStyle")).value<QObject *>();
    QVERIFY(qobject_cast<QZStyleVantor *>(platform));
    QObject *priv = context.contextProperty(QStringLiteral("privateStyle")).value<QObject *>();
    QCOMPARE(priv->property("buttonSize").toInt(), 48);
}

// The host's own QML reads the styles of the platform shown as the singletons
// PlatformStyle and PrivateStyle, which follow a change of platform.
void tst_HostStyles::singletons()
{
    // The types must be registered before the component is compiled, or its Simulator import
    // fails.
    SimulatorApplication::registerTypes();
    ViewProperties *view = viewProperties();
    QVERIFY(view->hasPlatform(QStringLiteral("Quillon")));
    QVERIFY(view->hasPlatform(QStringLiteral("Tamber")));
    // Set before the QML object exists, so its bindings first evaluate with this platform's
    // values.
    view->setPlatform(QStringLiteral("Quillon"), QString());

    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick 2.15\nimport Simulator 1.0\nQtObject {\n"
                      "    property int small: PlatformStyle.fontSmall.pixelSize\n"
                      "    property int medium: PlatformStyle.fontMedium.pixelSize\n"
                      "    property var blue: PlatformStyle.colorZarvelBlue\n"
                      "    property int buttonSize: PrivateStyle.buttonSize\n"
                      "    property string zero: PrivateStyle.qrealToString(-0.001, 2)\n}\n",
                      QUrl());
    // The caller owns what create() returns. Being declared after the engine, the object is
    // destroyed before it.
    std::unique_ptr<QObject> root(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));
    QCOMPARE(root->property("small").toInt(), 15);
    QCOMPARE(root->property("medium").toInt(), 16);
    QCOMPARE(root->property("blue").value<QColor>().name(), QStringLiteral("#005a84"));
    QCOMPARE(root->property("buttonSize").toInt(), 48);
    QCOMPARE(root->property("zero").toString(), QStringLiteral("0.00"));

    // The same object is read again, so small goes from 15 to 11 only if its binding is told of
    // the change. Bindings update within the call, so no waiting is needed.
    view->setPlatform(QStringLiteral("Tamber"), QString());
    QCOMPARE(root->property("small").toInt(), 11);
    QCOMPARE(root->property("medium").toInt(), 16);

    // A singleton is not made by QML.
    QQmlComponent creating(&engine);
    // The type is refused while the text is compiled, so the error is there without a call to
    // create().
    creating.setData("import QtQml 2.0\nimport Simulator 1.0\nPlatformStyle {}\n", QUrl());
    QVERIFY(creating.isError());
}

// Font metrics need a GUI application, so the variant without one would not do here.
QTEST_MAIN(tst_HostStyles)
#include "tst_hoststyles.moc"
