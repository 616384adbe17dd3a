#ifndef HOSTPANELPRIVATESTYLE_H
#define HOSTPANELPRIVATESTYLE_H

#include "hostprivatestyle.h"

#include <QtQml/qqmlregistration.h>

/*
 * The singleton PrivateStyle of the module Simulator: the standard button
 * size and the text operations, for the host's own QML. Every platform's
 * "privateStyle" offers the same, which GUI applications keep reading as a
 * context property.
 */
class HostPanelPrivateStyle : public HostPrivateStyle
{
    Q_OBJECT
    QML_NAMED_ELEMENT(PrivateStyle)
    QML_SINGLETON

public:
    explicit HostPanelPrivateStyle(QObject *parent = nullptr);
};

#endif // HOSTPANELPRIVATESTYLE_H
