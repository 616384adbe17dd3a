#ifndef QZDECLARATIVECOLORBAND_H
#define QZDECLARATIVECOLORBAND_H

#include "qtzarvelqml_export.h"

#include <QColor>
#include <QObject>
#include <QPointer>

#include <qzsidfloat.h>
#include <QtQml/qqmlregistration.h>

/*
 * One coloured range of a gauge scale. Its variable is the band's lower
 * limit; the upper limit is the previous band's lower limit (the scale
 * maximum for the first band). The gauge activates and watches the variable.
 */
class QTZARVELQML_TEST_EXPORT QZDeclarativeColorBand : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(ColorBand)
    Q_PROPERTY(QColor color READ getColor WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(QZSidFloat *sidVariable READ getSidVariable WRITE setSidVariable NOTIFY sidVariableChanged)

public:
    explicit QZDeclarativeColorBand(QObject *parent = nullptr);
    ~QZDeclarativeColorBand() override;

    QColor getColor() const { return m_color; }
    void setColor(const QColor &color);
    QZSidFloat *getSidVariable() const;
    void setSidVariable(QZSidFloat *variable);

Q_SIGNALS:
    void colorChanged();
    void sidVariableChanged();

private:
    QColor m_color = QColor(Qt::white);
    QPointer<QZSidFloat> m_variable;
};

#endif // QZDECLARATIVECOLORBAND_H
