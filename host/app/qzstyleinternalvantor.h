#ifndef QZSTYLEINTERNALVANTOR_H
#define QZSTYLEINTERNALVANTOR_H

#include <QFont>
#include <QObject>
#include <QString>

/*
 * The "privateStyle" of the Tamber front panel: the standard button size and
 * the text operations the panel controls use.
 */
class QZStyleInternalVantor : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int buttonSize READ getButtonSize CONSTANT)

public:
    explicit QZStyleInternalVantor(QObject *parent = nullptr);
    ~QZStyleInternalVantor() override;

    int getButtonSize() const { return 48; }

    // Width of the text in the font, plus 1.
    Q_INVOKABLE int textWidth(const QString &text, const QFont &font) const;
    Q_INVOKABLE int fontHeight(const QFont &font) const;
    // The font made smaller, one pixel (then one point) at a time down to 1,
    // until str fits width x height; 0 means no limit in that direction.
    Q_INVOKABLE QFont matchFontPixelSizeToTextAndSize(const QFont &font, const QString &str, int width,
                                                      int height) const;
    // Fixed-point text without the sign of a negative zero.
    Q_INVOKABLE QString qrealToString(qreal value, int decimalPlaces) const;
};

#endif // QZSTYLEINTERNALVANTOR_H
