// Feeds arbitrary text to the QML text scanner and walks the tree it builds the
// way the device-override step does.
#include "qmltextnode.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto root = QmlTextNode::parseText(text);
    for (QmlTextNode *app : root->children(QStringLiteral("Application"))) {
        QmlTextNode *devices = app->child(QStringLiteral("devices"));
        if (!devices)
            continue;
        for (QmlTextNode *device : devices->children(QStringLiteral("Device"))) {
            if (QmlTextNode *connection = device->child(QStringLiteral("connection"))) {
                if (QmlTextNode *ip = connection->child(QStringLiteral("ip")))
                    (void)ip->value().size();
            }
        }
    }
    return 0;
}
