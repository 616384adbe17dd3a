#include "hosttranslation.h"

#include "hostlogging.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTranslator>

#include <memory>

namespace HostTranslation {

bool installEnglishBase()
{
    // Owned by the application object, so it goes with it; the guard then
    // lets a later application object install its own.
    static QPointer<QTranslator> base;
    if (base)
        return true;
    QCoreApplication *application = QCoreApplication::instance();
    if (!application)
        return false;
    auto translator = std::make_unique<QTranslator>(application);
    if (!translator->load(QStringLiteral(":/i18n/ostrand_en.qm"))) {
        qCWarning(lcOstrandApp) << "The host's English texts are missing from the program.";
        return false;
    }
    QCoreApplication::installTranslator(translator.get());
    base = translator.release();
    return true;
}

} // namespace HostTranslation
