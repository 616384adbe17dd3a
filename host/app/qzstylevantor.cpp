/*
 * Hands HostPlatformStyle three pairs, ending in pixel sizes 11, 16 and 27.
 */
#include "qzstylevantor.h"

QZStyleVantor::QZStyleVantor(QObject *parent)
    : QObject(parent)
    , HostPlatformStyle({{8, 11}, {12, 16}, {20, 27}})
{
}
