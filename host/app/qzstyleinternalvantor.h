#ifndef QZSTYLEINTERNALVANTOR_H
#define QZSTYLEINTERNALVANTOR_H

#include "hostprivatestyle.h"

/*
 * The "privateStyle" of the Tamber front panel: the standard button size and
 * the text operations the panel controls use.
 */
class QZStyleInternalVantor : public HostPrivateStyle
{
    Q_OBJECT

public:
    explicit QZStyleInternalVantor(QObject *parent = nullptr);
};

#endif // QZSTYLEINTERNALVANTOR_H
