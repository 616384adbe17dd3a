#ifndef TAGS_H
#define TAGS_H

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

class QSettings;

/*
 * A GUI application's tags file (user-visible names, UTF-8 ini), given to
 * its QML as "Tags". Every write is stored in the file at once. A file the
 * host may not read is not opened (see Settings).
 */
class Tags : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    explicit Tags(const QString &fileName, QObject *parent = nullptr);
    ~Tags() override;

    Q_INVOKABLE void setValue(const QString &key, const QString &value);
    // The stored text when it is not empty, else defaultValue.
    Q_INVOKABLE QString value(const QString &key, const QString &defaultValue) const;
    Q_INVOKABLE QString value(const QString &key) const;

private:
    std::unique_ptr<QSettings> m_settings;
};

#endif // TAGS_H
