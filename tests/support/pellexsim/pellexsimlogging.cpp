/*
 * Defines the simulator's log category once; including the header merely declares it.
 */
#include "pellexsimlogging_p.h"

Q_LOGGING_CATEGORY(lcPellexSim, "zarvel.pellexsim", QtWarningMsg)
