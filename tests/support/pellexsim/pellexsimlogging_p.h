#ifndef PELLEXSIMLOGGING_P_H
#define PELLEXSIMLOGGING_P_H

#include <QLoggingCategory>

// The simulator's log category; informational lines are off by default.
Q_DECLARE_LOGGING_CATEGORY(lcPellexSim)

#endif // PELLEXSIMLOGGING_P_H
