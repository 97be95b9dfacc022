#pragma once

#include "FakeDialogs.h"
#include "ui/Vezodoziri3_U.h"

#include <QApplication>
#include <QTest>

#include <memory>
#include <optional>

// A shown window with its fake dialogs; the window owns the fake, the test keeps a view of it.
struct WindowFixture
{
    FakeDialogs* dialogs = nullptr;
    std::unique_ptr<TForm1> form;

    // separator: the decimal separator to show numbers with, or the locale's; activate: make it
    // the active window, for tests that send keys.
    WindowFixture(std::optional<char> separator, bool activate)
    {
        auto fake = std::make_unique<FakeDialogs>();
        dialogs = fake.get();
        form = std::make_unique<TForm1>(std::move(fake));
        if (separator)
            form->setDecimalSeparator(*separator);
        form->show();
        if (activate) {
            QApplication::setActiveWindow(form.get());
            if (!QTest::qWaitForWindowActive(form.get()))
                qWarning("window not active");
        }
    }
};
