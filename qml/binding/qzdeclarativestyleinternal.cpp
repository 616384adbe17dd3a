#include "qzdeclarativestyleinternal.h"

#include <QFontMetrics>
#include <QGlobalStatic>
#include <QRegularExpression>

#include <cstdlib>

namespace {
Q_GLOBAL_STATIC(QZDeclarativeStyleInternal, s_styleInternal)
}

QZDeclarativeStyleInternal::QZDeclarativeStyleInternal(QObject *parent)
    : QObject(parent)
{
}

QZDeclarativeStyleInternal::~QZDeclarativeStyleInternal() = default;

QZDeclarativeStyleInternal *QZDeclarativeStyleInternal::instance()
{
    return s_styleInternal();
}

int QZDeclarativeStyleInternal::textWidth(const QString &text, const QFont &font)
{
    return QFontMetrics(font).horizontalAdvance(text) + 1;
}

int QZDeclarativeStyleInternal::fontHeight(const QFont &font)
{
    return QFontMetrics(font).height();
}

QFont QZDeclarativeStyleInternal::matchFontPixelSizeToTextAndSize(QFont font, const QString &str, int width,
                                                                  int height)
{
    width = std::abs(width);
    height = std::abs(height);
    const auto tooLarge = [&](const QSize &size) {
        return (width > 0 && size.width() > width) || (height > 0 && size.height() > height);
    };
    QSize size = QFontMetrics(font).size(0, str);
    if (font.pixelSize() > 1) {
        while (tooLarge(size) && font.pixelSize() > 1) {
            font.setPixelSize(font.pixelSize() - 1);
            size = QFontMetrics(font).size(0, str);
        }
    }
    if (font.pointSize() > 1) {
        while (tooLarge(size) && font.pointSize() > 1) {
            font.setPointSize(font.pointSize() - 1);
            size = QFontMetrics(font).size(0, str);
        }
    }
    return font;
}

QString QZDeclarativeStyleInternal::qrealToString(qreal value, int decimalPlaces)
{
    static const QRegularExpression negativeZero(QStringLiteral("^-0+(\\.0+)?$"));
    QString text = QString::number(value, 'f', decimalPlaces);
    if (negativeZero.match(text).hasMatch())
        text.remove(0, 1);
    return text;
}
