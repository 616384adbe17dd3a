#ifndef QZSIDLOGGING_P_H
#define QZSIDLOGGING_P_H

#include <QLoggingCategory>

// Logging category of the interface-definition library ("zarvel.sid"), shared
// by the model and the readers. Warnings by default.
Q_DECLARE_LOGGING_CATEGORY(lcZarvelSid)

#endif // QZSIDLOGGING_P_H
