#ifndef QZPELLEXLOGGING_P_H
#define QZPELLEXLOGGING_P_H

#include <QLoggingCategory>

// The protocol library's log category; informational lines are off by default.
Q_DECLARE_LOGGING_CATEGORY(lcPellex)

#endif // QZPELLEXLOGGING_P_H
