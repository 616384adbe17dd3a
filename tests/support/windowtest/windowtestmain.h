#pragma once

#include "messagebox.h"
#include "simulatorapplication.h"
#include "testskip.h"
#include "usersettings.h"

#include <QByteArray>
#include <QDebug>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

// The main function of the tests that run the host's windows, as the program
// sets itself up: its application object and names, Qt Quick's software
// renderer unless the run names a backend (an empty name for Qt's default),
// help never opened, and every message box's text recorded and printed (a
// headless run cannot answer a modal box). A test program whose every case
// skipped ends with the skip code.
namespace WindowTest {

// Every text the host's message box would have shown.
inline QStringList &messageBoxTexts()
{
    static QStringList texts;
    return texts;
}

// Sends the host's message boxes to messageBoxTexts() and the output.
inline void recordMessageBoxes()
{
    setMessageBoxHandler([](const QString &text) {
        messageBoxTexts().append(text);
        qInfo().noquote() << "message box:" << text;
    });
}

struct MainOptions
{
    // The per-user settings in a folder of the run's own, set before the
    // first QSettings exists.
    bool privateSettings = false;
    // A child run of the test program: when it returns a code, the program
    // ends with it instead of running the tests. Called before any
    // application object exists.
    std::function<std::optional<int>(int argc, char *argv[])> child;
    // The arguments QtTest gets, made from the program's own.
    std::function<QStringList(const QStringList &arguments, QObject *test)> arguments;
};

template <class Test>
int run(int argc, char *argv[], const MainOptions &options = {})
{
    std::unique_ptr<QTemporaryDir> configHome;
    if (options.privateSettings) {
        configHome = std::make_unique<QTemporaryDir>();
        qputenv("XDG_CONFIG_HOME", configHome->path().toLocal8Bit());
    }
    // An empty QT_QUICK_BACKEND asks for Qt Quick's default, as the program
    // runs it.
    if (!qEnvironmentVariableIsSet("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    if (options.child) {
        if (const std::optional<int> code = options.child(argc, argv))
            return *code;
    }
    SimulatorApplication app(argc, argv);
    UserSettings::applyApplicationNames();
    app.setHelpOpener([](const QUrl &) {});
    recordMessageBoxes();
    Test test;
    QStringList arguments = app.arguments();
    if (options.arguments)
        arguments = options.arguments(arguments, &test);
    return skipCodeWhenAllSkipped(QTest::qExec(&test, arguments));
}

} // namespace WindowTest

// main() of a window test, and of one with options (WindowTest::MainOptions).
#define ZARVEL_WINDOW_TEST_MAIN_WITH(TestClass, options)                                                             \
    int main(int argc, char *argv[])                                                                                 \
    {                                                                                                                \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                   \
        return WindowTest::run<TestClass>(argc, argv, options);                                                     \
    }
#define ZARVEL_WINDOW_TEST_MAIN(TestClass) ZARVEL_WINDOW_TEST_MAIN_WITH(TestClass, WindowTest::MainOptions())
