#ifndef CONTROLFIXTURE_H
#define CONTROLFIXTURE_H

#include "sidvariablefixture.h"

#include <qzsidbool.h>
#include <qzsidfloat.h>

#include <QBuffer>
#include <QDataStream>

// The variables of data/controls.xml; activeChanged reaches the connection.
class ControlFixture : public SidVariableFixture
{
public:
    ControlFixture()
        : SidVariableFixture(QStringLiteral(CONTROLS_DATA_DIR "/controls.xml"), ActiveChanges::Relayed)
    {
    }

    QZSidBool *boolean(const QString &name) { return bind(m_document.getBool(name)); }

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
};

#endif // CONTROLFIXTURE_H
