#ifndef QZSTYLEINTERNALMERRIN_H
#define QZSTYLEINTERNALMERRIN_H

#include "hostprivatestyle.h"

/*
 * The "privateStyle" of the Quillon front panel: the standard button size and
 * the text operations the panel controls use.
 */
class QZStyleInternalMerrin : public HostPrivateStyle
{
    Q_OBJECT

public:
    explicit QZStyleInternalMerrin(QObject *parent = nullptr);
};

#endif // QZSTYLEINTERNALMERRIN_H
