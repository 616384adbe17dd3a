/*
 * Adds nothing to the base class but a publicly usable constructor.
 */
#include "hostpanelprivatestyle.h"

HostPanelPrivateStyle::HostPanelPrivateStyle(QObject *parent)
    : HostPrivateStyle(parent)
{
}
