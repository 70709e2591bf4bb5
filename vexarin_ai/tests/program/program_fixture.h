#pragma once

// The program as its start-up assembles it: the runner's window and host, the application library's
// start with the composition root exactly as the program builds it (the platform's keyring, its
// desktop integration, its browser opener), against the whole stand-in service in-process. Tests
// drive it through the window as a person does: widgets found by their key texts, clicks, typing.
// Each test runs in a process of its own, inside a private session bus with a keyring of its own.

#include "devservice/dev_service.h"
#include "devservice/service_routes.h"
#include "runner/host_window.h"
#include "runner/program_host.h"
#include "testing/async_test.h"
#include "vexarin_ai/app/program.h"
#include "vexarin_ai/app/start_up.h"
#include "vexarin_ai/tests/support/settle_events.h"

#include <QAbstractAnimation>
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace lumaroq::test {

using namespace std::chrono_literals;

class ProgramFixture : public ::testing::Test {
protected:
    // The stand-in's accounts; none by default, so that a journey registers its own.
    virtual devservice::AccountConfig accounts() { return {}; }

    void SetUp() override
    {
        routes = devservice::installServiceRoutes(service, accounts());
        service.setLog([this](const std::string &line) {
            std::lock_guard guard(logMutex);
            logLines.push_back(line);
        });
        ASSERT_TRUE(service.start());
        // The window outlives the test: the desktop integration made over it lives until the
        // process ends, as in the program.
        window = new HostWindow;
        // The window opens within the screen, and the offscreen screen is only 800 × 600: the journeys
        // run at the size of a desktop's window, in the wide layout.
        window->resize(1100, 780);
        startProgram(programHost(*window, {}, nullptr), {.site = QString::fromStdString(service.baseUrl())});
        ASSERT_TRUE(spinUntil([&] { return startedProgram() && window->isVisible(); }, 20s))
            << "the program shows its window";
    }

    void TearDown() override
    {
        stopProgram();
        service.stop();
    }

    // The visible widget of that key text, or null.
    template<typename T = QWidget>
    T *find(const QString &key) const
    {
        for (T *w : window->findChildren<T *>(key))
            if (w->isVisible())
                return w;
        return nullptr;
    }

    // The first visible widget whose key text starts so.
    template<typename T = QWidget>
    T *findPrefixed(const QString &prefix) const
    {
        for (T *w : window->findChildren<T *>())
            if (w->objectName().startsWith(prefix) && w->isVisible())
                return w;
        return nullptr;
    }

    // Waits until a widget of that key shows; null when none did.
    template<typename T = QWidget>
    T *waitFor(const QString &key, std::chrono::milliseconds limit = 10s) const
    {
        T *found = nullptr;
        spinUntil([&] { return (found = find<T>(key)) != nullptr; }, limit);
        return found;
    }

    // Waits until the window's animations that end (a fade, a slide, a scroll) have ended and the work they left
    // has run dry, however late a busy machine runs their frames; spinners that turn on are not waited for.
    bool settled() const
    {
        return spinUntil([&] {
            for (QAbstractAnimation *animation : window->findChildren<QAbstractAnimation *>())
                if (animation->state() == QAbstractAnimation::Running && animation->loopCount() != -1)
                    return false;
            return true;
        }, 20s) && settleEvents();
    }

    // A click as the pointer gives it, on the middle of a visible button.
    bool click(const QString &key)
    {
        auto *button = waitFor<QAbstractButton>(key);
        if (!button || !button->isEnabled())
            return false;
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        return true;
    }

    // A question typed into the composer and sent, as a person sends it.
    void ask(const QString &question)
    {
        auto *input = waitFor<QPlainTextEdit>(QStringLiteral("composer-input"));
        ASSERT_TRUE(input);
        input->setFocus();
        QTest::keyClicks(input, question);
        ASSERT_TRUE(click(QStringLiteral("send")));
    }

    // The answer's receipt, once the turn has ended.
    QLabel *waitForReceipt()
    {
        QLabel *receipt = nullptr;
        spinUntil([&] {
            receipt = findPrefixed<QLabel>(QStringLiteral("receipt-"));
            return receipt && !receipt->text().isEmpty();
        }, 20s);
        return receipt;
    }

    bool type(const QString &key, const QString &text)
    {
        auto *field = waitFor<QLineEdit>(key);
        if (!field)
            return false;
        field->setFocus();
        QTest::keyClicks(field, text);
        return true;
    }

    // The first capture of the pattern in what the stand-in wrote to its log (its mail).
    QString fromLog(const QRegularExpression &pattern, std::chrono::milliseconds limit = 10s)
    {
        QString found;
        spinUntil([&] {
            std::lock_guard guard(logMutex);
            for (const std::string &line : logLines) {
                const auto match = pattern.match(QString::fromStdString(line));
                if (match.hasMatch()) {
                    found = match.captured(1);
                    return true;
                }
            }
            return false;
        }, limit);
        return found;
    }

    // Requests of that method whose path starts so, in arrival order.
    std::vector<devservice::RecordedRequest> requestsTo(const std::string &method, const std::string &prefix) const
    {
        std::vector<devservice::RecordedRequest> found;
        for (auto &request : service.requests())
            if (request.method == method && request.path.rfind(prefix, 0) == 0)
                found.push_back(std::move(request));
        return found;
    }

    // A new account through the registration page, its mailed code and the welcome page: the
    // program's home shows when it returns true.
    bool signUp(const QString &name, const QString &email, const QString &password)
    {
        if (!click(QStringLiteral("vexarin-auth-register-link")))
            return false;
        if (!waitFor(QStringLiteral("vexarin-auth-name")))
            return false;
        type(QStringLiteral("vexarin-auth-name"), name);
        type(QStringLiteral("vexarin-auth-email"), email);
        type(QStringLiteral("vexarin-auth-password"), password);
        type(QStringLiteral("vexarin-auth-password-confirm"), password);
        if (!click(QStringLiteral("vexarin-auth-accept-terms")) || !click(QStringLiteral("vexarin-auth-submit")))
            return false;
        const QString code = fromLog(QRegularExpression(
            QRegularExpression::escape(email) + QStringLiteral(": your verification code is (\\S+)")));
        if (code.isEmpty() || !type(QStringLiteral("vexarin-auth-email-code"), code))
            return false;
        // A whole code sends itself; the button is there when it does not.
        if (auto *submit = find<QAbstractButton>(QStringLiteral("vexarin-auth-submit")); submit && submit->isEnabled()
            && find(QStringLiteral("vexarin-auth-email-code")))
            QTest::mouseClick(submit, Qt::LeftButton, {}, submit->rect().center());
        if (!click(QStringLiteral("welcome-start")))
            return false;
        return waitFor(QStringLiteral("composer-input")) != nullptr;
    }

    devservice::DevService service;
    devservice::ServiceRoutes routes;
    HostWindow *window = nullptr;

private:
    mutable std::mutex logMutex;
    std::vector<std::string> logLines;
};

} // namespace lumaroq::test
