#ifndef HOSTLOGGING_H
#define HOSTLOGGING_H

#include <QLoggingCategory>

// Diagnostics of the host program (settings fall-backs, resource checks).
Q_DECLARE_LOGGING_CATEGORY(lcOstrandApp)
// The lines of the user-visible message log, mirrored to the debug stream.
Q_DECLARE_LOGGING_CATEGORY(lcOstrandMessages)

#endif // HOSTLOGGING_H
