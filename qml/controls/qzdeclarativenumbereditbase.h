#ifndef QZDECLARATIVENUMBEREDITBASE_H
#define QZDECLARATIVENUMBEREDITBASE_H

#include "qzdeclarativevalueeditbase.h"

/*
 * The number editors (analog and integer): the value with its unit beside it,
 * stepping the value up and down by a percentage of itself, fast or slow.
 * Shift held on the editor steps fast until it is released or the editor
 * loses focus; toggleSpeedAdjustment() switches for good.
 */
class QTZARVELQML_TEST_EXPORT QZDeclarativeNumberEditBase : public QZDeclarativeValueEditBase
{
    Q_OBJECT
    Q_PROPERTY(QString units READ getUnits WRITE setUnits NOTIFY unitsChanged)
    Q_PROPERTY(int adjustSpeed READ getAdjustSpeed WRITE setAdjustSpeed NOTIFY adjustSpeedChanged)
    Q_PROPERTY(qreal adjustFast READ getAdjustFast WRITE setAdjustFast NOTIFY adjustFastChanged)
    Q_PROPERTY(qreal adjustSlow READ getAdjustSlow WRITE setAdjustSlow NOTIFY adjustSlowChanged)

public:
    enum AdjustSpeed { eAdjustSlow = 0, eAdjustFast = 1 };
    Q_ENUM(AdjustSpeed)

    explicit QZDeclarativeNumberEditBase(QQuickItem *parent = nullptr);
    ~QZDeclarativeNumberEditBase() override;

    QString getUnits() const;
    void setUnits(const QString &units);
    int getAdjustSpeed() const { return m_adjustSpeed; }
    void setAdjustSpeed(int speed);
    qreal getAdjustFast() const { return m_adjustFast; }
    void setAdjustFast(qreal percent);
    qreal getAdjustSlow() const { return m_adjustSlow; }
    void setAdjustSlow(qreal percent);
    void setFontColor(const QColor &color) override;
    void setHorizontalAlignment(int alignment) override;

    QQuickTextEdit *unitsEdit() const { return m_unitsEdit; }

    // Steps the value; nothing while the editor is blocked, without a variable,
    // without a value read from the control or while a write is open.
    Q_INVOKABLE void incrementValue();
    Q_INVOKABLE void decrementValue();

Q_SIGNALS:
    void unitsChanged();
    void adjustSpeedChanged();
    void adjustFastChanged();
    void adjustSlowChanged();

public Q_SLOTS:
    void toggleSpeedAdjustment();

protected Q_SLOTS:
    void resizeEdit() override;
    void updateText();
    void repositionValueAndUnits();
    void repositionEditedIndication();

protected:
    // One step of the value (up or down) at the given percentage.
    virtual void stepValue(bool up, double percent) = 0;
    // Speed changes that also move the small-value step of the analog editor.
    virtual void speedChanged() {}

    void bindNumber(QZSidVariable *variable);
    // The keys of both number editors: the plus-minus key flips the sign at
    // the start of the text; every other key that types text types it as it
    // is, where the cursor is (a multi-tap step replaces the character before
    // the cursor), so the field always shows what was typed and confirming
    // reads exactly that. Keys that type nothing (PageUp, Shift, ...) are left
    // to the editor item.
    void filterNumberKey(QZEditorTextEdit *edit, QZKeypadInputEvent *event);
    void repositionEdited() override { repositionEditedIndication(); }
    bool editorKeyPress(QKeyEvent *event) override;
    bool editorKeyRelease(QKeyEvent *event) override;
    void focusLost() override;
    void componentComplete() override;
    void step(bool up);
    void setSpeed(int speed, bool shiftBoost);

    QQuickTextEdit *m_unitsEdit;
    QString m_units;
    int m_adjustSpeed = eAdjustSlow;
    bool m_shiftBoost = false;
    double m_adjustFast = 10.0;
    double m_adjustSlow = 1.0;
};

#endif // QZDECLARATIVENUMBEREDITBASE_H
