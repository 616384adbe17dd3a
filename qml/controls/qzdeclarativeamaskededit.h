#ifndef QZDECLARATIVEAMASKEDEDIT_H
#define QZDECLARATIVEAMASKEDEDIT_H

#include "qtzarvelqml_export.h"
#include "qzeditortextedit.h"

#include <QChar>
#include <QColor>
#include <QFont>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QZKeypadInputEvent;

/*
 * AMaskedEdit: a text entry for passwords and other texts that must not show.
 * Not bound to a variable: the application reads `maskedText` when the editor
 * reports editFinished(). With masking on the display shows one mask
 * character per typed character; the character just typed stays readable
 * until its key is released.
 *
 * A read-only editor takes no input at all: no edit starts from the keyboard
 * or the mouse, and an edit under way ends when it becomes read-only.
 */
class QTZARVELQML_TEST_EXPORT QZDeclarativeAMaskedEdit : public QQuickItem, protected QZEditorTextEditOwner
{
    Q_OBJECT
    QML_NAMED_ELEMENT(AMaskedEdit)
    Q_PROPERTY(QFont font READ getFont WRITE setFont NOTIFY fontChanged)
    Q_PROPERTY(QColor fontColor READ getFontColor WRITE setFontColor NOTIFY fontColorChanged)
    Q_PROPERTY(qreal topMargin READ getTopMargin WRITE setTopMargin NOTIFY topMarginChanged)
    Q_PROPERTY(qreal bottomMargin READ getBottomMargin WRITE setBottomMargin NOTIFY bottomMarginChanged)
    Q_PROPERTY(qreal leftMargin READ getLeftMargin WRITE setLeftMargin NOTIFY leftMarginChanged)
    Q_PROPERTY(qreal rightMargin READ getRightMargin WRITE setRightMargin NOTIFY rightMarginChanged)
    Q_PROPERTY(bool readOnly READ getReadOnly WRITE setReadOnly NOTIFY readOnlyChanged)
    Q_PROPERTY(QString maskChar READ getMaskChar WRITE setMaskChar NOTIFY maskCharChanged)
    Q_PROPERTY(bool maskPassword READ getMaskPassword WRITE setMaskPassword NOTIFY maskPasswordChanged)
    Q_PROPERTY(QString maskedText READ getMaskedText WRITE setMaskedText NOTIFY maskedTextChanged)

public:
    explicit QZDeclarativeAMaskedEdit(QQuickItem *parent = nullptr);
    ~QZDeclarativeAMaskedEdit() override;

    QFont getFont() const { return m_font; }
    void setFont(const QFont &font);
    QColor getFontColor() const;
    void setFontColor(const QColor &color);
    qreal getTopMargin() const { return m_topMargin; }
    void setTopMargin(qreal margin);
    qreal getBottomMargin() const { return m_bottomMargin; }
    void setBottomMargin(qreal margin);
    qreal getLeftMargin() const { return m_leftMargin; }
    void setLeftMargin(qreal margin);
    qreal getRightMargin() const { return m_rightMargin; }
    void setRightMargin(qreal margin);
    bool getReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);
    QString getMaskChar() const { return QString(m_maskChar); }
    void setMaskChar(const QString &maskChar);
    bool getMaskPassword() const { return m_maskPassword; }
    void setMaskPassword(bool mask);
    QString getMaskedText() const { return m_maskedText; }
    void setMaskedText(const QString &text);

    // Empties the typed text and the display without a signal.
    Q_INVOKABLE void clear();

    QZEditorTextEdit *textEdit() const { return m_textEdit; }

Q_SIGNALS:
    void fontChanged();
    void fontColorChanged();
    void topMarginChanged();
    void bottomMarginChanged();
    void leftMarginChanged();
    void rightMarginChanged();
    void textHorizontalAlignmentChanged();
    void maskCharChanged();
    void maskPasswordChanged();
    void editFinished();
    void maskedTextChanged();
    void readOnlyChanged();
    void editActivated();

protected Q_SLOTS:
    void resizeEdit();
    void validateValue();
    void repositionIndication();
    void updateFont();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void componentComplete() override;

    // QZEditorTextEditOwner
    void textKeyPress(QZEditorTextEdit *edit, QKeyEvent *event) override;
    void textKeyRelease(QZEditorTextEdit *edit, QKeyEvent *event) override;
    void textMousePress(QZEditorTextEdit *edit, QMouseEvent *event) override;

private:
    bool masking() const { return m_maskPassword && !m_maskChar.isNull(); }
    QString maskString(int length) const { return QString(length, m_maskChar); }
    // The typed text as the display shows it when no key is down.
    QString restingDisplay() const { return masking() ? maskString(int(m_maskedText.size())) : m_maskedText; }
    void removeRange(int start, int count);
    void handleKey(QZEditorTextEdit *edit, QZKeypadInputEvent *event);

    QQuickItem *m_window;
    QZEditorTextEdit *m_textEdit;
    QFont m_font;
    QString m_maskedText;
    QChar m_maskChar = QLatin1Char('*');
    bool m_maskPassword = true;
    bool m_readOnly = false;
    qreal m_topMargin = 0;
    qreal m_bottomMargin = 0;
    qreal m_leftMargin = 0;
    qreal m_rightMargin = 0;
};

#endif // QZDECLARATIVEAMASKEDEDIT_H
