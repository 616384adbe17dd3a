/*
 * Defines the library's two logging categories, both on from information level.
 */
#include "qzlog.h"

Q_LOGGING_CATEGORY(lcZarvelLog, "zarvel.log", QtInfoMsg)
Q_LOGGING_CATEGORY(lcZarvelFoundation, "zarvel.foundation", QtInfoMsg)
