#ifndef CHARTFIXTURE_H
#define CHARTFIXTURE_H

// What the chart tests share: a device over the test connection with the
// chart control's definition, readings delivered as the connection would, and
// the chart clock pinned by the test.

#include "qmltestview.h"
#include "qzchartsupport.h"
#include "qzdeclarativedevice.h"
#include "testconnection.h"

#include <qzsidfile.h>
#include <qzsidvariable.h>

#include <QChart>
#include <QColor>
#include <QDataStream>
#include <QDateTime>
#include <QFont>
#include <QFontMetricsF>
#include <QGraphicsTextItem>
#include <QImage>
#include <QQuickItem>
#include <QTextDocument>
#include <QQmlContext>
#include <QQmlEngine>

#include <memory>

struct ChartFixture
{
    ChartFixture()
    {
        sid = std::make_unique<QZSidFile>();
        sid->setFileName(QmlTestView::dataUrl(QStringLiteral("charts.xml")));
        connection = std::make_unique<TestConnection>();
        connection->simulateState(QZDeviceConnection::Connected);
        connection->simulateSecurityLevel(0);
        device = std::make_unique<QZDeclarativeDevice>();
        device->setSid(sid.get());
        device->setConnection(connection.get());
        view = std::make_unique<QmlTestView>();
        view->engine()->rootContext()->setContextProperty(QStringLiteral("dev"), device.get());
        setElapsed(0);
    }
    ~ChartFixture()
    {
        view->saveGrabIfFailed();
        view.reset();
        device.reset();
        connection.reset();
        sid.reset();
        QZChartSupport::setTestClock(-1);
    }

    bool load(const QByteArray &body)
    {
        return view->loadText("import QtQuick 2.0\nimport Zarvel 1.0\nItem { width: 500; height: 400\n" + body
                              + "\n}\n");
    }

    // The wall-clock time the tests' chart clock starts from: a fixed local
    // time of day, so that the time labels a test expects are known.
    static qint64 baseTime() { return QDateTime(QDate(2026, 3, 4), QTime(14, 25, 0)).toMSecsSinceEpoch(); }
    // Pins the chart clock to `msecs` after baseTime().
    static void setElapsed(qint64 msecs) { QZChartSupport::setTestClock(baseTime() + msecs); }
    // The x value of a sample taken `msecs` after baseTime(): its time in
    // milliseconds since the epoch.
    static qreal at(qint64 msecs) { return qreal(baseTime() + msecs); }

    // A reading of the control, as the connection hands it to the variable.
    static bool deliver(QZSidVariable *variable, double value)
    {
        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            if (variable->getWireLayout().getSize() == 4) {
                out.setFloatingPointPrecision(QDataStream::SinglePrecision);
                out << float(value);
            } else {
                out.setFloatingPointPrecision(QDataStream::DoublePrecision);
                out << value;
            }
        }
        QDataStream in(bytes);
        return variable->setValueFromDataStream(in);
    }

    // The texts a chart shows beside its plot area: below it (the x axis) and
    // left or right of it (the y axes), visible ones only, each with the box of its
    // text line (without the text item's margins) in the chart's coordinates.
    struct AxisLabels
    {
        QList<QPair<QString, QRectF>> x;
        QList<QPair<QString, QRectF>> y;
    };
    static AxisLabels axisLabels(QChart *chart)
    {
        AxisLabels labels;
        collectLabels(chart, chart->plotArea(), &labels);
        return labels;
    }
    static void collectLabels(QGraphicsItem *item, const QRectF &plot, AxisLabels *labels)
    {
        if (!item->isVisible())
            return;
        if (auto *text = dynamic_cast<QGraphicsTextItem *>(item)) {
            const qreal margin = text->document()->documentMargin();
            const QRectF rect =
                text->mapRectToScene(text->boundingRect().adjusted(margin, margin, -margin, -margin));
            const QString label = text->toPlainText();
            if (!label.isEmpty()) {
                if (rect.right() <= plot.left() || rect.left() >= plot.right())
                    labels->y.append({label, rect});
                else if (rect.top() >= plot.bottom())
                    labels->x.append({label, rect});
            }
        }
        const QList<QGraphicsItem *> children = item->childItems();
        for (QGraphicsItem *child : children)
            collectLabels(child, plot, labels);
    }

    // The bounding box of the dark pixels (the text's ink) inside `area`.
    static QRect inkBox(const QImage &image, const QRect &area)
    {
        QRect box;
        const QRect inside = area & image.rect();
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x)
                if (image.pixelColor(x, y).lightness() < 128)
                    box |= QRect(x, y, 1, 1);
        return box;
    }

    // Why a label of `labels` is not readable in `image`, the grab of the
    // window showing `item` (empty when each is): fewer than two labels on an
    // axis, a label elided, outside the item, its glyphs over another label's,
    // or not drawn as its whole text (as wide as most of it and as tall as a
    // digit, where an ellipsis is a few pixels at the baseline).
    static QString unreadableLabel(const QImage &image, const QQuickItem *item, const AxisLabels &labels,
                                   const QFont &xFont, const QFont &yFont)
    {
        if (labels.x.size() < 2 || labels.y.size() < 2)
            return QStringLiteral("%1 x labels, %2 y labels").arg(labels.x.size()).arg(labels.y.size());
        const QRectF itemRect(0, 0, item->width(), item->height());
        QList<QPair<QString, QRectF>> all = labels.x;
        all += labels.y;
        QList<QRectF> glyphs;
        for (int i = 0; i < all.size(); ++i) {
            const QString &text = all.at(i).first;
            const QRectF &line = all.at(i).second;
            if (text.contains(QLatin1String("...")) || text.contains(QChar(0x2026)))
                return text + QLatin1String(": elided");
            if (!itemRect.contains(line))
                return text + QLatin1String(": outside the item");
            // Where the glyphs stand: the text's tight box on the line's baseline.
            const QFontMetricsF metrics(i < labels.x.size() ? xFont : yFont);
            const QRectF glyph = metrics.tightBoundingRect(text).translated(line.left(), line.top() + metrics.ascent());
            for (int j = 0; j < i; ++j)
                if (glyph.intersects(glyphs.at(j)))
                    return text + QLatin1String(": over ") + all.at(j).first;
            glyphs.append(glyph);
            const QRect ink = inkBox(image, item->mapRectToScene(line).toAlignedRect());
            if (ink.width() < 0.6 * metrics.horizontalAdvance(text) || ink.height() < 0.6 * metrics.capHeight())
                return text + QLatin1String(": not drawn whole");
        }
        return QString();
    }

    static bool isReddish(const QColor &c) { return c.red() > 180 && c.green() < 110 && c.blue() < 110; }

    std::unique_ptr<QZSidFile> sid;
    std::unique_ptr<TestConnection> connection;
    std::unique_ptr<QZDeclarativeDevice> device;
    std::unique_ptr<QmlTestView> view;
};

#endif // CHARTFIXTURE_H
