#ifndef QZDECLARATIVESTYLE_H
#define QZDECLARATIVESTYLE_H

#include "qtzarvelqml_export.h"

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
class QTZARVELQML_TEST_EXPORT QZDeclarativeStyle : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QColor colorBackground READ getColorBackground CONSTANT)
    Q_PROPERTY(QColor colorBackgroundText READ getColorBackgroundText CONSTANT)
    Q_PROPERTY(QColor colorBorder READ getColorBorder CONSTANT)
    Q_PROPERTY(QColor colorForeground READ getColorForeground CONSTANT)
    Q_PROPERTY(QColor colorForegroundText READ getColorForegroundText CONSTANT)
    Q_PROPERTY(QColor colorForegroundTextDark READ getColorForegroundTextDark CONSTANT)
    Q_PROPERTY(QColor colorHighlighted READ getColorHighlighted CONSTANT)
    Q_PROPERTY(QColor colorIndicator READ getColorIndicator CONSTANT)
    Q_PROPERTY(QColor colorZarvelRed READ getColorZarvelRed CONSTANT)
    Q_PROPERTY(QColor colorZarvelGray READ getColorZarvelGray CONSTANT)
    Q_PROPERTY(QColor colorZarvelBlack READ getColorZarvelBlack CONSTANT)
    Q_PROPERTY(QColor colorZarvelWhite READ getColorZarvelWhite CONSTANT)
    Q_PROPERTY(QColor colorZarvelOrange READ getColorZarvelOrange CONSTANT)
    Q_PROPERTY(QColor colorZarvelGreen READ getColorZarvelGreen CONSTANT)
    Q_PROPERTY(QColor colorZarvelBlue READ getColorZarvelBlue CONSTANT)
    Q_PROPERTY(QColor colorZarvelSilver READ getColorZarvelSilver CONSTANT)
    Q_PROPERTY(QColor colorZarvelProcessBlack READ getColorZarvelProcessBlack CONSTANT)
    Q_PROPERTY(QColor colorZarvelLightGray421 READ getColorZarvelLightGray421 CONSTANT)
    Q_PROPERTY(QColor colorZarvelForestGreen342 READ getColorZarvelForestGreen342 CONSTANT)
    Q_PROPERTY(QColor colorZarvelRed202 READ getColorZarvelRed202 CONSTANT)
    Q_PROPERTY(QColor colorZarvelRed186 READ getColorZarvelRed186 CONSTANT)
    Q_PROPERTY(QFont fontSmall READ getFontSmall CONSTANT)
    Q_PROPERTY(QFont fontMedium READ getFontMedium CONSTANT)
    Q_PROPERTY(QFont fontLarge READ getFontLarge CONSTANT)

public:
    explicit QZDeclarativeStyle(QObject *parent = nullptr);
    ~QZDeclarativeStyle() override;

    // The process-wide object handed to QML engines.
    static QZDeclarativeStyle *instance();

    QColor getColorBackground() const;
    QColor getColorBackgroundText() const;
    QColor getColorBorder() const;
    QColor getColorForeground() const;
    QColor getColorForegroundText() const;
    QColor getColorForegroundTextDark() const;
    QColor getColorHighlighted() const;
    QColor getColorIndicator() const;
    QColor getColorZarvelRed() const;
    QColor getColorZarvelGray() const;
    QColor getColorZarvelBlack() const;
    QColor getColorZarvelWhite() const;
    QColor getColorZarvelOrange() const;
    QColor getColorZarvelGreen() const;
    QColor getColorZarvelBlue() const;
    QColor getColorZarvelSilver() const;
    QColor getColorZarvelProcessBlack() const;
    QColor getColorZarvelLightGray421() const;
    QColor getColorZarvelForestGreen342() const;
    QColor getColorZarvelRed202() const;
    QColor getColorZarvelRed186() const;

    // Fonts are given in pixels (11, 16 and 27 px).
    static QFont getFontSmall();
    static QFont getFontMedium();
    static QFont getFontLarge();
};

#endif // QZDECLARATIVESTYLE_H
