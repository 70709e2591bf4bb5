#pragma once

#include "vexarin_ai/features/side_panel/preview_environment.h"
#include "vexarin_ai/features/side_panel/preview_link_gate.h"
#include "vexarin_ai/features/side_panel/preview_scheme.h"
#include "vexarin_ai/features/side_panel/preview_web_page.h"
#include "vexarin_ai/features/side_panel/sandboxed_preview.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QMouseEvent>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>

// Failures name the addresses that went out.
inline void PrintTo(const QUrl &url, std::ostream *os)
{
    *os << url.toString().toStdString();
}

// The web tests' preview, shown and driven as the user does. The engine is prepared before the application object
// (sandboxed_preview_test.cpp).
namespace lumaroq::test {

// Generous: the engine starts its helper processes under the sanitizers on a loaded machine.
inline constexpr int kLimitMs = 90000;

inline bool waitUntil(const std::function<bool()> &condition, int limitMs = kLimitMs)
{
    QDeadlineTimer deadline(limitMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(20);
    }
    return true;
}

// A preview in a shown window, with the links it opens outside recorded.
struct Preview {
    QWidget window;
    SandboxedPreview *preview = nullptr;
    QWebEngineView *own = nullptr;
    QList<QUrl> opened;

    explicit Preview(const QString &page)
    {
        AnswerContext context;
        context.openExternal = [this](const QUrl &url) { opened.append(url); };
        window.resize(480, 360);
        preview = new SandboxedPreview(page, context, &window);
        preview->resize(window.size());
        window.show();
    }

    // The engine's page made here, as the engine makes it, with a gate of the test's.
    Preview(const QString &page, PreviewLinkGate::Options gate)
    {
        PreviewEnvironment *environment = PreviewEnvironment::shared();
        if (!environment)
            return;
        window.resize(480, 360);
        own = new QWebEngineView(&window);
        own->resize(window.size());
        const QUrl address = environment->addPage(page);
        auto *web = new PreviewWebPage(environment->profile(), address, [this](const QUrl &url) { opened.append(url); },
                                       own, std::move(gate));
        own->setPage(web);
        web->watchInputOf(own);
        web->load(address);
        window.show();
    }

    QWebEngineView *view() const
    {
        return own ? own : preview ? qobject_cast<QWebEngineView *>(preview->webView()) : nullptr;
    }
    QWebEnginePage *page() const { return view() ? view()->page() : nullptr; }

    // The script's result once it has one; an invalid value when the time ran out.
    QVariant evaluate(const QString &script, int limitMs = kLimitMs)
    {
        auto result = std::make_shared<std::optional<QVariant>>();
        page()->runJavaScript(script, [result](const QVariant &v) { *result = v; });
        if (!waitUntil([&] { return result->has_value(); }, limitMs))
            return {};
        return **result;
    }

    // Polls the expression until it is true; a page's asynchronous work leaves its answer in a variable.
    bool waitForScript(const QString &expression)
    {
        return waitUntil([&] { return evaluate(QStringLiteral("!!(%1)").arg(expression), 5000).toBool(); });
    }

    // The preview's own page loaded: the blank document before it is "complete" too. From then on the links that
    // the engine shows under the pointer (or focused) are recorded.
    bool loaded()
    {
        if (!waitUntil([&] { return page() && page()->url().scheme() == QLatin1String(kPreviewScheme); }))
            return false;
        QObject::connect(page(), &QWebEnginePage::linkHovered, page(), [this](const QString &url) { shown = url; });
        return waitForScript(QStringLiteral("location.protocol === '%1:' && document.readyState === 'complete'")
                                 .arg(QLatin1String(kPreviewScheme)));
    }

    // The widget the engine draws into, which gets the window system's input; it comes a little after the page
    // is ready, later on a loaded machine.
    QWidget *input()
    {
        QWidget *target = nullptr;
        waitUntil([&] { return (target = view()->focusProxy()) != nullptr; });
        return target;
    }

    // The middle of the element, in the view's coordinates.
    std::optional<QPoint> middleOf(const QString &selector)
    {
        const QVariantList xy = evaluate(QStringLiteral("(() => { const r = document.querySelector('%1')"
                                                        ".getBoundingClientRect(); return [r.x + r.width / 2,"
                                                        " r.y + r.height / 2]; })()")
                                             .arg(selector))
                                    .toList();
        if (xy.size() != 2)
            return std::nullopt;
        return QPoint(int(xy[0].toDouble()), int(xy[1].toDouble()));
    }

    // The user's pointer moved onto the middle of the element, as the window system delivers it, and the engine has
    // shown what is there: the element's link when it is in one, else the page has seen the pointer arrive.
    std::optional<QPoint> hover(const QString &selector)
    {
        const auto at = middleOf(selector);
        QWidget *target = input();
        if (!at || !target) {
            ADD_FAILURE() << "no place to point at " << selector.toStdString() << ": " << (at ? "a" : "no")
                          << " place, " << (target ? "a" : "no") << " widget to point on";
            return std::nullopt;
        }
        // A link of a picture holds its address as an animated string of its own.
        const QString link = evaluate(QStringLiteral("(() => { const a = document.querySelector('%1').closest('a');"
                                                     " if (!a) return ''; return typeof a.href === 'string' ? a.href"
                                                     " : new URL(a.href.baseVal, document.baseURI).href; })()")
                                          .arg(selector))
                                 .toString();
        evaluate(QStringLiteral("window.pointedAt = null; addEventListener('mousemove',"
                                " e => { window.pointedAt = [e.clientX, e.clientY]; }, {capture: true, once: true}); 1"));
        QTest::lastMouseTimestamp += 20;
        QMouseEvent move(QEvent::MouseMove, *at, target->mapToGlobal(*at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        move.setTimestamp(QTest::lastMouseTimestamp);
        QApplication::sendEvent(target, &move);
        const bool seen = waitForScript(QStringLiteral("window.pointedAt"))
            && waitUntil([&] { return QUrl(shown) == QUrl(link); });
        if (!seen) {
            ADD_FAILURE() << "the engine did not show " << selector.toStdString() << " under the pointer; it shows \""
                          << shown.toStdString() << "\" for \"" << link.toStdString() << "\"";
            return std::nullopt;
        }
        return at;
    }

    // A click of the user's mouse on the middle of the element, the pointer brought there first.
    bool click(const QString &selector, Qt::MouseButton button = Qt::LeftButton)
    {
        const auto at = hover(selector);
        if (!at)
            return false;
        QTest::mouseClick(input(), button, {}, *at);
        return true;
    }

    // Keys of the user's keyboard, as the window system delivers them to the view the user works in.
    void keys(const QList<Qt::Key> &keys)
    {
        QWidget *target = focused();
        ASSERT_TRUE(target);
        for (Qt::Key key : keys)
            QTest::keyClick(target, key);
    }
    void type(const char *text)
    {
        QWidget *target = focused();
        ASSERT_TRUE(target);
        QTest::keyClicks(target, QString::fromLatin1(text));
    }
    QWidget *focused()
    {
        QWidget *target = input();
        if (!target)
            return nullptr;
        QApplication::setActiveWindow(&window);
        target->setFocus(Qt::OtherFocusReason);
        return waitUntil([&] { return target->hasFocus(); }) ? target : nullptr;
    }

    QString shown; // the link the engine shows last
};

} // namespace lumaroq::test
