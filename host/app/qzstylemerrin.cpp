/*
 * Hands HostPlatformStyle three pairs; 15 is the small font's pixel size.
 */
#include "qzstylemerrin.h"

QZStyleMerrin::QZStyleMerrin(QObject *parent)
    : QObject(parent)
    , HostPlatformStyle({{11, 15}, {12, 16}, {20, 27}})
{
}
