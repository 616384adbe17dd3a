#ifndef MESSAGEBOX_H
#define MESSAGEBOX_H

#include <QString>

#include <functional>

class QWidget;

// The host's modal message box: one OK button, the text shown as
// preformatted text so that line breaks and spacing stay as they are. Once a
// window is shown it returns at once and closed runs when the user has
// answered; before that (start-up) it returns once the box is answered.
void showMessageBox(const QString &text, QWidget *parent = nullptr, std::function<void()> closed = {});

// The text as the box shows it: "&", "<" and ">" escaped, inside
// <html><pre>...</pre></html>.
QString messageBoxHtml(const QString &text);

// Replaces the box by a handler that receives the plain text (a headless
// test cannot answer a modal box). An empty handler restores the box.
using MessageBoxHandler = std::function<void(const QString &text)>;
void setMessageBoxHandler(MessageBoxHandler handler);

#endif // MESSAGEBOX_H
