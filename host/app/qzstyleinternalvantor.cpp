/*
 * Only forwards the parent; all behaviour comes from HostPrivateStyle.
 */
#include "qzstyleinternalvantor.h"

QZStyleInternalVantor::QZStyleInternalVantor(QObject *parent)
    : HostPrivateStyle(parent)
{
}
