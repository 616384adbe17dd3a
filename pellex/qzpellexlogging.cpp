/*
 * Defines the category once, so that all its users share one threshold.
 */
#include "qzpellexlogging_p.h"

Q_LOGGING_CATEGORY(lcPellex, "zarvel.pellex", QtWarningMsg)
