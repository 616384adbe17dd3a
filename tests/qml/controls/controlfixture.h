#ifndef CONTROLFIXTURE_H
#define CONTROLFIXTURE_H

#include "testconnection.h"
#include "testdevice.h"

#include <qzsidbool.h>
#include <qzsidfile.h>
#include <qzsidfloat.h>
#include <qzsidinteger.h>

#include <QBuffer>
#include <QDataStream>
#include <QList>
#include <QPair>
#include <QVariant>

/*
 * The control side of a control test: the variables of data/controls.xml,
 * bound to a device whose test connection is Connected at level 0. What a
 * widget stores reaches the connection as the QML device relays it
 * (valueChanged on the connection); the fixture also keeps each write as
 * (name, value) in writes. With holdWrites set, each write stays in progress
 * until finishWrites() answers it, as a real connection's writes do.
 */
class ControlFixture : public QObject
{
public:
    ControlFixture()
    {
        m_document.setFileName(QUrl::fromLocalFile(QStringLiteral(CONTROLS_DATA_DIR "/controls.xml")));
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
        QObject::connect(variable, &QZSidVariable::activeChanged, &connection, &TestConnection::activeChanged);
        return variable;
    }

    QZSidBool *boolean(const QString &name) { return bind(m_document.getBool(name)); }
    QZSidFloat *real(const QString &name) { return bind(m_document.getFloat(name)); }
    QZSidInteger *integer(const QString &name) { return bind(m_document.getInteger(name)); }

    // A value read from the control (4-byte wire values: 32-bit integers and
    // booleans, single-precision floats).
    static bool receive(QZSidVariable *variable, double value)
    {
        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out.setVersion(QDataStream::Qt_6_4);
            out.setFloatingPointPrecision(QDataStream::SinglePrecision);
            if (qobject_cast<QZSidFloat *>(variable))
                out << float(value);
            else
                out << qint32(value);
        }
        QDataStream in(bytes);
        in.setVersion(QDataStream::Qt_6_4);
        in.setFloatingPointPrecision(QDataStream::SinglePrecision);
        return variable->setValueFromDataStream(in);
    }

    // Answers every held write (success or failure).
    void finishWrites(bool success = true)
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

#endif // CONTROLFIXTURE_H
