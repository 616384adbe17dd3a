#ifndef QZCONTROLBINDING_P_H
#define QZCONTROLBINDING_P_H

#include <QString>
#include <initializer_list>

class QObject;
class QZSidVariable;

namespace QZControlBinding {

// Disconnects the variable from the widget and deactivates it (null: nothing).
void release(QObject *widget, QZSidVariable *variable);
// Effective read-only state of a writing widget.
bool effectiveReadOnly(bool readOnly, bool enabled, std::initializer_list<QZSidVariable *> variables);
bool inError(const QZSidVariable *variable);
QString errorMessage(const QZSidVariable *variable);
// Clears write failures (7, 9, 10) when the widget loses the focus.
void clearWriteErrors(QZSidVariable *variable);

} // namespace QZControlBinding

#endif // QZCONTROLBINDING_P_H
