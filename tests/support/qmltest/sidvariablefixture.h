#ifndef SIDVARIABLEFIXTURE_H
#define SIDVARIABLEFIXTURE_H

#include "testconnection.h"
#include "testdevice.h"

#include <qzsidfile.h>
#include <qzsidfloat.h>
#include <qzsidinteger.h>

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QVariant>

/*
 * The control side of a widget test: the variables of a definition file bound
 * to a device whose test connection is Connected at level 0 (so write-secured
 * variables are locked). Every value a widget stores reaches the connection
 * as the QML device relays it (valueChanged on the connection) and is kept as
 * (name, value) in writes. With holdWrites set, each write stays in progress
 * until finishWrites() answers it, as a real connection's writes do.
 */
class SidVariableFixture : public QObject
{
public:
    // Whether a variable's activeChanged reaches the connection too.
    enum class ActiveChanges { Relayed, Dropped };

    SidVariableFixture(const QString &definitionFile, ActiveChanges activeChanges)
        : m_activeChanges(activeChanges)
    {
        m_document.setFileName(QUrl::fromLocalFile(definitionFile));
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
        if (m_activeChanges == ActiveChanges::Relayed)
            QObject::connect(variable, &QZSidVariable::activeChanged, &connection, &TestConnection::activeChanged);
        return variable;
    }

    QZSidFloat *real(const QString &name) { return bind(m_document.getFloat(name)); }
    QZSidInteger *integer(const QString &name) { return bind(m_document.getInteger(name)); }

    // The control answers a read with the variable's current value, as its
    // wire bytes: from then on the variable holds a received value.
    static void receive(QZSidVariable *variable)
    {
        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            variable->getValueToDataStream(out);
        }
        variable->setValueFromBytes(bytes.constData(), bytes.size());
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

protected:
    QZSidFile m_document;

private:
    TestDevice m_device;
    QList<QZSidVariable *> m_held;
    const ActiveChanges m_activeChanges;
};

#endif // SIDVARIABLEFIXTURE_H
