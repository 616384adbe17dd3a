// Feeds arbitrary bytes to the GUI definition reader; whatever it accepts is
// registered and every file in it read back, so a check the reader misses
// shows up as an out-of-bounds read inside the resource system.
#include "guidefinitionfile.h"
#include "zguifixtures.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray file(reinterpret_cast<const char *>(data), qsizetype(size));
    QByteArray image;
    if (!convertGuiDefinition(file, &image))
        return 0;
    RegisteredResource resource;
    if (resource.registerImage(image, QStringLiteral("/fuzz")))
        ZguiFixtures::readAllResources(QStringLiteral("/fuzz"));
    return 0;
}
