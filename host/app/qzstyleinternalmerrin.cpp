/*
 * Passes the parent on to HostPrivateStyle and adds nothing more.
 */
#include "qzstyleinternalmerrin.h"

QZStyleInternalMerrin::QZStyleInternalMerrin(QObject *parent)
    : HostPrivateStyle(parent)
{
}
