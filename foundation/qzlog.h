#ifndef QZLOG_H
#define QZLOG_H

#include "qtzarvel_export.h"

#include <QDebug>
#include <QLoggingCategory>

// Category of the informational lines written through qzLog() ("zarvel.log",
// information level and above on by default). QT_LOGGING_RULES turns them off
// or on without a rebuild, e.g. QT_LOGGING_RULES="zarvel.log.info=false".
QTZARVEL_EXPORT Q_DECLARE_LOGGING_CATEGORY(lcZarvelLog)

// Logging category of this library ("zarvel.foundation").
QTZARVEL_EXPORT Q_DECLARE_LOGGING_CATEGORY(lcZarvelFoundation)

// A stream for informational lines, e.g.
//   qzLog() << "SID file: " << fileName;
// Each statement becomes one information message (QtInfoMsg) of the category
// "zarvel.log", which reaches the installed message handler or Qt's default
// output; a message handler recognises these lines by that category.
#define qzLog() qCInfo(lcZarvelLog)

#endif // QZLOG_H
