#include "qzsidvariablewatcher_p.h"

#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <vector>

namespace {

struct Watchers
{
    QMutex mutex;
    std::vector<QZSidVariableWatcher *> list;
};

// Made once and never freed: variables and watchers may still go while the
// program's static objects are destroyed.
Watchers &watchers()
{
    static Watchers *const all = new Watchers;
    return *all;
}

} // namespace

QZSidVariableWatcher::QZSidVariableWatcher()
{
    Watchers &all = watchers();
    const QMutexLocker locker(&all.mutex);
    all.list.push_back(this);
}

QZSidVariableWatcher::~QZSidVariableWatcher()
{
    Watchers &all = watchers();
    const QMutexLocker locker(&all.mutex);
    all.list.erase(std::find(all.list.begin(), all.list.end(), this));
}

void QZSidVariableWatcher::announceGone(QZSidVariable *variable)
{
    Watchers &all = watchers();
    const QMutexLocker locker(&all.mutex);
    for (QZSidVariableWatcher *watcher : all.list)
        watcher->variableGone(variable);
}
