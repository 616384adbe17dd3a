#ifndef QZQMLLOGGING_P_H
#define QZQMLLOGGING_P_H

#include <QLoggingCategory>

// Logging category of the QML plug-in ("zarvel.qml", information and above).
Q_DECLARE_LOGGING_CATEGORY(lcZarvelQml)

#endif // QZQMLLOGGING_P_H
