#include "support/test_registry.h"

#include <QtTest>

#ifdef EDITOR_TEST_GUI
#include "qtui/window_style.h"

#include <QApplication>
using TestApplication = QApplication;
#else
using TestApplication = QCoreApplication;
#endif

std::vector<TestFactory>& testRegistry()
{
    static std::vector<TestFactory> registry;
    return registry;
}

int main(int argc, char** argv)
{
    TestApplication app(argc, argv);
    // EDITOR_TEST_CLASS runs one test class alone, in a setting of its own (a smaller screen).
    const QByteArray only = qgetenv("EDITOR_TEST_CLASS");
#ifdef EDITOR_TEST_GUI
    // The windows under test are drawn as the program draws its own.
    qtui::useWindowStyle();
#endif
    int failures = 0;
    for (const TestFactory& make : testRegistry()) {
        const std::unique_ptr<QObject> test = make();
        if (!only.isEmpty() && only != test->metaObject()->className())
            continue;
        failures += QTest::qExec(test.get(), argc, argv);
    }
    return failures == 0 ? 0 : 1;
}
