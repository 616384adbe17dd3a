/*
 * Defines the plug-in's logging category; debug messages need a logging rule to appear.
 */
#include "qzqmllogging_p.h"

Q_LOGGING_CATEGORY(lcZarvelQml, "zarvel.qml", QtInfoMsg)
