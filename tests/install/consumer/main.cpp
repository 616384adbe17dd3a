// Includes the headers the three ways a consumer may write them.
#include <QZSidDocument>
#include <QtZarvelPellex/qzpellexerror.h>
#include <qzdeviceconnectionerror.h>
#include <qzerror.h>
#include <qzsiderror.h>
#include <qzsidinteger.h>
#include <zarvel_version.h>

#include <cstdio>

int main()
{
    QZDeviceConnectionError inner(QZDeviceConnectionError::ErrorCode(4), QStringLiteral("consumer"));
    QZError outer(inner, QStringLiteral("outer"));
    QZSidError sid(QZSidError::ErrorCode(10), QString());
    QZSidInteger integer(QStringLiteral("consumer.value"));
    // Wrapping changes the code but keeps the message: inner is built with code 4, while outer
    // must report 1 and still return inner's message.
    const bool ok = outer.getCode() == 1 && outer.getMessage() == inner.getMessage()
        && !sid.getMessage().isEmpty() && !integer.getValid()
        && QLatin1String(ZARVEL_VERSION_STRING).size() > 0;
    std::printf("%s (Zarvel %s)\n", ok ? "consumer ok" : "consumer FAILED", ZARVEL_VERSION_STRING);
    // The exit status carries the result too, so whatever runs the program need not parse the
    // printed line.
    return ok ? 0 : 1;
}
