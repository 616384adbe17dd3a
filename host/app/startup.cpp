#include "startup.h"

#include "applicationview.h"
#include "hostfile.h"
#include "hostlogging.h"
#include "messagelog.h"
#include "messagebox.h"
#include "soundmanager.h"
#include "usersettings.h"
#include "viewproperties.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QQmlEngine>
#include <QQmlError>

#include <cmath>

bool parseScale(const QString &value, double *scale, bool *outOfRange)
{
    bool ok = false;
    const double v = value.toDouble(&ok);
    if (outOfRange)
        *outOfRange = false;
    // A scale divides sizes later on: zero, negative and non-finite values
    // are as wrong as text.
    if (!ok || !std::isfinite(v) || v <= 0.0)
        return false;
    if (!UserSettings::isValidScale(v)) {
        if (outOfRange)
            *outOfRange = true;
        return false;
    }
    *scale = v;
    return true;
}

namespace {
// An option with its short and long name, its long name (translated) as value
// name, a translated description and the default the help text shows. The
// default is never read back: an option counts only when it is given.
QCommandLineOption makeOption(const char *shortName, const char *longName, const char *description,
                              const QString &defaultValue = QString())
{
    QCommandLineOption option(QStringList{QString::fromLatin1(shortName), QString::fromLatin1(longName)},
                              QCoreApplication::translate("main", description),
                              QCoreApplication::translate("main", longName));
    if (!defaultValue.isNull())
        option.setDefaultValue(defaultValue);
    return option;
}

// The name of a file inside a registered GUI definition file, relative to
// its root: a local path (absolute, or climbing out with "..") or a URL
// names no file inside it.
bool resourceFileName(const QString &given, QString *name)
{
    const QString clean = QDir::cleanPath(given);
    if (clean.isEmpty() || clean == QLatin1String(".") || QDir::isAbsolutePath(clean)
        || clean == QLatin1String("..") || clean.startsWith(QLatin1String("../")) || clean.contains(QLatin1Char(':'))
        || clean.contains(QLatin1Char('\\')))
        return false;
    *name = clean;
    return true;
}

int fail(const QString &text)
{
    showMessageBox(text);
    return -1;
}

// The message for a scale option that is refused: its format, or a number
// outside the usable range.
QString scaleError(const char *formatText, const char *name, const QString &value, bool outOfRange)
{
    if (!outOfRange)
        return QCoreApplication::translate("main", formatText);
    return QCoreApplication::translate("main", "%1 %2 is out of range: it must lie between %3 and %4.\n")
        .arg(QCoreApplication::translate("main", name), value, QString::number(UserSettings::SmallestScale),
             QString::number(UserSettings::LargestScale));
}
} // namespace

int parseStartup(const QStringList &arguments, StartupPlan *plan)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate("main", "Ostrand"));
    const QCommandLineOption helpOption = parser.addHelpOption();
    parser.addPositionalArgument(
        QCoreApplication::translate("main", "source"),
        QCoreApplication::translate(
            "main", "Path to QML files to run, may be absolute or relative to working directory or QRC root directory."),
        QString());

    const QCommandLineOption platformOption =
        makeOption("p", "platform", QT_TRANSLATE_NOOP("main", "Platform symbol."), QStringLiteral("Tamber"));
    const QCommandLineOption scaleOption =
        makeOption("s", "scale", QT_TRANSLATE_NOOP("main", "Scale of device front panel."), QStringLiteral("1.0"));
    const QCommandLineOption maxScaleOption =
        makeOption("m", "maxscale", QT_TRANSLATE_NOOP("main", "Maximum allowable scale of device front panel."),
                   QStringLiteral("2.0"));
    const QCommandLineOption zguiOption = makeOption(
        "z", "zgui",
        QT_TRANSLATE_NOOP("main",
                          "Path to Zarvel GUI definition file, may be absolute or relative to working directory."),
        QStringLiteral(""));
    const QCommandLineOption configOption =
        makeOption("c", "config", QT_TRANSLATE_NOOP("main", "Identifier of configuration saved in ini file."),
                   QStringLiteral("0"));
    const QCommandLineOption panelOption =
        makeOption("t", "paneltype", QT_TRANSLATE_NOOP("main", "Set panel type to be used."));
    const QList<QCommandLineOption> valueOptions{platformOption, scaleOption,  maxScaleOption,
                                                 zguiOption,     configOption, panelOption};
    parser.addOptions(valueOptions);

    // Everything below reads the per-user settings file: a device, a FIFO or
    // a huge file there would hang the program or eat its memory.
    QString settingsError;
    if (!HostFile::checkSettingsFile(UserSettings::defaultFilePath(), &settingsError))
        return fail(QCoreApplication::translate("main", "The settings file cannot be read.\n") + settingsError);
    // A file Qt reads only in part would lose the rest at the first write of
    // a setting: a copy of it is kept first, and the user is told where.
    const QString unreadableCopy = UserSettings::keepUnreadableFile(UserSettings::defaultFilePath(), &settingsError);
    if (unreadableCopy.isEmpty() && !settingsError.isEmpty())
        return fail(
            QCoreApplication::translate("main", "The settings file cannot be read, and no copy of it can be kept.\n")
            + settingsError);
    if (!unreadableCopy.isEmpty()) {
        const QString text = QCoreApplication::translate(
                                 "main", "The settings file %1 cannot be read whole; it is kept as %2. Settings that "
                                         "could not be read start from their defaults.")
                                 .arg(UserSettings::defaultFilePath(), unreadableCopy);
        qCWarning(lcOstrandApp).noquote() << text;
        MessageLog::logGlobalMessage(text, MessageLog::Warning);
    }

    if (!parser.parse(arguments))
        return fail(parser.errorText());
    plan->helpText = parser.helpText();
    const QString help = plan->helpText;
    if (parser.isSet(helpOption))
        return fail(help);
    // Every option takes one value: a second one is a mistake the user
    // should hear of (which file, which scale?), not a value quietly dropped.
    for (const QCommandLineOption &option : valueOptions) {
        const QStringList values = parser.values(option);
        if (values.size() > 1)
            return fail(QCoreApplication::translate("main", "The option -%1/--%2 can be given once only, got %3:\n")
                            .arg(option.names().first(), option.names().last())
                            .arg(values.size())
                        + values.join(QLatin1Char('\n')) + QStringLiteral("\n\n") + help);
    }
    const QStringList positional = parser.positionalArguments();
    // One source at most: a second name is a mistake the user should hear of,
    // not a file quietly left out.
    if (positional.size() > 1)
        return fail(QCoreApplication::translate("main", "Too many arguments: only one <source> can be given, got %1.\n")
                        .arg(positional.size())
                    + positional.join(QLatin1Char('\n')) + QStringLiteral("\n\n") + help);

    ViewProperties *view = viewProperties();
    if (parser.isSet(platformOption)) {
        const QString value = parser.value(platformOption);
        if (!view->hasPlatform(value))
            return fail(QCoreApplication::translate("main", "<platform>: %1 not supported. Check specified arguments.\n")
                            .arg(value)
                        + QStringLiteral("\n") + help);
        view->setPlatform(value, QString());
    }
    if (parser.isSet(panelOption)) {
        const QString value = parser.value(panelOption);
        if (!view->hasPanel(value))
            return fail(QCoreApplication::translate("main", "<panelType>: %1 not supported. Check specified arguments.\n")
                            .arg(value)
                        + QStringLiteral("\n") + help);
        view->setPanel(value);
    }
    // Both scales are read before either is set: a scale above the maximum
    // given with it is refused, not taken as a new maximum.
    double maxScale = 0;
    if (parser.isSet(maxScaleOption)) {
        bool outOfRange = false;
        if (!parseScale(parser.value(maxScaleOption), &maxScale, &outOfRange))
            return fail(scaleError(QT_TRANSLATE_NOOP("main", "Incorrect maximum scale format.\n"),
                                   QT_TRANSLATE_NOOP("main", "Maximum scale"), parser.value(maxScaleOption),
                                   outOfRange)
                        + help);
    }
    double scale = 0;
    if (parser.isSet(scaleOption)) {
        bool outOfRange = false;
        if (!parseScale(parser.value(scaleOption), &scale, &outOfRange))
            return fail(scaleError(QT_TRANSLATE_NOOP("main", "Incorrect scale format.\n"),
                                   QT_TRANSLATE_NOOP("main", "Scale"), parser.value(scaleOption), outOfRange)
                        + help);
        if (parser.isSet(maxScaleOption) && scale > maxScale)
            return fail(
                QCoreApplication::translate("main", "Scale %1 is larger than the maximum scale %2 given with it.\n")
                    .arg(parser.value(scaleOption), parser.value(maxScaleOption))
                + help);
    }
    if (parser.isSet(maxScaleOption))
        view->setMaxScale(maxScale);
    if (parser.isSet(scaleOption))
        view->setScale(scale);

    if (parser.isSet(zguiOption)) {
        plan->mode = StartupPlan::RunApplication;
        const QFileInfo guiFile(parser.value(zguiOption));
        if (!guiFile.exists())
            return fail(QCoreApplication::translate("main", "<zgui> file not found.\n") + guiFile.absoluteFilePath() + QStringLiteral("\n") + help);
        plan->resource = std::make_unique<RegisteredResource>();
        QString error;
        if (!loadGuiDefinition(guiFile.absoluteFilePath(), QString(), plan->resource.get(), &error))
            return fail(error);
        QString mainName = QStringLiteral("main.qml");
        if (!positional.isEmpty() && !resourceFileName(positional.first(), &mainName))
            return fail(QCoreApplication::translate(
                            "main", "<source> %1 is not a file inside the GUI definition file: name it from the "
                                    "file's root, for example main.qml.\n")
                            .arg(positional.first())
                        + QStringLiteral("\n") + help);
        // The file checked and the file loaded are one: the same name under
        // ":/" and under "qrc:/".
        plan->mainFileInfo = QFileInfo(QStringLiteral(":/") + mainName);
        plan->mainUrl.setScheme(QStringLiteral("qrc"));
        plan->mainUrl.setPath(QLatin1Char('/') + mainName, QUrl::DecodedMode);
        plan->translationsUrl = QUrl(QStringLiteral("qrc:/translations"));
        plan->sourceUrl = QUrl::fromLocalFile(guiFile.absoluteFilePath());
    } else if (parser.isSet(configOption)) {
        plan->mode = StartupPlan::LoadConfiguration;
        plan->configurationId = parser.value(configOption);
        if (plan->configurationId.isEmpty())
            return fail(QCoreApplication::translate("main", "No configuration ID specified."));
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
        return fail(QCoreApplication::translate("main", "<source> not found.\n") + plan->mainFileInfo.absoluteFilePath() + QStringLiteral("\n") + help);
    if (plan->mode == StartupPlan::RunApplication) {
        // The QML engine and the address step read the main file whole.
        QString error;
        if (!HostFile::check(plan->mainFileInfo.absoluteFilePath(), HostFile::MaxTextFileSize, &error))
            return fail(QCoreApplication::translate("main", "<source> cannot be read.\n") + error);
        // The application's own settings beside it are read before it runs.
        if (!HostFile::checkSettingsFile(ApplicationView::settingsFilePath(plan->sourceUrl.toLocalFile()), &error))
            return fail(QCoreApplication::translate("main", "The application's settings file cannot be read.\n") + error);
    }
    return 0;
}

void exitWhenStartFails(ApplicationView *panel, bool automated, std::function<void(int)> exitProgram)
{
    if (!exitProgram)
        exitProgram = [](int code) { QCoreApplication::exit(code); };
    struct Watch
    {
        bool done = false;
        QStringList errors;
    };
    auto watch = std::make_shared<Watch>();
    // The loader reports its component's errors through the engine's
    // warnings, just before it reports the error status.
    QObject::connect(panel->engine(), &QQmlEngine::warnings, panel, [watch](const QList<QQmlError> &warnings) {
        if (watch->done)
            return;
        for (const QQmlError &warning : warnings)
            watch->errors.append(warning.toString());
    });
    QObject::connect(panel, &ApplicationView::contentStatusChanged, panel,
                     [watch, automated, exitProgram](int status) {
                         if (watch->done)
                             return;
                         watch->done = true;
                         if (status != 3)
                             return;
                         QStringList lines{QObject::tr("Application loading failed.")};
                         lines += watch->errors;
                         const QString text = lines.join(QLatin1Char('\n'));
                         qCWarning(lcOstrandApp).noquote() << text;
                         QMetaObject::invokeMethod(
                             QCoreApplication::instance(),
                             [text, automated, exitProgram] {
                                 // The program ends once the user has read why.
                                 if (automated)
                                     exitProgram(-1);
                                 else
                                     showMessageBox(text, nullptr, [exitProgram] { exitProgram(-1); });
                             },
                             Qt::QueuedConnection);
                     });
}
