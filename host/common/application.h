#ifndef APPLICATION_H
#define APPLICATION_H

#include "guidefinitionfile.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QSettings;

/*
 * The host's record of one GUI application the panel window can run: a QML
 * file or a GUI definition file (".zgui") on disk. It derives the paths the
 * host needs (the application's own ini, log and tags files, its translations
 * folder, its main QML file), stores itself in the group "Application" of the
 * settings group its caller opened, registers a GUI definition's resources
 * under its own root, and does the generic part of starting and stopping.
 * Remote records derive from it.
 */
class Application : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString name READ name NOTIFY nameChanged)
    Q_PROPERTY(QString filePath READ filePath NOTIFY filePathChanged)
    Q_PROPERTY(QString path READ path NOTIFY filePathChanged)
    Q_PROPERTY(QString mainFilePath READ mainFilePath NOTIFY mainFilePathChanged)
    Q_PROPERTY(QString mainPath READ mainPath NOTIFY mainFilePathChanged)
    Q_PROPERTY(QString settingsFilePath READ settingsFilePath NOTIFY settingsFilePathChanged)
    Q_PROPERTY(QString tagsFilePath READ tagsFilePath NOTIFY tagsFilePathChanged)
    Q_PROPERTY(QString logFilePath READ logFilePath NOTIFY logFilePathChanged)
    Q_PROPERTY(QString translationsPath READ translationsPath NOTIFY translationsChanged)

public:
    // The number that names this class in stored records ("Type").
    static constexpr int RecordType = 65536;

    explicit Application(QObject *parent = nullptr);
    Application(const QString &name, const QString &filePath, QObject *parent = nullptr);
    // A parentless copy of the record's data; the registered resource is not copied.
    Application(const Application &other);
    ~Application() override;

    virtual QString description() const;
    virtual void serialize(QSettings *settings);
    virtual void deserialize(QSettings *settings);
    virtual bool isValid() const;
    virtual bool isGuiDefinition() const;
    virtual QString name() const;
    virtual QString tagsFilePath() const;
    virtual QString settingsFilePath() const;
    virtual QString logFilePath() const;
    virtual QString translationsPath() const;
    virtual bool loadResource();
    virtual bool unloadResource();
    virtual QString resourceRoot() const;
    virtual bool isAvailable() const;
    virtual bool canStop() const;
    virtual bool start();
    virtual bool stop();

    QString filePath() const { return m_filePath; }
    QString path() const { return m_path; }
    QString mainFile() const { return m_mainFile; }
    void setFilePath(const QString &filePath);
    QString mainFilePath() const;
    QString mainPath() const;
    bool isResourceLoaded() const { return m_resource.isRegistered(); }
    QByteArray resourceImage() const { return m_resource.image(); }

    Q_INVOKABLE bool loadTagsContent();
    Q_INVOKABLE bool saveTagsContent();
    Q_INVOKABLE QString getTagsContent() const { return m_tagsContent; }
    Q_INVOKABLE void setTagsContent(const QString &tagsContent);

Q_SIGNALS:
    void nameChanged();
    void filePathChanged();
    void mainFilePathChanged();
    void settingsFilePathChanged();
    void tagsFilePathChanged();
    void logFilePathChanged();
    void translationsChanged();
    void aboutToBeDeleted(Application *object);

protected:
    void setName(const QString &name);
    void setMainFile(const QString &mainFile);
    // Logs the record's message (text with %1 for the name) to the message log.
    void logRecordMessage(const QString &text, int severity) const;

private:
    QString m_name;
    QString m_filePath;
    QString m_path;
    QString m_mainFile;
    QString m_tagsContent;
    RegisteredResource m_resource;
};

// Makes the record stored in the settings' current group (a saved
// configuration), or null when the group names no record class. The caller
// owns the record.
Application *createApplication(QSettings *settings);

#endif // APPLICATION_H
