#ifndef EDITORFIXTURE_H
#define EDITORFIXTURE_H

#include "keypadinputtranslator.h"
#include "qmltestview.h"
#include "sidvariablefixture.h"

#include <qzsidstring.h>
#include <qzsiduinteger.h>

#include <QByteArray>
#include <QQuickView>
#include <private/qquicktextedit_p.h>
#include <QTest>
#include <QVariant>

#include <memory>

// The variables of data/editors.xml; activeChanged stays off the connection.
// An editor shows only values the control sent: each variable starts with
// the control's answer of its initial value (later local writes keep it).
class EditorFixture : public SidVariableFixture
{
public:
    EditorFixture()
        : SidVariableFixture(QStringLiteral(EDITORS_DATA_DIR "/editors.xml"), ActiveChanges::Dropped)
    {
    }

    QZSidFloat *real(const QString &name) { return received(SidVariableFixture::real(name)); }
    QZSidInteger *integer(const QString &name) { return received(SidVariableFixture::integer(name)); }
    QZSidUInteger *unsignedInteger(const QString &name) { return received(bind(m_document.getUInteger(name))); }
    // Strings start with their initial value, not yet written.
    QZSidString *string(const QString &name)
    {
        QZSidString *variable = m_document.getString(name);
        variable->setValue(variable->getInitialValue());
        return received(bind(variable));
    }
    // The same variable as the control has not answered yet.
    QZSidFloat *unansweredReal(const QString &name) { return SidVariableFixture::real(name); }

private:
    template<typename T>
    static T *received(T *variable)
    {
        receive(variable);
        return variable;
    }
};

/*
 * A black 300 x 80 scene with the editor of that QML type ("edit", 200 x 40
 * at 10,10, with the extra property settings), a square at 260,10 that is red
 * while the editor shows an error and green otherwise, and a small item
 * "other" to move the focus to.
 */
inline QByteArray editorScene(const QByteArray &type, const QByteArray &extra)
{
    return "import QtQuick 2.0\nimport Zarvel 1.0\n"
           "Item { width: 300; height: 80\n"
           "  Rectangle { anchors.fill: parent; color: \"black\" }\n"
           "  " + type + " { id: edit; objectName: \"edit\"; x: 10; y: 10; width: 200; height: 40; " + extra + " }\n"
           "  Rectangle { x: 260; y: 10; width: 20; height: 20; color: edit.error ? \"#ff0000\" : \"#00ff00\" }\n"
           "  Item { objectName: \"other\"; x: 220; width: 10; height: 10 }\n"
           "}\n";
}

// The editor's smooth, as declared in its QML and as set later, is the one of
// each of its text items (value, and units where it has them). Empty when it
// holds, else what differs.
inline QString smoothOfTextItems(QQuickItem *edit, int textItems)
{
    const QList<QQuickTextEdit *> texts = edit->findChildren<QQuickTextEdit *>();
    if (texts.size() != textItems)
        return QStringLiteral("%1 text items, expected %2").arg(texts.size()).arg(textItems);
    for (const bool smooth : {edit->smooth(), !edit->smooth(), edit->smooth()}) {
        if (!edit->setProperty("smooth", smooth))
            return QStringLiteral("smooth cannot be set");
        for (QQuickTextEdit *text : texts) {
            if (text->smooth() != smooth)
                return QStringLiteral("a text item's smooth is %1 where the editor's is %2").arg(text->smooth()).arg(smooth);
        }
    }
    return QString();
}

/*
 * What an editor test holds from init() to cleanup(): a fresh fixture and
 * window for each test function (the keypad back in text mode) and the editor
 * of the scene last loaded. The window's grab is kept when the test failed.
 */
template<typename Edit>
class EditorTestBench
{
protected:
    void setUpBench()
    {
        KeypadInputTranslator::instance()->setMode(KeypadInputTranslator::Text);
        m_fixture = std::make_unique<EditorFixture>();
        m_view = std::make_unique<QmlTestView>();
    }

    void tearDownBench()
    {
        m_view->saveGrabIfFailed();
        m_view.reset();
        m_fixture.reset();
        m_edit = nullptr;
    }

    // Loads editorScene() with the editor, named as QML names Edit.
    bool load(const QByteArray &extra = QByteArray())
    {
        const QMetaObject &meta = Edit::staticMetaObject;
        const QByteArray type = meta.classInfo(meta.indexOfClassInfo("QML.Element")).value();
        if (!m_view->loadText(editorScene(type, extra)))
            return false;
        m_edit = m_view->find<Edit>(QStringLiteral("edit"));
        return m_edit != nullptr;
    }

    // The editor drawn smooth or not draws its text so too: each of its
    // textItems (value, and units where it has them).
    void checkSmoothReachesText(int textItems)
    {
        QVERIFY2(load("smooth: false"), qPrintable(m_view->errors()));
        QCOMPARE(m_edit->smooth(), false);
        const QString mismatch = smoothOfTextItems(m_edit, textItems);
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    }

    std::unique_ptr<EditorFixture> m_fixture;
    std::unique_ptr<QmlTestView> m_view;
    Edit *m_edit = nullptr;
};

// Types one character as a PC keyboard does: its key (where it has one) and
// its text, also for characters beyond Latin-1.
inline void typeCharacter(QQuickView *view, QChar c)
{
    const char16_t u = c.unicode();
    Qt::Key key = Qt::Key_unknown;
    if (u >= u'a' && u <= u'z')
        key = Qt::Key(Qt::Key_A + (u - u'a'));
    else if (u >= u'A' && u <= u'Z')
        key = Qt::Key(Qt::Key_A + (u - u'A'));
    else if (u >= 0x20 && u < 0x7F)
        key = Qt::Key(u);
    QTest::sendKeyEvent(QTest::Press, view, key, QString(c), Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, view, key, QString(c), Qt::NoModifier);
}

/*
 * Types a key script on the window with real key events. Characters stand for
 * keys: digits, '.', '-', '+' as on a PC keyboard; '~' the plus-minus key; 'R'
 * Return; 'E' Escape; 'B' Backspace; 'D' Delete; 'H' Home; '<' and '>' Left
 * and Right; 'U' and 'N' PageUp and PageDown; 'a' to 'j' the keypad number
 * keys F20 to F29 ('a' is F20, the "0" key). Text between single quotes is
 * typed as on a PC keyboard, character by character ("12'e'2"). Each key is
 * pressed and released.
 */
inline void typeKeys(QQuickView *view, const QString &script)
{
    bool literal = false;
    for (const QChar c : script) {
        if (c == QLatin1Char('\'')) {
            literal = !literal;
            continue;
        }
        if (literal) {
            typeCharacter(view, c);
            continue;
        }
        const char k = c.toLatin1();
        Qt::Key key = Qt::Key_unknown;
        if (k >= '0' && k <= '9')
            key = Qt::Key(Qt::Key_0 + (k - '0'));
        else if (k >= 'a' && k <= 'j')
            key = Qt::Key(Qt::Key_F20 + (k - 'a'));
        else if (k == '.')
            key = Qt::Key_Period;
        else if (k == '-')
            key = Qt::Key_Minus;
        else if (k == '+')
            key = Qt::Key_Plus;
        else if (k == 'H')
            key = Qt::Key_Home;
        else if (k == '~')
            key = Qt::Key_plusminus;
        else if (k == 'R')
            key = Qt::Key_Return;
        else if (k == 'E')
            key = Qt::Key_Escape;
        else if (k == 'B')
            key = Qt::Key_Backspace;
        else if (k == 'D')
            key = Qt::Key_Delete;
        else if (k == '<')
            key = Qt::Key_Left;
        else if (k == '>')
            key = Qt::Key_Right;
        else if (k == 'U')
            key = Qt::Key_PageUp;
        else if (k == 'N')
            key = Qt::Key_PageDown;
        QTest::keyClick(view, key);
    }
}

// Types text on a PC keyboard: one key click per character.
inline void typeText(QQuickView *view, const QString &text)
{
    for (const QChar c : text)
        QTest::keyClick(view, c.toLatin1());
}

// Number of pixels in the rectangle that differ from the background colour.
inline int inkIn(const QImage &image, const QRect &rect, const QColor &background)
{
    int ink = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (image.pixelColor(x, y) != background)
                ++ink;
    return ink;
}

#endif // EDITORFIXTURE_H
