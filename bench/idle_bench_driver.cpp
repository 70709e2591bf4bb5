// Loaded into the program by idle_bench (LD_PRELOAD): takes the program to the screen that
// LUMAROQ_IDLE_SCREEN names, through its window as a person would (widgets found by their key
// texts), then prints "idle-ready" on standard output and leaves the program alone, with no timer
// or object of its own left behind. A screen it cannot reach within two minutes gives
// "idle-failed SCREEN STEP".
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using namespace std::chrono_literals;

template<typename T = QWidget>
T *visible(const QString &key, bool prefix = false)
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        for (T *w : top->findChildren<T *>()) {
            const bool named = prefix ? w->objectName().startsWith(key) : w->objectName() == key;
            if (named && w->isVisible())
                return w;
        }
    }
    return nullptr;
}

bool clickWhenReady(const QString &key)
{
    auto *button = visible<QAbstractButton>(key);
    if (!button || !button->isEnabled())
        return false;
    button->click();
    return true;
}

// Each step is tried on every tick until it reports that it is done.
using Step = std::function<bool()>;

// The window has the focus, as a person's window has: a focused text field blinks its caret.
bool activated()
{
    if (QApplication::activeWindow())
        return true;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->isVisible() && top->isWindow()) {
            top->activateWindow();
            break;
        }
    }
    return false;
}

std::vector<Step> stepsFor(const QByteArray &screen)
{
    if (screen == "signed-out")
        return {[] { return visible(QStringLiteral("vexarin-auth-email")) != nullptr; }};
    if (screen == "home")
        return {[] { return visible(QStringLiteral("empty-home")) != nullptr; }};
    if (screen == "chat") {
        // The stand-in's usual answer: prose, a list, a table, a code block, inline and display math.
        return {
            [] {
                auto *input = visible<QPlainTextEdit>(QStringLiteral("composer-input"));
                if (!input)
                    return false;
                input->setFocus();
                input->setPlainText(QStringLiteral("How does compound interest work?"));
                return true;
            },
            [] { return clickWhenReady(QStringLiteral("send")); },
            [] {
                auto *receipt = visible<QLabel>(QStringLiteral("receipt-"), true);
                return receipt && !receipt->text().isEmpty();
            },
        };
    }
    if (screen == "library") {
        // The library as a screen of its own: the home of a window too narrow for the sidebar.
        return {
            [] {
                QWidget *shell = visible(QStringLiteral("home-shell"));
                if (!shell)
                    return false;
                shell->window()->resize(760, shell->window()->height());
                return true;
            },
            [] { return visible(QStringLiteral("narrow-home")) != nullptr; },
        };
    }
    if (screen == "settings") {
        return {
            [] { return clickWhenReady(QStringLiteral("sidebar-settings")); },
            [] { return visible(QStringLiteral("settings-page-"), true) != nullptr; },
        };
    }
    return {};
}

class Driver : public QObject {
public:
    explicit Driver(QByteArray screen) : m_screen(std::move(screen)), m_steps(stepsFor(m_screen))
    {
        if (!m_steps.empty())
            m_steps.insert(m_steps.begin(), activated);
        m_tick.setInterval(100);
        connect(&m_tick, &QTimer::timeout, this, &Driver::advance);
        m_tick.start();
        m_limit.setSingleShot(true);
        connect(&m_limit, &QTimer::timeout, this, [this] { finish("idle-failed " + m_screen + " " + QByteArray::number(m_at)); });
        m_limit.start(2min);
        if (m_steps.empty())
            finish("idle-failed " + m_screen + " unknown");
    }

private:
    void advance()
    {
        while (m_at < m_steps.size() && m_steps[m_at]())
            ++m_at;
        if (m_at == m_steps.size())
            finish("idle-ready");
    }

    void finish(const QByteArray &line)
    {
        m_tick.stop();
        m_limit.stop();
        std::printf("%s\n", line.constData());
        std::fflush(stdout);
        deleteLater();
    }

    QByteArray m_screen;
    std::vector<Step> m_steps;
    size_t m_at = 0;
    QTimer m_tick;
    QTimer m_limit;
};

void startDriver()
{
    const QByteArray screen = qgetenv("LUMAROQ_IDLE_SCREEN");
    if (screen.isEmpty())
        return;
    // After the application object is whole: this runs while it is being made.
    QTimer::singleShot(0, [screen] { new Driver(screen); });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startDriver)
