#ifndef SIMULATORAPPLICATION_H
#define SIMULATORAPPLICATION_H

#include <QApplication>
#include <QPointer>
#include <QUrl>

#include <functional>

class QQuickItem;
class QQuickWindow;

/*
 * The host program's application object. It registers the record classes and
 * the host's QML module "Simulator" 1.0, opens the help file when F1 is
 * pressed anywhere in the program (the key is consumed), and turns simulated
 * front-panel presses into key and mouse events for the GUI application that
 * runs in the panel window.
 */
class SimulatorApplication : public QApplication
{
    Q_OBJECT

public:
    using HelpOpener = std::function<void(const QUrl &)>;

    SimulatorApplication(int &argc, char **argv);
    ~SimulatorApplication() override;

    // The platform front panel's loader item; the window it shows in receives
    // the simulated events. Called again after every reload of the panel.
    void setSimulationItem(QQuickItem *item);
    QQuickItem *simulationItem() const;
    QQuickWindow *simulationWindow() const;

    bool eventFilter(QObject *watched, QEvent *event) override;

    Q_INVOKABLE void simulateKeyPressEvent(int key, const QString &text);
    Q_INVOKABLE void simulateKeyReleaseEvent(int key, const QString &text);
    Q_INVOKABLE void simulateMousePressEvent(int x, int y);
    Q_INVOKABLE void simulateMouseReleaseEvent(int x, int y);

    // The help file: HTML next to the program.
    static QUrl helpFileUrl();
    // Replaces how the help file is opened (the desktop's viewer by default).
    void setHelpOpener(HelpOpener opener);

    // The QML module "Simulator" 1.0 and the record classes, once per process.
    static void registerTypes();

private:
    void simulateKey(int type, int key, const QString &text);

    QPointer<QQuickWindow> m_scene;
    QPointer<QQuickItem> m_simulationItem;
    HelpOpener m_helpOpener;
};

#endif // SIMULATORAPPLICATION_H
