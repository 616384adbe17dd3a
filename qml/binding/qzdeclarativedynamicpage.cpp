/*
 * Loads a QML file when the page is pushed and makes the page's content from it. The pushed signal
 * runs load(), which points one reused component at the resolved source; its status change then
 * leads to createContent(), which swaps the old content for the new. Component and content are
 * kept between pushes, so a later push with the same source normally just gives the focus back.
 */
#include "qzdeclarativedynamicpage.h"

#include "qzdeclarativeapagecontent.h"
#include "qzqmllogging_p.h"

#include <QQmlContext>
#include <QQmlEngine>

QZDeclarativeDynamicPage::QZDeclarativeDynamicPage(QQuickItem *parent)
    : QZDeclarativePage(parent)
{
    connect(this, &QZDeclarativePage::pushed, this, &QZDeclarativeDynamicPage::load);
    connect(this, &QZDeclarativePage::poped, this, &QZDeclarativeDynamicPage::unload);
}

QZDeclarativeDynamicPage::~QZDeclarativeDynamicPage() = default;

void QZDeclarativeDynamicPage::setContentSource(const QUrl &source)
{
    if (source == m_contentSource)
        return;
    m_contentSource = source;
    Q_EMIT contentSourceChanged();
}

void QZDeclarativeDynamicPage::setDestroyOnPop(bool destroyOnPop)
{
    if (destroyOnPop == m_destroyOnPop)
        return;
    m_destroyOnPop = destroyOnPop;
    Q_EMIT destroyOnPopChanged();
}

QZDeclarativeAPageContent *QZDeclarativeDynamicPage::content() const
{
    return m_content.data();
}

QUrl QZDeclarativeDynamicPage::resolvedSource() const
{
    // A relative source names a file beside the QML that declares the page.
    if (const QQmlContext *context = qmlContext(this))
        return context->resolvedUrl(m_contentSource);
    // A page made outside QML has no context to resolve against, so its URL is used as it stands.
    return m_contentSource;
}

void QZDeclarativeDynamicPage::load()
{
    // Made at the first push and not in the constructor, because qmlEngine() finds an engine only
    // once the page belongs to a QML context.
    if (!m_component) {
        QQmlEngine *engine = qmlEngine(this);
        if (!engine) {
            qCWarning(lcZarvelQml).noquote() << QStringLiteral("Cannot create dynamic page content: ") + m_contentSource.path();
            return;
        }
        m_component = new QQmlComponent(engine, this);
        // Must be connected before loadUrl(): a local file can be ready, and the change reported,
        // before that call returns.
        connect(m_component, &QQmlComponent::statusChanged, this, &QZDeclarativeDynamicPage::onComponentStatusChanged);
    }
    const QUrl source = resolvedSource();
    if (m_component->url() != source) {
        // Creation follows from the status change.
        m_component->loadUrl(source);
    } else if (!m_content && m_component->status() == QQmlComponent::Ready) {
        // The source is loaded but there is no content, for instance because it was deleted
        // elsewhere: make a new one without loading again.
        createContent();
    } else if (m_content) {
        // Content shown again: hiding the page took the focus from it.
        m_content->forceActiveFocus();
    }
}

void QZDeclarativeDynamicPage::unload()
{
    // The content made at the first push stays until the page goes or a new
    // source replaces it.
}

void QZDeclarativeDynamicPage::onComponentStatusChanged(QQmlComponent::Status status)
{
    switch (status) {
    case QQmlComponent::Ready:
        createContent();
        break;
    case QQmlComponent::Null:
    case QQmlComponent::Error:
        if (m_component) {
            qCWarning(lcZarvelQml) << "Cannot create dynamic page content: ";
            const QList<QQmlError> errors = m_component->errors();
            for (const QQmlError &error : errors)
                qCWarning(lcZarvelQml).noquote() << error.toString();
        } else {
            qCWarning(lcZarvelQml).noquote() << QStringLiteral("Cannot create dynamic page content: ") + m_contentSource.path();
        }
        break;
    // Nothing to do yet: a further status change reports the outcome.
    case QQmlComponent::Loading:
        break;
    }
}

void QZDeclarativeDynamicPage::createContent()
{
    // The pointer is cleared first so that content() stops giving the old item. The item leaves
    // the scene at once, while deleteLater() lets code of it that is still running finish.
    if (m_content) {
        QZDeclarativeAPageContent *old = m_content.data();
        m_content = nullptr;
        old->setVisible(false);
        old->setParentItem(nullptr);
        old->deleteLater();
    }
    if (!m_component) {
        qCWarning(lcZarvelQml) << "Cant create dynamic page content.";
        return;
    }
    // Creation is split in two so that parent, focus and m_content are in place before
    // completeCreate() finishes the bindings and runs Component.onCompleted.
    QObject *object = m_component->beginCreate(qmlContext(this));
    if (!object)
        return;
    if (auto *content = qobject_cast<QZDeclarativeAPageContent *>(object)) {
        // The page owns its content.
        QQmlEngine::setObjectOwnership(content, QQmlEngine::CppOwnership);
        content->setParent(this);
        content->setParentItem(this);
        content->setFocus(true);
        m_content = content;
        m_component->completeCreate();
        content->setVisible(true);
        content->forceActiveFocus();
        // The content may have taken the focus before its reset focus item
        // was set (during creation): hand it on now.
        QMetaObject::invokeMethod(content, "resetFocus");
        return;
    }
    qCWarning(lcZarvelQml).noquote() << QStringLiteral("Cant create dynamic page content: ") + m_component->url().path();
    // A creation once begun has to be completed, even for a root of the wrong type that is then
    // thrown away.
    m_component->completeCreate();
    object->deleteLater();
}
