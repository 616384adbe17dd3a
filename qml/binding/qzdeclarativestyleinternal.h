#ifndef QZDECLARATIVESTYLEINTERNAL_H
#define QZDECLARATIVESTYLEINTERNAL_H

#include "qtzarvelqml_export.h"

#include <QFont>
#include <QObject>
#include <QString>

/*
 * QZDeclarativeStyleInternal: the standard button size and the text helpers,
 * reached from QML as "privateStyle" and called directly by widget code. No
 * state; one process-wide instance (instance()).
 */
class QTZARVELQML_TEST_EXPORT QZDeclarativeStyleInternal : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int buttonSize READ getButtonSize CONSTANT)

public:
    explicit QZDeclarativeStyleInternal(QObject *parent = nullptr);
    ~QZDeclarativeStyleInternal() override;

    static QZDeclarativeStyleInternal *instance();

    int getButtonSize() const { return 48; }

    // Width of the whole text in the font, plus 1.
    Q_INVOKABLE static int textWidth(const QString &text, const QFont &font);
    Q_INVOKABLE static int fontHeight(const QFont &font);
    // The font made small enough (one pixel or point at a time, down to 1) for
    // the text to fit width x height; 0 means no limit, negative sizes count as
    // positive. A pixel-sized font shrinks only in pixels, a point-sized one only
    // in points.
    Q_INVOKABLE static QFont matchFontPixelSizeToTextAndSize(QFont font, const QString &str, int width,
                                                             int height);
    // Fixed-point text with the given decimals and without a negative zero.
    Q_INVOKABLE static QString qrealToString(qreal value, int decimalPlaces);
};

#endif // QZDECLARATIVESTYLEINTERNAL_H
