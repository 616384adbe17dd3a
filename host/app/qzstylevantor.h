#ifndef QZSTYLEVANTOR_H
#define QZSTYLEVANTOR_H

#include "hostplatformstyle.h"

#include <QObject>

/*
 * The "platformStyle" of the Tamber front panel: the panel palette and the
 * standard fonts (small 11 px, medium 16 px, large 27 px).
 */
class QZStyleVantor : public QObject, public HostPlatformStyle
{
    Q_OBJECT
    QZ_PANEL_STYLE_PROPERTIES(CONSTANT)

public:
    explicit QZStyleVantor(QObject *parent = nullptr);
};

#endif // QZSTYLEVANTOR_H
