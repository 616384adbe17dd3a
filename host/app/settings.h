#ifndef SETTINGS_H
#define SETTINGS_H

#include <QList>
#include <QSettings>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

/*
 * A GUI application's own ini file, given to its QML as "Settings". Missing
 * host keys get their defaults written at once (Translations/Path,
 * Translations/Current, Tags/Path, Tags/Current). A write that arrives while
 * QSettings is writing the file is kept and replayed right after. A file the
 * host may not read (not a regular file, or too large) is not opened: the
 * message log says why and the values are kept for this session only.
 *
 * The QML emits translationChanged() after it changed Translations/Current;
 * delayedTranslationChanged() follows through the event loop, after the
 * panel window has installed the new translators, and re-evaluates bindings
 * that use trTr.
 */
class Settings : public QSettings
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString trTr READ trTr NOTIFY delayedTranslationChanged)

public:
    explicit Settings(const QString &fileName, QObject *parent = nullptr);
    ~Settings() override;

    Q_INVOKABLE void setValue(const QString &key, const QVariant &value);
    Q_INVOKABLE QVariant value(const QString &key, const QVariant &defaultValue) const;
    Q_INVOKABLE QVariant value(const QString &key) const;

    QString trTr() const { return QString(); }

Q_SIGNALS:
    void translationChanged();
    void delayedTranslationChanged();

protected:
    bool event(QEvent *e) override;
    // Lets QSettings write its changes to the file (its update event).
    virtual bool writeChanges(QEvent *e) { return QSettings::event(e); }

private:
    struct PendingSetting
    {
        QString group;
        QString key;
        QVariant value;
    };

    void setDefault(const QString &key, const QVariant &value);

    QList<PendingSetting> m_pending;
    bool m_delayed = false;
};

#endif // SETTINGS_H
