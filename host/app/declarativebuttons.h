#ifndef DECLARATIVEBUTTONS_H
#define DECLARATIVEBUTTONS_H

#include <QQuickItem>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

/*
 * The keys drawn on a platform front panel. They draw nothing themselves
 * (the panel QML gives them size and look) and take the left mouse button.
 *
 * ASwButton, a soft key beside the display: a press becomes a mouse press
 * at (targetX, targetY) of the GUI application's area, so the application's
 * own button at that point reacts.
 *
 * AHwButton, a hardware key: a press becomes a key press of `key` with
 * `keyText`, repeated every 500 ms while held, and a key release at the end.
 */
class DeclarativeASwButton : public QQuickItem
{
    Q_OBJECT
    QML_NAMED_ELEMENT(ASwButton)
    Q_PROPERTY(int targetX READ targetX WRITE setTargetX NOTIFY targetXChanged)
    Q_PROPERTY(int targetY READ targetY WRITE setTargetY NOTIFY targetYChanged)
    Q_PROPERTY(bool press READ press NOTIFY pressChanged)

public:
    explicit DeclarativeASwButton(QQuickItem *parent = nullptr);
    ~DeclarativeASwButton() override;

    int targetX() const { return m_targetX; }
    int targetY() const { return m_targetY; }
    bool press() const { return m_press; }
    void setTargetX(int x);
    void setTargetY(int y);

    bool eventFilter(QObject *watched, QEvent *event) override;

Q_SIGNALS:
    void targetXChanged();
    void targetYChanged();
    void pressChanged();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void release();

    int m_targetX = 0;
    int m_targetY = 0;
    bool m_press = false;
};

class DeclarativeAHwButton : public QQuickItem
{
    Q_OBJECT
    QML_NAMED_ELEMENT(AHwButton)
    Q_PROPERTY(Qt::Key key READ key WRITE setKey NOTIFY keyChanged)
    Q_PROPERTY(QString keyText READ keyText WRITE setKeyText NOTIFY keyTextChanged)
    Q_PROPERTY(bool press READ press NOTIFY pressChanged)

public:
    explicit DeclarativeAHwButton(QQuickItem *parent = nullptr);
    ~DeclarativeAHwButton() override;

    Qt::Key key() const { return m_key; }
    QString keyText() const { return m_keyText; }
    bool press() const { return m_press; }
    void setKey(Qt::Key key);
    void setKeyText(const QString &text);

    static constexpr int RepeatInterval = 500;

Q_SIGNALS:
    void keyChanged();
    void keyTextChanged();
    void pressChanged();

protected Q_SLOTS:
    void repeatKeyPress();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseUngrabEvent() override;

private:
    void release();

    Qt::Key m_key = Qt::Key_No;
    QString m_keyText;
    bool m_press = false;
    QTimer m_repeatTimer;
};

#endif // DECLARATIVEBUTTONS_H
