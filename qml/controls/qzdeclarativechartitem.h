#ifndef QZDECLARATIVECHARTITEM_H
#define QZDECLARATIVECHARTITEM_H

#include "qtzarvelqml_export.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QMargins>
#include <QQuickPaintedItem>
#include <QString>

#include <memory>

class QAbstractAxis;
class QChart;
class QValueAxis;
class QGraphicsScene;

/*
 * QZDeclarativeChartItem: what the trend chart and the XY chart share. The item
 * owns a Qt Charts QChart that lives in a private QGraphicsScene (Qt Quick has
 * no graphics scene of its own), and shows it as an image:
 *
 *  - A repaint request (update()) only marks the picture stale and asks for a
 *    polish; before the window's next frame, on the GUI thread, updatePolish()
 *    brings the chart's layout and series up to date and draws the chart into
 *    the item's image once, however many requests came in between. paint()
 *    then only copies the image. A chart nobody asked to repaint is not drawn
 *    again when the window renders for other reasons.
 *  - Set-up (constructor): item 450 x 350, chart 400 x 300 with margins
 *    6/8/8/9, solid background of the given colour with roundness 1, title
 *    and legend fonts from the platform style, black texts.
 *  - Accessors read every mirrored setting back from the chart objects; a
 *    setter compares with what the chart holds, applies a difference, emits
 *    its notify signal and calls settingChanged() (subclasses add their own
 *    repaint rules there).
 *  - Geometry: the chart follows the item's size whenever both sides are > 0.
 *  - Fit to size: before each picture the x axis shows at most the ticks asked
 *    for (`verticalGridLines`), and fewer where its labels would not fit whole
 *    between neighbouring ticks (Qt Charts would elide them to "..."); a
 *    chart smaller than SmallChart on either side drops its outer margins to
 *    SmallChartMargin. The value axes beside the plot (valueAxes()) share at
 *    most ValueAxesPortion of the chart's width (Qt Charts squeezes them into
 *    it and elides their labels): where their labels would not fit, they drop
 *    the decimal that Qt Charts adds beyond what the ticks need, and then
 *    their labels font shrinks a pixel at a time down to MinimumLabelPixels.
 */
// Exported so that programs measuring the charts can count their pictures.
class QTZARVELQML_EXPORT QZDeclarativeChartItem : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(QString title READ getTitle WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(bool backgroundVisible READ getBackgroundVisible WRITE setBackgroundVisible
                   NOTIFY backgroundVisibleChanged)
    Q_PROPERTY(QColor backgroundColor READ getBackgroundColor WRITE setBackgroundColor NOTIFY backgroundColorChanged)
    Q_PROPERTY(QString xAxisTitle READ getXAxisTitle WRITE setXAxisTitle NOTIFY xAxisTitleChanged)
    Q_PROPERTY(bool xAxisVisible READ getXAxisVisible WRITE setXAxisVisible NOTIFY xAxisVisibleChanged)
    Q_PROPERTY(QColor xAxisColor READ getXAxisColor WRITE setXAxisColor NOTIFY xAxisColorChanged)
    Q_PROPERTY(int verticalGridLines READ getVerticalGridLines WRITE setVerticalGridLines NOTIFY xGridLinesChanged)
    Q_PROPERTY(bool verticalGridLinesVisible READ getVerticalGridLinesVisible WRITE setVerticalGridLinesVisible
                   NOTIFY xGridLinesVisibleChanged)
    Q_PROPERTY(QFont titleFont READ getTitleFont WRITE setTitleFont NOTIFY titleFontChanged)
    Q_PROPERTY(QColor titleFontColor READ getTitleFontColor WRITE setTitleFontColor NOTIFY titleFontColorChanged)
    Q_PROPERTY(QFont legendFont READ getLegendFont WRITE setLegendFont NOTIFY legendFontChanged)
    Q_PROPERTY(QColor legendFontColor READ getLegendFontColor WRITE setLegendFontColor NOTIFY legendFontColorChanged)
    Q_PROPERTY(bool legendVisible READ getLegendVisible WRITE setLegendVisible NOTIFY legendVisibleChanged)
    Q_PROPERTY(QFont xAxisTitleFont READ getXAxisTitleFont WRITE setXAxisTitleFont NOTIFY xAxisTitleFontChanged)
    Q_PROPERTY(QColor xAxisTitleFontColor READ getXAxisTitleFontColor WRITE setXAxisTitleFontColor
                   NOTIFY xAxisTitleFontColorChanged)
    Q_PROPERTY(QFont xAxisLabelsFont READ getXAxisLabelsFont WRITE setXAxisLabelsFont NOTIFY xAxisLabelsFontChanged)
    Q_PROPERTY(QColor xAxisLabelsFontColor READ getXAxisLabelsFontColor WRITE setXAxisLabelsFontColor
                   NOTIFY xAxisLabelsFontColorChanged)
    Q_PROPERTY(bool error READ getError NOTIFY errorChanged)
    Q_PROPERTY(QString errorMessage READ getErrorMessage NOTIFY errorChanged)
    Q_PROPERTY(bool securityLock READ getSecurityLock NOTIFY securityLockChanged)

public:
    ~QZDeclarativeChartItem() override;

    QString getTitle() const;
    void setTitle(const QString &title);
    bool getBackgroundVisible() const;
    void setBackgroundVisible(bool visible);
    QColor getBackgroundColor() const;
    void setBackgroundColor(const QColor &color);
    QString getXAxisTitle() const;
    void setXAxisTitle(const QString &title);
    bool getXAxisVisible() const;
    void setXAxisVisible(bool visible);
    QColor getXAxisColor() const;
    void setXAxisColor(const QColor &color);
    int getVerticalGridLines() const;
    void setVerticalGridLines(int lines);
    bool getVerticalGridLinesVisible() const;
    void setVerticalGridLinesVisible(bool visible);
    QFont getTitleFont() const;
    void setTitleFont(const QFont &font);
    QColor getTitleFontColor() const;
    void setTitleFontColor(const QColor &color);
    QFont getLegendFont() const;
    void setLegendFont(const QFont &font);
    QColor getLegendFontColor() const;
    void setLegendFontColor(const QColor &color);
    bool getLegendVisible() const;
    void setLegendVisible(bool visible);
    QFont getXAxisTitleFont() const;
    void setXAxisTitleFont(const QFont &font);
    QColor getXAxisTitleFontColor() const;
    void setXAxisTitleFontColor(const QColor &color);
    QFont getXAxisLabelsFont() const;
    void setXAxisLabelsFont(const QFont &font);
    QColor getXAxisLabelsFontColor() const;
    void setXAxisLabelsFontColor(const QColor &color);

    bool getError() const { return m_error || !m_valid; }
    virtual QString getErrorMessage() const = 0;
    bool getSecurityLock() const { return m_securityLock; }

    // Null in a program without a QApplication, where the item stays inert.
    QChart *chart() const { return m_chart; }
    // Whether charts can be drawn in this program (it runs a QApplication).
    static bool chartsAvailable();
    // How many times the chart was drawn into the item's image.
    int renderCount() const { return m_renderCount; }
    // The item's last drawn picture.
    QImage renderedImage() const { return m_image; }

    void paint(QPainter *painter) override;

    // Tick count of a date-time or value axis (0 for other kinds).
    static int tickCount(const QAbstractAxis *axis);
    static void setTickCount(QAbstractAxis *axis, int count);
    // The most ticks, up to `wanted` and at least 2, whose labels fit whole
    // side by side along a horizontal axis `length` pixels long.
    static int fittingTickCount(const QAbstractAxis *axis, int wanted, qreal length);

    // Below this width or height the chart's outer margins shrink to
    // SmallChartMargin, leaving the room to the plot and the labels.
    static constexpr qreal SmallChart = 300;
    static constexpr int SmallChartMargin = 4;
    // The share of the chart's width Qt Charts gives all value axes beside
    // the plot together, and the smallest labels font the fitting uses.
    static constexpr qreal ValueAxesPortion = 0.4;
    static constexpr int MinimumLabelPixels = 8;

    // A value axis beside the plot and the labels font it was asked to show.
    struct ValueAxisRequest
    {
        QValueAxis *axis = nullptr;
        QFont labelsFont;
    };
    // What fitting gives value axes sharing `width` pixels: the largest
    // labels font size (0: as asked) and whether each axis shows only the
    // decimals its ticks need (else Qt Charts' own, one more).
    struct ValueAxisFit
    {
        int maxPixels = 0;
        bool exactDecimals = false;
        QFont font(const QFont &asked) const;
        // Empty for Qt Charts' own format.
        QString labelFormat(const QValueAxis *axis) const;
    };
    static ValueAxisFit fitValueAxes(const QList<ValueAxisRequest> &axes, qreal width);

Q_SIGNALS:
    void titleChanged();
    void xAxisTitleChanged(QString title);
    void backgroundVisibleChanged();
    void backgroundColorChanged();
    void xAxisVisibleChanged(bool xAxisVisible);
    void xAxisColorChanged(QColor xAxisColor);
    void xGridLinesChanged(int gridLines);
    void xGridLinesVisibleChanged(bool visible);
    void legendFontChanged();
    void legendFontColorChanged();
    void legendVisibleChanged();
    void titleFontChanged();
    void titleFontColorChanged();
    void xAxisTitleFontChanged();
    void xAxisTitleFontColorChanged();
    void xAxisLabelsFontChanged();
    void xAxisLabelsFontColorChanged();
    void errorChanged();
    void validChanged();
    void securityLockChanged();

protected Q_SLOTS:
    // Asks for a repaint when the chart allows one now (repaintAllowed()).
    void update();

protected:
    QZDeclarativeChartItem(const QColor &background, QQuickItem *parent);

    // The chart's x axis (set by the subclass once created).
    virtual QAbstractAxis *xAxis() const = 0;
    // After a setter applied a change.
    virtual void settingChanged();
    virtual bool repaintAllowed() const { return true; }
    // Brings series data up to date just before the chart is drawn.
    virtual void prepareRender() {}
    // True: draw the chart with paintGraphicsTree; false: let the scene draw it.
    virtual bool paintsTree() const { return true; }
    // The value axes beside the plot whose labels fitToSize() fits.
    virtual QList<ValueAxisRequest> valueAxes() const { return {}; }

    // Marks the picture stale; it is drawn again before the next frame.
    void requestRepaint();
    void componentComplete() override;
    void updatePolish() override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

    bool m_error = true;
    // The message last announced with errorChanged().
    QString m_errorMessage;
    bool m_valid = false;
    bool m_securityLock = false;

private:
    void render();
    void fitToSize();
    void fitValueAxesToSize();

    std::unique_ptr<QGraphicsScene> m_scene;
    QChart *m_chart = nullptr; // owned by m_scene
    QImage m_image;
    bool m_renderPending = false;
    int m_renderCount = 0;
    // The x axis tick count asked for; the axis shows fewer where the labels
    // would not fit (fitToSize()).
    int m_xTickCount = 5;
    QMargins m_chartMargins; // Qt Charts' own outer margins, for larger charts
};

#endif // QZDECLARATIVECHARTITEM_H
