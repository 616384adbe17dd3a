#ifndef HOSTPRIVATESTYLE_H
#define HOSTPRIVATESTYLE_H

#include <QFont>
#include <QObject>
#include <QString>

/*
 * What every front panel's "privateStyle" offers: the standard button size
 * and the text operations the panel controls use. The models do not differ
 * here; each model's class only names the style for its panel.
 */
class HostPrivateStyle : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int buttonSize READ getButtonSize CONSTANT)

public:
    ~HostPrivateStyle() override;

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

protected:
    explicit HostPrivateStyle(QObject *parent = nullptr);
};

#endif // HOSTPRIVATESTYLE_H
