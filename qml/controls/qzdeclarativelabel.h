#ifndef QZDECLARATIVELABEL_H
#define QZDECLARATIVELABEL_H

#include "qtzarvelqml_export.h"

#include <QFont>
#include <QtQuick/private/qquicktext_p.h>
#include <QtQml/qqmlregistration.h>

/*
 * The panel's text element: a Text that by default shrinks its font until
 * the text fits its box, so translated or long texts stay inside the fixed
 * layout of a small display. `font` is the wanted font; the font drawn is
 * recomputed from it on every change of text, wrap, format, elide, size,
 * font or scale dimension.
 */
class QTZARVELQML_TEST_EXPORT QZDeclarativeLabel : public QQuickText
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Label)
    Q_PROPERTY(bool scaleText READ getScaleText WRITE setScaleText NOTIFY scaleTextChanged)
    Q_PROPERTY(int scaleDimension READ getScaleDimension WRITE setScaleDimension NOTIFY scaleDimensionChanged)
    Q_PROPERTY(QFont font READ getFont WRITE setLabelFont NOTIFY fontChanged)

public:
    enum ScaleDimension {
        ScaleWidth = 2,
        ScaleHeight = 4
    };
    Q_ENUM(ScaleDimension)

    explicit QZDeclarativeLabel(QQuickItem *parent = nullptr);
    ~QZDeclarativeLabel() override;

    bool getScaleText() const { return m_scaleText; }
    void setScaleText(bool scale);
    int getScaleDimension() const { return m_scaleDimension; }
    void setScaleDimension(int dimension);
    QFont getFont() const { return m_font; }
    void setLabelFont(const QFont &font);

Q_SIGNALS:
    void scaleTextChanged();
    void scaleDimensionChanged();
    void fontChanged();

protected Q_SLOTS:
    void updateFont();

private:
    void connectTextSignals();
    void disconnectTextSignals();

    bool m_scaleText = true;
    int m_scaleDimension = ScaleWidth | ScaleHeight;
    QFont m_font;
    QList<QMetaObject::Connection> m_textConnections;
};

#endif // QZDECLARATIVELABEL_H
