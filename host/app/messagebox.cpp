#include "messagebox.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QWindow>
#include <QStyle>
#include <QStyleFactory>

#include <algorithm>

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

namespace {
// The look the box has always had; one style object for every box, gone
// with the application.
QStyle *boxStyle()
{
    static QPointer<QStyle> style;
    if (!style) {
        style = QStyleFactory::create(QStringLiteral("windows"));
        if (style)
            style->setParent(QCoreApplication::instance());
    }
    return style;
}

bool anyWindowShown()
{
    const QWindowList windows = QGuiApplication::topLevelWindows();
    return std::any_of(windows.cbegin(), windows.cend(), [](const QWindow *window) { return window->isVisible(); });
}
} // namespace

void showMessageBox(const QString &text, QWidget *parent, std::function<void()> closed)
{
    if (handler()) {
        handler()(text);
        if (closed)
            closed();
        return;
    }
    auto *box = new QMessageBox;
    box->setAttribute(Qt::WA_DeleteOnClose);
    if (parent)
        box->setParent(parent, Qt::Dialog);
    box->setText(messageBoxHtml(text));
    box->setStandardButtons(QMessageBox::Ok);
    if (QStyle *style = boxStyle())
        box->setStyle(style);
    box->setWindowFlags(Qt::Dialog);
    if (closed)
        QObject::connect(box, &QDialog::finished, box, [closed] { closed(); });
    // Once a window is up the box is answered through its signal: a loop
    // run here would let the user act on the windows in the middle of the
    // call that shows it. Before that (a refused command line) nothing can
    // run meanwhile, and the program waits for the box before it ends.
    if (anyWindowShown())
        box->open();
    else
        box->exec();
}
