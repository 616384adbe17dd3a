/*
 * Defines the two logging categories, with debug output off by default.
 */
#include "hostlogging.h"

Q_LOGGING_CATEGORY(lcOstrandApp, "ostrand.app", QtInfoMsg)
Q_LOGGING_CATEGORY(lcOstrandMessages, "ostrand.messages", QtInfoMsg)
