#ifndef QZERROR_P_H
#define QZERROR_P_H

#include "qzerror.h"

#include <QSharedData>

// The shared record behind a QZError. Never changed once its constructor
// (and the code tables run by the error's constructor) have finished.
class QZErrorData : public QSharedData
{
public:
    QDateTime dateTime = QDateTime::currentDateTime();
    quint16 code = 0;
    QString message = QStringLiteral("");
    QString source = QStringLiteral("");
    QZError internalError;
};

// Walks from one level of a chain to the level it wraps.
struct QZErrorDataAccess
{
    static const QZErrorData *next(const QZErrorData *level)
    {
        return level->internalError.d.data();
    }
};

#endif // QZERROR_P_H
