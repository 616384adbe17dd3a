#ifndef QZSTYLEMERRIN_H
#define QZSTYLEMERRIN_H

#include "hostplatformstyle.h"

#include <QObject>

/*
 * The "platformStyle" of the Quillon front panel: the panel palette and the
 * standard fonts, with a larger small font (15 px).
 */
class QZStyleMerrin : public QObject, public HostPlatformStyle
{
    Q_OBJECT
    QZ_PANEL_STYLE_PROPERTIES(CONSTANT)

public:
    explicit QZStyleMerrin(QObject *parent = nullptr);
};

#endif // QZSTYLEMERRIN_H
