#ifndef QZDECLARATIVESTYLE_H
#define QZDECLARATIVESTYLE_H

#include "qtzarvelqml_export.h"
#include "qzpanelpalette.h"

#include <QColor>
#include <QFont>
#include <QObject>

/*
 * QZDeclarativeStyle: the panel palette and the three standard fonts, reached
 * from QML as "platformStyle" (unless the host program sets its own object).
 * It holds no state: every property is constant and built on each read. One
 * process-wide instance (instance()); widget constructors call the font getters
 * directly to set their default fonts.
 */
class QTZARVELQML_TEST_EXPORT QZDeclarativeStyle : public QObject, public QZPanelPalette
{
    Q_OBJECT
    QZ_PANEL_STYLE_PROPERTIES(CONSTANT)

public:
    explicit QZDeclarativeStyle(QObject *parent = nullptr);
    ~QZDeclarativeStyle() override;

    // The process-wide object handed to QML engines.
    static QZDeclarativeStyle *instance();

    // Fonts are given in pixels (11, 16 and 27 px).
    static QFont getFontSmall();
    static QFont getFontMedium();
    static QFont getFontLarge();
};

#endif // QZDECLARATIVESTYLE_H
