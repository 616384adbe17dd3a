#include "startup.h"

#include "messagebox.h"
#include "soundmanager.h"
#include "viewproperties.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

#include <cmath>

bool parseScale(const QString &value, double *scale)
{
    bool ok = false;
    const double v = value.toDouble(&ok);
    // A scale divides sizes later on: zero, negative and non-finite values
    // are as wrong as text.
    if (!ok || !std::isfinite(v) || v <= 0.0)
        return false;
    *scale = v;
    return true;
}

namespace {
QCommandLineOption makeOption(const char *shortName, const char *longName, const char *description)
{
    const QString longText = QString::fromLatin1(longName);
    return QCommandLineOption(QStringList{QString::fromLatin1(shortName), longText},
                              QCoreApplication::translate("main", description),
                              QCoreApplication::translate("main", longName));
}

int fail(const QString &text)
{
    showMessageBox(text);
    return -1;
}
} // namespace

int parseStartup(const QStringList &arguments, StartupPlan *plan)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Ostrand"));
    const QCommandLineOption helpOption = parser.addHelpOption();
    parser.addPositionalArgument(
        QStringLiteral("source"),
        QStringLiteral("Path to QML files to run, may be absolute or relative to working directory or QRC root directory."));

    const QCommandLineOption platformOption =
        makeOption("p", "platform", QT_TRANSLATE_NOOP("main", "Platform of the simulated device (default Tamber)."));
    const QCommandLineOption panelOption =
        makeOption("t", "paneltype", QT_TRANSLATE_NOOP("main", "Front panel type of the platform (default Default)."));
    const QCommandLineOption maxScaleOption =
        makeOption("m", "maxscale", QT_TRANSLATE_NOOP("main", "Largest scale offered (default 1.0)."));
    const QCommandLineOption scaleOption =
        makeOption("s", "scale", QT_TRANSLATE_NOOP("main", "Scale of the panel window (default 1.0)."));
    const QCommandLineOption zguiOption =
        makeOption("z", "zgui", QT_TRANSLATE_NOOP("main", "GUI definition file (.zgui) to run."));
    const QCommandLineOption configOption =
        makeOption("c", "config", QT_TRANSLATE_NOOP("main", "Identifier of a saved configuration to load."));
    parser.addOptions({platformOption, panelOption, maxScaleOption, scaleOption, zguiOption, configOption});

    if (!parser.parse(arguments))
        return fail(parser.errorText());
    plan->helpText = parser.helpText();
    const QString help = plan->helpText;
    if (parser.isSet(helpOption))
        return fail(help);

    ViewProperties *view = viewProperties();
    if (parser.isSet(platformOption)) {
        const QString value = parser.value(platformOption);
        if (!view->hasPlatform(value))
            return fail(QStringLiteral("<platform>: ") + value + QStringLiteral(" not supported. Check specified arguments.\n")
                        + QStringLiteral("\n") + help);
        view->setPlatform(value, QString());
    }
    if (parser.isSet(panelOption)) {
        const QString value = parser.value(panelOption);
        if (!view->hasPanel(value))
            return fail(QStringLiteral("<panelType>: ") + value + QStringLiteral(" not supported. Check specified arguments.\n")
                        + QStringLiteral("\n") + help);
        view->setPanel(value);
    }
    if (parser.isSet(maxScaleOption)) {
        double value = 0;
        if (!parseScale(parser.value(maxScaleOption), &value))
            return fail(QStringLiteral("Incorrect maximum scale format.\n") + help);
        view->setMaxScale(value);
    }
    if (parser.isSet(scaleOption)) {
        double value = 0;
        if (!parseScale(parser.value(scaleOption), &value))
            return fail(QStringLiteral("Incorrect scale format.\n") + help);
        view->setScale(value);
    }

    const QStringList positional = parser.positionalArguments();
    if (parser.isSet(zguiOption)) {
        plan->mode = StartupPlan::RunApplication;
        const QFileInfo guiFile(parser.value(zguiOption));
        if (!guiFile.exists())
            return fail(QStringLiteral("<zgui> file not found.\n") + guiFile.absoluteFilePath() + QStringLiteral("\n") + help);
        QByteArray image;
        if (!readGuiDefinitionFile(guiFile.absoluteFilePath(), &image))
            return fail(QStringLiteral("Error reading GUI definition file."));
        plan->resource = std::make_unique<RegisteredResource>();
        if (!plan->resource->registerImage(image, QString()))
            return fail(QStringLiteral("GUI Definition file corrupted."));
        const QString mainName = positional.isEmpty() ? QStringLiteral("main.qml") : positional.first();
        plan->mainFileInfo = QFileInfo(QDir(QStringLiteral(":/")), mainName);
        plan->mainUrl = QUrl(QStringLiteral("qrc:/") + mainName);
        plan->translationsUrl = QUrl(QStringLiteral("qrc:/translations"));
        plan->sourceUrl = QUrl::fromLocalFile(guiFile.absoluteFilePath());
    } else if (parser.isSet(configOption)) {
        plan->mode = StartupPlan::LoadConfiguration;
        plan->configurationId = parser.value(configOption);
        if (plan->configurationId.isEmpty())
            return fail(QStringLiteral("No configuration ID specified."));
    } else {
        plan->mode = StartupPlan::None;
        if (!positional.isEmpty()) {
            plan->mainFileInfo = QFileInfo(positional.first());
            plan->mainUrl = QUrl::fromLocalFile(plan->mainFileInfo.absoluteFilePath());
            plan->mode = StartupPlan::RunApplication;
        }
        plan->translationsUrl = QUrl::fromLocalFile(plan->mainFileInfo.absolutePath() + QStringLiteral("/translations"));
        plan->sourceUrl = QUrl::fromLocalFile(plan->mainFileInfo.absoluteFilePath());
    }

    if (plan->mode == StartupPlan::RunApplication && !plan->mainFileInfo.exists())
        return fail(QStringLiteral("<source> not found.\n") + plan->mainFileInfo.absoluteFilePath() + QStringLiteral("\n") + help);
    return 0;
}
