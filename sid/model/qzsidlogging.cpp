/*
 * Defines the lcZarvelSid category; its debug and info messages stay off unless logging rules
 * enable them.
 */
#include "qzsidlogging_p.h"

Q_LOGGING_CATEGORY(lcZarvelSid, "zarvel.sid", QtWarningMsg)
