#include "declarativebuttons.h"

#include "simulatorapplication.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QQuickWindow>

namespace {
SimulatorApplication *simulator()
{
    return qobject_cast<SimulatorApplication *>(QCoreApplication::instance());
}
} // namespace

DeclarativeASwButton::DeclarativeASwButton(QQuickItem *parent)
    : QQuickItem(parent)
{
    setAcceptedMouseButtons(Qt::LeftButton);
    QCoreApplication::instance()->installEventFilter(this);
}

DeclarativeASwButton::~DeclarativeASwButton()
{
    QCoreApplication::instance()->removeEventFilter(this);
}

void DeclarativeASwButton::setTargetX(int x)
{
    if (m_targetX == x)
        return;
    m_targetX = x;
    Q_EMIT targetXChanged();
}

void DeclarativeASwButton::setTargetY(int y)
{
    if (m_targetY == y)
        return;
    m_targetY = y;
    Q_EMIT targetYChanged();
}

void DeclarativeASwButton::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    // The real release goes to whatever item takes the simulated press; this
    // key learns of it through its event filter.
    ungrabMouse();
    if (!m_press) {
        m_press = true;
        Q_EMIT pressChanged();
    }
    if (SimulatorApplication *app = simulator())
        app->simulateMousePressEvent(m_targetX, m_targetY);
}

void DeclarativeASwButton::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    release();
}

void DeclarativeASwButton::release()
{
    if (m_press) {
        m_press = false;
        Q_EMIT pressChanged();
    }
}

bool DeclarativeASwButton::eventFilter(QObject *watched, QEvent *event)
{
    // Only the window's own copy of a release counts: one release is seen
    // again by every item it is delivered to.
    if (event->type() == QEvent::MouseButtonRelease && m_press && watched == static_cast<QObject *>(window()))
        release();
    return QQuickItem::eventFilter(watched, event);
}

DeclarativeAHwButton::DeclarativeAHwButton(QQuickItem *parent)
    : QQuickItem(parent)
    , m_repeatTimer(this)
{
    setAcceptedMouseButtons(Qt::LeftButton);
    m_repeatTimer.setObjectName(QStringLiteral("repeatTimer"));
    m_repeatTimer.setSingleShot(false);
    connect(&m_repeatTimer, &QTimer::timeout, this, &DeclarativeAHwButton::repeatKeyPress);
}

DeclarativeAHwButton::~DeclarativeAHwButton() = default;

void DeclarativeAHwButton::setKey(Qt::Key key)
{
    if (m_key == key)
        return;
    m_key = key;
    Q_EMIT keyChanged();
}

void DeclarativeAHwButton::setKeyText(const QString &text)
{
    if (m_keyText == text)
        return;
    m_keyText = text;
    Q_EMIT keyTextChanged();
}

void DeclarativeAHwButton::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (!m_press) {
        m_press = true;
        Q_EMIT pressChanged();
    }
    if (SimulatorApplication *app = simulator())
        app->simulateKeyPressEvent(m_key, m_keyText);
    m_repeatTimer.start(RepeatInterval);
}

void DeclarativeAHwButton::repeatKeyPress()
{
    if (SimulatorApplication *app = simulator())
        app->simulateKeyPressEvent(m_key, m_keyText);
}

void DeclarativeAHwButton::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    release();
}

void DeclarativeAHwButton::mouseUngrabEvent()
{
    // A grab taken away (window hidden, popup) ends the press as well, so
    // the repeat never runs on without a held mouse.
    release();
}

void DeclarativeAHwButton::release()
{
    if (!m_press)
        return;
    m_press = false;
    Q_EMIT pressChanged();
    m_repeatTimer.stop();
    if (SimulatorApplication *app = simulator())
        app->simulateKeyReleaseEvent(m_key, m_keyText);
}
