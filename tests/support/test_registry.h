#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

// Test classes register themselves, so that one program per subsystem can hold several of
// them: put EDITOR_TEST(ClassName) after the class.
using TestFactory = std::function<std::unique_ptr<QObject>()>;

std::vector<TestFactory>& testRegistry();

struct TestRegistration {
    explicit TestRegistration(TestFactory factory) { testRegistry().push_back(std::move(factory)); }
};

#define EDITOR_TEST(Class)                                                                         \
    static const TestRegistration Class##Registration{[] { return std::make_unique<Class>(); }};
