/*
 * Forwards the text helpers unchanged to QZPanelStyle, so QML and widget code measure text by the
 * same rules, and keeps one shared object behind instance().
 */
#include "qzdeclarativestyleinternal.h"

#include "qzpanelstyle.h"

#include <QGlobalStatic>

namespace {
// Built on first use, also when threads race for it; null again once static destruction has run.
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
    return QZPanelStyle::textWidth(text, font);
}

int QZDeclarativeStyleInternal::fontHeight(const QFont &font)
{
    return QZPanelStyle::fontHeight(font);
}

// The font comes by value, so the caller's own font keeps its size.
QFont QZDeclarativeStyleInternal::matchFontPixelSizeToTextAndSize(QFont font, const QString &str, int width,
                                                                  int height)
{
    return QZPanelStyle::matchFontPixelSizeToTextAndSize(font, str, width, height);
}

QString QZDeclarativeStyleInternal::qrealToString(qreal value, int decimalPlaces)
{
    return QZPanelStyle::qrealToString(value, decimalPlaces);
}
