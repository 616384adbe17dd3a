#ifndef QZDECLARATIVEDYNAMICPAGE_H
#define QZDECLARATIVEDYNAMICPAGE_H

#include "qtzarvelqml_export.h"

#include "qzdeclarativepage.h"

#include <QPointer>
#include <QQmlComponent>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QZDeclarativeAPageContent;

/*
 * A page whose content is a separate QML file (its root an APageContent),
 * loaded the first time the page is pushed and kept from then on. A changed
 * source is loaded at the next push and replaces the content once ready.
 */
class QTZARVELQML_TEST_EXPORT QZDeclarativeDynamicPage : public QZDeclarativePage
{
    Q_OBJECT
    QML_NAMED_ELEMENT(DynamicPage)
    Q_PROPERTY(QUrl contentSource READ getContentSource WRITE setContentSource NOTIFY contentSourceChanged)
    Q_PROPERTY(bool destroyOnPop READ getDestroyOnPop WRITE setDestroyOnPop NOTIFY destroyOnPopChanged)

public:
    explicit QZDeclarativeDynamicPage(QQuickItem *parent = nullptr);
    ~QZDeclarativeDynamicPage() override;

    QUrl getContentSource() const { return m_contentSource; }
    void setContentSource(const QUrl &source);
    bool getDestroyOnPop() const { return m_destroyOnPop; }
    void setDestroyOnPop(bool destroyOnPop);

    QZDeclarativeAPageContent *content() const;

Q_SIGNALS:
    void contentSourceChanged();
    void destroyOnPopChanged();

protected Q_SLOTS:
    void load();
    void unload();
    void onComponentStatusChanged(QQmlComponent::Status status);

private:
    QUrl resolvedSource() const;
    void createContent();

    QUrl m_contentSource;
    bool m_destroyOnPop = true;
    QQmlComponent *m_component = nullptr; // child of the page
    QPointer<QZDeclarativeAPageContent> m_content;
};

#endif // QZDECLARATIVEDYNAMICPAGE_H
