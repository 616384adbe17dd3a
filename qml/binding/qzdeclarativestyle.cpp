/*
 * Builds the standard fonts through QZPanelStyle and hands out one shared style object.
 */
#include "qzdeclarativestyle.h"

#include "qzpanelstyle.h"

#include <QGlobalStatic>

namespace {

// Created at the first instance() call; after its destruction at program exit, s_style() returns
// null.
Q_GLOBAL_STATIC(QZDeclarativeStyle, s_style)

} // namespace

QZDeclarativeStyle::QZDeclarativeStyle(QObject *parent)
    : QObject(parent)
{
}

QZDeclarativeStyle::~QZDeclarativeStyle() = default;

QZDeclarativeStyle *QZDeclarativeStyle::instance()
{
    return s_style();
}

QFont QZDeclarativeStyle::getFontSmall() { return QZPanelStyle::font(8, 11); }
QFont QZDeclarativeStyle::getFontMedium() { return QZPanelStyle::font(12, 16); }
QFont QZDeclarativeStyle::getFontLarge() { return QZPanelStyle::font(20, 27); }
