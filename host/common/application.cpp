/*
 * Holds one application record and answers questions about it, mostly by computing paths on demand
 * from the name, the file path and the main file name. The setters change a field first and then
 * emit signals for the paths built from it. createApplication() picks the class from the stored
 * type and has the new object fill itself through deserialize(), which takes values only while the
 * record is not yet valid. A GUI definition must pass loadResource() before its "qrc:" main path
 * can be read, while a plain QML file needs no registration. Outcomes are reported through a bool
 * and a row in the message log.
 */
#include "application.h"

#include "hostfile.h"
#include "hostlogging.h"
#include "messagelog.h"
#include "recordtypes.h"
#include "usersettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTextStream>

#include <memory>

namespace {
// Stored records name this class by its fixed number; it is registered when
// the program starts, before any record is read.
[[maybe_unused]] const int g_applicationRecordType =
    RecordTypes::registerType<Application>(Application::RecordType);

// Records of an earlier version have no "Type": one with a "LocalPath" is a
// local application, any other one was stored for a control; that record
// class, of the remote layer, has this fixed number.
constexpr int kEarlierRemoteRecordType = 65538;

// The lookups of "Application/Name" and "Application/Type" further down spell this group out, so
// they must change together with it.
const QString ApplicationGroup = QStringLiteral("Application");

// Cleaning folds "." parts: "/apps" and "./translations" give "/apps/translations".
QString joined(const QString &a, const QString &b)
{
    return QDir::cleanPath(a + QDir::separator() + b);
}

} // namespace

Application::Application(QObject *parent)
    : QObject(parent)
{
}

Application::Application(const QString &name, const QString &filePath, QObject *parent)
    : QObject(parent)
    , m_name(name)
    , m_filePath(filePath)
    , m_path(QFileInfo(filePath).path())
{
}

// The base is built anew, so signal connections do not carry over, and the copy needs its own
// loadResource() call before its resources count as loaded.
Application::Application(const Application &other)
    : QObject(nullptr)
    , m_name(other.m_name)
    , m_filePath(other.m_filePath)
    , m_path(other.m_path)
    , m_mainFile(other.m_mainFile)
    , m_tagsContent(other.m_tagsContent)
{
}

// Unregisters here because the member's own destructor drops the result, and a refusal should
// reach the log. With nothing registered the call returns true, so plain QML records pass
// silently.
Application::~Application()
{
    if (!m_resource.unregisterImage())
        qCWarning(lcOstrandApp) << "Resources of" << m_filePath << "stay registered at exit of their record";
}

QString Application::description() const
{
    return m_filePath;
}

QString Application::name() const
{
    return m_name;
}

void Application::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    Q_EMIT nameChanged();
    Q_EMIT settingsFilePathChanged();
    Q_EMIT logFilePathChanged();
}

// The translations folder is resolved against the main file's folder, so it changes along with it.
void Application::setMainFile(const QString &mainFile)
{
    if (mainFile == m_mainFile)
        return;
    m_mainFile = mainFile;
    Q_EMIT mainFilePathChanged();
    Q_EMIT translationsChanged();
}

void Application::setFilePath(const QString &filePath)
{
    if (filePath == m_filePath)
        return;
    m_filePath = filePath;
    // Must be updated before the signals: a slot that reads the ini or log path at once gets it
    // from m_path.
    m_path = QFileInfo(filePath).path();
    Q_EMIT filePathChanged();
    Q_EMIT settingsFilePathChanged();
    Q_EMIT logFilePathChanged();
    Q_EMIT mainFilePathChanged();
    Q_EMIT translationsChanged();
}

// For "/apps/demo.zgui" without a main file name this gives "qrc:/apps/demo.zgui/main.qml"; any
// other file is its own main file.
QString Application::mainFilePath() const
{
    if (!isGuiDefinition())
        return m_filePath;
    const QString main = m_mainFile.isEmpty() ? QStringLiteral("main.qml") : m_mainFile;
    return QDir::cleanPath(QStringLiteral("qrc:/") + resourceRoot() + QLatin1Char('/') + main);
}

QString Application::mainPath() const
{
    return QFileInfo(mainFilePath()).path();
}

QString Application::settingsFilePath() const
{
    return joined(m_path, name() + QStringLiteral(".ini"));
}

QString Application::logFilePath() const
{
    return joined(m_path, name() + QStringLiteral(".log"));
}

// Reads the ini file on each call, so an edited "Tags" group takes effect at once. With the
// defaults, a record in "/apps" gets "/apps/custom_tags.ini".
QString Application::tagsFilePath() const
{
    const QSettings settings(settingsFilePath(), QSettings::IniFormat);
    QString current = UserSettings::readString(settings, QStringLiteral("Tags/Current"),
                                               QStringLiteral("custom_tags.ini"));
    const QString tagsPath = UserSettings::readString(settings, QStringLiteral("Tags/Path"), QStringLiteral("./"));
    // A key stored with an empty value would otherwise leave a path that names the folder.
    if (current.isEmpty())
        current = QStringLiteral("custom_tags.ini");
    return QDir::cleanPath(m_path + QDir::separator() + tagsPath + QDir::separator() + current);
}

// Starts from the main file's folder, not from path(): for a GUI definition the default lies
// inside its resources, as in "qrc:/apps/demo.zgui/translations".
QString Application::translationsPath() const
{
    const QSettings settings(settingsFilePath(), QSettings::IniFormat);
    const QString translations = UserSettings::readString(settings, QStringLiteral("Translations/Path"),
                                                          QStringLiteral("./translations"));
    return joined(mainPath(), translations);
}

// Using the whole file path keeps definitions from different files apart. Qt accepts only a
// mapping root that begins with a slash, and cleaning folds the double slash an absolute path
// would cause.
QString Application::resourceRoot() const
{
    return QDir::cleanPath(QLatin1Char('/') + m_filePath);
}

// Also serves deserialize() as the test for a record that is already filled; the disk is not
// consulted.
bool Application::isValid() const
{
    return !m_name.isEmpty() && !m_filePath.isEmpty();
}

bool Application::isGuiDefinition() const
{
    return m_filePath.endsWith(QStringLiteral(".zgui"), Qt::CaseInsensitive);
}

bool Application::isAvailable() const
{
    return isValid() && QFileInfo::exists(m_filePath);
}

// Unlike start(), does not ask for the file, so an application whose file has since vanished can
// still be stopped.
bool Application::canStop() const
{
    return isValid();
}

void Application::logRecordMessage(const QString &text, int severity) const
{
    MessageLog::logGlobalMessage(text.arg(name()), MessageLog::Severity(severity));
}

// True means the main file can be tried, not that something was registered: a plain QML file
// returns true while isResourceLoaded() stays false.
bool Application::loadResource()
{
    if (m_resource.isRegistered())
        return true;
    if (!QFileInfo::exists(m_filePath)) {
        logRecordMessage(tr("\"%1\" application file not found"), MessageLog::Error);
        return false;
    }
    if (!isGuiDefinition())
        return true;
    QByteArray image;
    QString reason;
    // Whichever step fails first sets the reason, which goes to the log only; the message log gets
    // a general text.
    if (!readGuiDefinitionFile(m_filePath, &image, &reason)
        || !m_resource.registerImage(image, resourceRoot(), &reason)) {
        qCWarning(lcOstrandApp).noquote() << m_filePath << ":" << reason;
        logRecordMessage(tr("\"%1\" application data corrupted"), MessageLog::Information);
        return false;
    }
    return true;
}

// False means the resource system still holds the image, for instance through a QFileInfo on one
// of its files.
bool Application::unloadResource()
{
    return m_resource.unregisterImage();
}

// Only checks and reports; loadResource() is not called from here.
bool Application::start()
{
    if (isAvailable()) {
        logRecordMessage(tr("\"%1\" application started"), MessageLog::Information);
        return true;
    }
    logRecordMessage(tr("\"%1\" application could not start"), MessageLog::Information);
    return false;
}

bool Application::stop()
{
    if (canStop()) {
        logRecordMessage(tr("\"%1\" application stopped"), MessageLog::Information);
        return true;
    }
    logRecordMessage(tr("\"%1\" application could not stop"), MessageLog::Information);
    return false;
}

void Application::setTagsContent(const QString &tagsContent)
{
    if (tagsContent != m_tagsContent)
        m_tagsContent = tagsContent;
}

bool Application::loadTagsContent()
{
    // Cleared first so that a failed read leaves no text from an earlier load.
    m_tagsContent.clear();
    QByteArray bytes;
    QString error;
    if (HostFile::read(tagsFilePath(), HostFile::MaxTextFileSize, &bytes, &error)) {
        // The text in memory uses plain line feeds; saveTagsContent() opens its file in text mode,
        // which writes the platform's line ends again.
        m_tagsContent = QString::fromUtf8(bytes).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        return true;
    }
    // The reason first: the failure itself stays the last row.
    MessageLog::logGlobalMessage(error, MessageLog::Error);
    logRecordMessage(tr("\"%1\" application tags read failed"), MessageLog::Error);
    return false;
}

bool Application::saveTagsContent()
{
    QFile file(tagsFilePath());
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        QTextStream stream(&file);
        stream.setEncoding(QStringConverter::Utf8);
        stream << m_tagsContent;
        stream.flush();
        // Written text may sit in buffers, so a full disk can show up only at the flush; success
        // is reported after both file and stream are checked.
        if (file.flush() && file.error() == QFileDevice::NoError && stream.status() == QTextStream::Ok) {
            // After a save getTagsContent() is empty until the next load or set; after a failure
            // the text stays for another attempt.
            m_tagsContent.clear();
            logRecordMessage(tr("\"%1\" application tags saved"), MessageLog::Information);
            return true;
        }
    }
    logRecordMessage(tr("\"%1\" application tags save failed"), MessageLog::Error);
    return false;
}

void Application::serialize(QSettings *settings)
{
    settings->beginGroup(ApplicationGroup);
    // The class name comes from the meta object, so a derived record stores its own number and
    // createApplication() makes the same class again.
    settings->setValue(QStringLiteral("Type"), RecordTypes::typeId(metaObject()->className()));
    settings->setValue(QStringLiteral("Description"), description());
    settings->setValue(QStringLiteral("Name"), name());
    settings->setValue(QStringLiteral("FilePath"), m_filePath);
    // Stores the bare main file name, not the result of mainFilePath(), which is rebuilt from the
    // file path.
    settings->setValue(QStringLiteral("MainFilePath"), m_mainFile);
    settings->endGroup();
}

void Application::deserialize(QSettings *settings)
{
    if (isValid())
        return;
    if (settings->contains(QStringLiteral("Application/Name"))) {
        settings->beginGroup(ApplicationGroup);
        setName(UserSettings::readString(*settings, QStringLiteral("Name"), QString()));
        setFilePath(UserSettings::readString(*settings, QStringLiteral("FilePath"), QString()));
        QString mainFile = UserSettings::readString(*settings, QStringLiteral("MainFilePath"), QString());
        // mainFilePath() adds the scheme and root itself, so "qrc:/main.qml" is reduced to
        // "/main.qml" here.
        setMainFile(mainFile.remove(QStringLiteral("qrc:")));
        settings->endGroup();
        return;
    }
    // An earlier layout kept the name and path at the top of the group.
    const QString oldName = QStringLiteral("App");
    const QString oldPath = QStringLiteral("LocalPath");
    if (!settings->contains(oldName) && !settings->contains(oldPath))
        return;
    setName(UserSettings::readString(*settings, oldName, QString()));
    setFilePath(UserSettings::readString(*settings, oldPath, QString()));
    setMainFile(QString());
    // Both values have been read by now. Removing the old keys and writing the new group means the
    // next read takes the branch above.
    settings->remove(oldName);
    settings->remove(oldPath);
    serialize(settings);
}

Application *createApplication(QSettings *settings)
{
    // Owns the object until it proves to be an Application; a registered class of another kind is
    // deleted on return.
    std::unique_ptr<QObject> object;
    const QString typeKey = QStringLiteral("Application/Type");
    if (settings->contains(typeKey)) {
        bool ok = false;
        const int id = settings->value(typeKey).toInt(&ok);
        if (ok)
            object.reset(RecordTypes::create(id));
        if (!object)
            qCWarning(lcOstrandApp).noquote() << "Settings group" << settings->group()
                                              << "names no known application class:"
                                              << settings->value(typeKey).toString();
    } else if (settings->contains(QStringLiteral("LocalPath"))) {
        object.reset(RecordTypes::create(Application::RecordType));
    } else {
        object.reset(RecordTypes::create(kEarlierRemoteRecordType));
    }
    Application *application = qobject_cast<Application *>(object.get());
    if (!application)
        return nullptr;
    object.release();
    // Virtual, so a derived class reads its own values. The record may still be invalid afterwards
    // if the group holds no name or path, so callers should check isValid().
    application->deserialize(settings);
    return application;
}
