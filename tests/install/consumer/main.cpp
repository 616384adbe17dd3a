#include <qzerror.h>
#include <qzdeviceconnectionerror.h>
#include <qzsiderror.h>

#include <cstdio>

int main()
{
    QZDeviceConnectionError inner(QZDeviceConnectionError::ErrorCode(4), QStringLiteral("consumer"));
    QZError outer(inner, QStringLiteral("outer"));
    QZSidError sid(QZSidError::ErrorCode(10), QString());
    const bool ok = outer.getCode() == 1 && outer.getMessage() == inner.getMessage()
        && !sid.getMessage().isEmpty();
    std::printf("%s\n", ok ? "consumer ok" : "consumer FAILED");
    return ok ? 0 : 1;
}
