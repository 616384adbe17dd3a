#include "messagebox.h"

#include <QMessageBox>
#include <QStyle>
#include <QStyleFactory>

#include <memory>

namespace {
MessageBoxHandler &handler()
{
    static MessageBoxHandler h;
    return h;
}
} // namespace

QString messageBoxHtml(const QString &text)
{
    QString html = text;
    html.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    html.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    html.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return QLatin1String("<html><pre>") + html + QLatin1String("</pre></html>");
}

void setMessageBoxHandler(MessageBoxHandler h)
{
    handler() = std::move(h);
}

void showMessageBox(const QString &text, QWidget *parent)
{
    if (handler()) {
        handler()(text);
        return;
    }
    // The style object must outlive the box.
    std::unique_ptr<QStyle> style(QStyleFactory::create(QStringLiteral("windows")));
    QMessageBox box;
    if (parent)
        box.setParent(parent, Qt::Dialog);
    box.setText(messageBoxHtml(text));
    box.setStandardButtons(QMessageBox::Ok);
    if (style)
        box.setStyle(style.get());
    box.setWindowFlags(Qt::Dialog);
    box.exec();
}
