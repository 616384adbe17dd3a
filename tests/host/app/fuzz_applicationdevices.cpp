// libFuzzer target: the device collection of the address step, run on a GUI
// application's main QML file read as text (top-level applications, devices,
// nested redundant connections, name and address clean-up). Whatever the file
// holds, every device is named once, with clean names and addresses, each
// address once, in the table's normal form.
#include "declarativedevicelist.h"
#include "deviceitem.h"
#include "qmltextnode.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QSet>

#include <cstddef>
#include <cstdint>

namespace {

// A clean-up left nothing it should have dropped.
bool isCleanName(const QString &text)
{
    if (text.contains(QLatin1Char('"')))
        return false;
    if (text != text.trimmed())
        return false;
    return !text.endsWith(QLatin1Char(';'));
}

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // "IP found" for every address would drown the run.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    // The clean-up of a value as written, whatever it holds.
    check(isCleanName(nameFromQmlValue(text)));
    const QString address = addressFromQmlValue(text);
    check(isCleanName(address) && !address.contains(QLatin1Char('\'')));

    const auto root = QmlTextNode::parseText(text);
    DeclarativeDeviceList list;
    list.collectApplicationDevices(*root);

    QSet<QString> ids;
    for (DeviceItem *device : list.devices()) {
        check(!ids.contains(device->id()));
        ids.insert(device->id());
        check(isCleanName(device->id()));
        check(device->count() >= 1);
        QSet<QString> oldAddresses;
        for (int i = 0; i < device->count(); ++i) {
            const QString address = device->oldIp(i);
            check(device->newIp(i) == address);
            // The normal form pads the parts of whatever was written; only
            // the quotes are gone for certain.
            check(!address.contains(QLatin1Char('"')) && !address.contains(QLatin1Char('\'')));
            check(!oldAddresses.contains(address));
            oldAddresses.insert(address);
        }
        // Every address is in normal form already: adding it again finds its
        // entry instead of making a second one.
        const int count = device->count();
        for (int i = 0; i < count; ++i)
            device->addIp(device->oldIp(i), device->newIp(i));
        check(device->count() == count);
    }
    check(list.rowCount() == list.devices().size());
    for (int row = 0; row < list.rowCount(); ++row) {
        check(list.data(row, DeclarativeDeviceList::DevID).toString() == list.devices().at(row)->id());
        (void)list.data(row, DeclarativeDeviceList::DevOldIP);
        (void)list.data(row, DeclarativeDeviceList::DevNewIP2);
    }
    return 0;
}
