#ifndef EDITORFIXTURE_H
#define EDITORFIXTURE_H

#include "qmltestview.h"
#include "testconnection.h"
#include "testdevice.h"

#include <qzsidfile.h>
#include <qzsidfloat.h>
#include <qzsidinteger.h>
#include <qzsidstring.h>

#include <QList>
#include <QPair>
#include <QQuickView>
#include <QTest>
#include <QVariant>

/*
 * The control side of an editor test: the variables of data/editors.xml bound
 * to a device whose test connection is Connected at level 0 (so write-secured
 * variables are locked). Every value an editor stores is kept as
 * (name, value) in writes and reaches the connection. With holdWrites set a
 * write stays in progress until finishWrites() answers it.
 */
class EditorFixture : public QObject
{
public:
    EditorFixture()
    {
        m_document.setFileName(QUrl::fromLocalFile(QStringLiteral(EDITORS_DATA_DIR "/editors.xml")));
        m_device.setConnection(&connection);
        connection.simulateState(QZDeviceConnection::Connected);
    }

    template<typename T>
    T *bind(T *variable)
    {
        variable->setParent(&m_device);
        variable->setDevice(&m_device);
        QObject::connect(variable, &QZSidVariable::valueStored, this, [this](QZSidVariable *stored) {
            writes.append({stored->getName(), stored->getValueAsQVariant()});
            if (holdWrites) {
                stored->setWriteInProgress(true, false);
                m_held.append(stored);
            }
            connection.valueChanged(stored);
        });
        return variable;
    }

    QZSidFloat *real(const QString &name) { return bind(m_document.getFloat(name)); }
    QZSidInteger *integer(const QString &name) { return bind(m_document.getInteger(name)); }
    // Strings start with their initial value, not yet written.
    QZSidString *string(const QString &name)
    {
        QZSidString *variable = m_document.getString(name);
        variable->setValue(variable->getInitialValue());
        return bind(variable);
    }

    void finishWrites(bool success)
    {
        const QList<QZSidVariable *> held = m_held;
        m_held.clear();
        for (QZSidVariable *variable : held)
            variable->setWriteInProgress(false, success);
    }

    QList<QPair<QString, QVariant>> writes;
    bool holdWrites = false;
    TestConnection connection;

private:
    QZSidFile m_document;
    TestDevice m_device;
    QList<QZSidVariable *> m_held;
};

/*
 * Types a key script on the window with real key events. Characters stand for
 * keys: digits, '.', '-' as on a PC keyboard; '~' the plus-minus key; 'R'
 * Return; 'E' Escape; 'B' Backspace; 'D' Delete; '<' and '>' Left and Right;
 * 'U' and 'N' PageUp and PageDown; 'a' to 'j' the keypad number keys F20 to F29
 * ('a' is F20, the "0" key). Each key is pressed and released.
 */
inline void typeKeys(QQuickView *view, const QString &script)
{
    for (const QChar c : script) {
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
