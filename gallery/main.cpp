#include "gallery/answer_page.h"
#include "gallery/auth_pages.h"
#include "gallery/bubble_page.h"
#include "gallery/chat_gallery.h"
#include "gallery/composer_page.h"
#include "gallery/connections_gallery.h"
#include "gallery/desktop_gallery.h"
#include "gallery/gallery_window.h"
#include "gallery/pre_login_page.h"
#include "gallery/projects_gallery.h"
#include "gallery/thinking_page.h"
#include "gallery/update_gallery.h"
#include "gallery/workline_gallery.h"
#include "vexarin_ai/l10n/ui_language.h"
#include "vexarin_ai/ui/house_style.h"
#include "vexarin_kit/ui/vexarin_snack_bar_host.h"
#include "vexarin_kit/visuals/vexarin_fonts.h"

#include <QApplication>
#include <QScreen>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTimer>

#include <cstdio>

namespace {

// Saves the page after the delay and exits: from the screen where there is one, so that sheets and
// dialogs over the page are in the picture.
void grabFromScreenLater(QWidget *page, const QString &file, int delayMs)
{
    QTimer::singleShot(delayMs, page, [page, file] {
        QScreen *screen = page->screen();
        const QPixmap shot = QGuiApplication::platformName() == QLatin1String("xcb") && screen
            ? screen->grabWindow(0, page->x(), page->y(), page->width(), page->height())
            : page->grab();
        QCoreApplication::exit(shot.save(file) ? 0 : 1);
    });
}

} // namespace

// Shows every house control in one theme. --dark for the dark theme; --prelogin for a signed-out
// page in its frame, --auth SCREEN for an account screen in one state (--auth list names them),
// both in the language of --lang CODE; --answer for an answer with every element; --thinking for
// thinking sections in their states; --screenshot FILE grabs the window once it is shown and exits;
// --connections STATE for the connections page or an approval card in one state (--connections list
// names them); --desktop STATE for the quick-ask window, the desktop settings card or the desktop
// bridge's page in one state (--desktop list names them); --update STATE for the update tile and the
// ready bar in one state (--update list names them); --workline STATE for working lines and task
// blocks, --images STATE for generated image tiles or their viewer, --bubble STATE for message bubbles
// (list names the states of each); --chat STATE for the chat page against the in-process stand-in;
// --projects STATE for the projects' page, section, dialogs, project page or label.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption dark(QStringLiteral("dark"), QStringLiteral("Use the dark theme."));
    const QCommandLineOption screenshot(QStringLiteral("screenshot"), QStringLiteral("Save the window to FILE and exit."),
                                        QStringLiteral("FILE"));
    const QCommandLineOption prelogin(QStringLiteral("prelogin"), QStringLiteral("Show a signed-out page."));
    const QCommandLineOption lang(QStringLiteral("lang"), QStringLiteral("The page's language."), QStringLiteral("CODE"),
                                  QStringLiteral("en"));
    const QCommandLineOption auth(QStringLiteral("auth"), QStringLiteral("Show an account screen."),
                                  QStringLiteral("SCREEN"));
    parser.addOption(auth);
    parser.addOption(dark);
    parser.addOption(prelogin);
    const QCommandLineOption answer(QStringLiteral("answer"), QStringLiteral("Show an answer with every element."));
    parser.addOption(answer);
    const QCommandLineOption composer(QStringLiteral("composer"), QStringLiteral("Show the composer in one state."),
                                      QStringLiteral("STATE"));
    parser.addOption(composer);
    const QCommandLineOption thinking(QStringLiteral("thinking"), QStringLiteral("Show thinking sections in their states."));
    parser.addOption(thinking);
    const QCommandLineOption connections(QStringLiteral("connections"),
                                         QStringLiteral("Show the connections page or an approval card."),
                                         QStringLiteral("STATE"));
    parser.addOption(connections);
    const QCommandLineOption desktop(QStringLiteral("desktop"),
                                     QStringLiteral("Show the quick-ask window or a desktop settings page."),
                                     QStringLiteral("STATE"));
    parser.addOption(desktop);
    const QCommandLineOption update(QStringLiteral("update"), QStringLiteral("Show the update tile and bar in one state."),
                                    QStringLiteral("STATE"));
    parser.addOption(update);
    const QCommandLineOption bubble(QStringLiteral("bubble"), QStringLiteral("Show message bubbles in one state."),
                                    QStringLiteral("STATE"));
    parser.addOption(bubble);
    const QCommandLineOption workline(QStringLiteral("workline"), QStringLiteral("Show working lines and task blocks."),
                                      QStringLiteral("STATE"));
    parser.addOption(workline);
    const QCommandLineOption images(QStringLiteral("images"), QStringLiteral("Show generated images or their viewer."),
                                    QStringLiteral("STATE"));
    parser.addOption(images);
    const QCommandLineOption projects(QStringLiteral("projects"),
                                      QStringLiteral("Show a projects view in one state."), QStringLiteral("STATE"));
    parser.addOption(projects);
    parser.addOption(lang);
    parser.addOption(screenshot);
    const QCommandLineOption chat(QStringLiteral("chat"), QStringLiteral("A chat page in one state (list names them)."),
                                  QStringLiteral("state"));
    parser.addOption(chat);
    parser.process(app);

    VexarinFonts::registerAll();
    const lumaroq::AppTheme theme = parser.isSet(dark) ? lumaroq::AppTheme::dark() : lumaroq::AppTheme::light();
    lumaroq::HouseStyle::install(theme);

    if (parser.isSet(answer)) {
        QElapsedTimer since;
        since.start();
        QWidget *page = lumaroq::makeAnswerPage(theme);
        page->resize(820, 2300);
        page->show();
        const QString file = parser.value(screenshot);
        lumaroq::whenAnswerReady(page, since, [page, file](const lumaroq::AnswerTimes &t) {
            std::fprintf(stderr, "first highlighted code %lld ms, first formula %lld ms, all done %lld ms\n",
                         static_cast<long long>(t.firstCode), static_cast<long long>(t.firstMath),
                         static_cast<long long>(t.all));
            if (!file.isEmpty())
                QTimer::singleShot(200, page, [page, file] { QCoreApplication::exit(page->grab().save(file) ? 0 : 1); });
        });
        return app.exec();
    }

    if (parser.isSet(composer)) {
        QWidget *page = lumaroq::makeComposerPage(parser.value(composer), theme);
        if (!page) {
            std::fprintf(stderr, "States: %s\n", qPrintable(lumaroq::composerPageStates().join(u' ')));
            return 2;
        }
        new VexarinSnackBarHost(page);
        page->resize(820, parser.value(composer) == QLatin1String("chips") ? 520 : 420);
        page->show();
        QApplication::setActiveWindow(page);
        if (parser.isSet(screenshot))
            grabFromScreenLater(page, parser.value(screenshot), 1500);
        return app.exec();
    }

    if (parser.isSet(chat)) {
        QWidget *page = lumaroq::makeChatGalleryPage(parser.value(chat));
        if (!page) {
            std::fprintf(stderr, "States: %s\n", qPrintable(lumaroq::chatGalleryStates().join(u' ')));
            return parser.value(chat) == QLatin1String("list") ? 0 : 2;
        }
        page->resize(lumaroq::chatGallerySize(parser.value(chat)));
        page->show();
        QApplication::setActiveWindow(page);
        if (parser.isSet(screenshot)) {
            const QString file = parser.value(screenshot);
            QTimer::singleShot(lumaroq::chatGalleryDelayMs(parser.value(chat)), page, [page, file] {
                QCoreApplication::exit(page->grab().save(file) ? 0 : 1);
            });
        }
        return app.exec();
    }

    if (parser.isSet(thinking)) {
        QWidget *page = lumaroq::makeThinkingPage(theme);
        page->resize(720, 820);
        page->show();
        if (parser.isSet(screenshot)) {
            const QString file = parser.value(screenshot);
            QTimer::singleShot(600, page, [page, file] { QCoreApplication::exit(page->grab().save(file) ? 0 : 1); });
        }
        return app.exec();
    }

    if (parser.isSet(bubble)) {
        QWidget *page = lumaroq::makeBubblePage(parser.value(bubble), theme);
        if (!page) {
            std::fprintf(stderr, "States: %s\n", qPrintable(lumaroq::bubblePageStates().join(u' ')));
            return parser.value(bubble) == QLatin1String("list") ? 0 : 2;
        }
        new VexarinSnackBarHost(page);
        page->resize(820, 900);
        page->show();
        QApplication::setActiveWindow(page);
        if (parser.isSet(screenshot)) {
            const QString file = parser.value(screenshot);
            QTimer::singleShot(1800, page, [page, file] { QCoreApplication::exit(page->grab().save(file) ? 0 : 1); });
        }
        return app.exec();
    }

    if (parser.isSet(connections)) {
        QWidget *page = lumaroq::makeConnectionsGalleryPage(parser.value(connections));
        if (!page) {
            std::fprintf(stderr, "States: %s\n", qPrintable(lumaroq::connectionsGalleryStates().join(u' ')));
            return parser.value(connections) == QLatin1String("list") ? 0 : 2;
        }
        page->resize(760, parser.value(connections).startsWith(QLatin1String("approval")) ? 640 : 820);
        page->show();
        QApplication::setActiveWindow(page);
        if (parser.isSet(screenshot)) {
            const QString file = parser.value(screenshot);
            QTimer::singleShot(1800, page, [page, file] { QCoreApplication::exit(page->grab().save(file) ? 0 : 1); });
        }
        return app.exec();
    }

    if (parser.isSet(desktop)) {
        const QString state = parser.value(desktop);
        QWidget *page = lumaroq::makeDesktopGalleryPage(state);
        if (!page) {
            std::fprintf(stderr, "States: %s\n", qPrintable(lumaroq::desktopGalleryStates().join(u' ')));
            return state == QLatin1String("list") ? 0 : 2;
        }
        // The quick-ask window sizes and places itself.
        if (state != QLatin1String("quick-ask"))
            page->resize(820, state.startsWith(QLatin1String("tile")) ? 560 : 1500);
        page->show();
        QApplication::setActiveWindow(page);
        if (parser.isSet(screenshot)) {
            const QString file = parser.value(screenshot);
            QTimer::singleShot(2000, page, [page, file] { QCoreApplication::exit(page->grab().save(file) ? 0 : 1); });
        }
        return app.exec();
    }

    if (parser.isSet(update)) {
        QWidget *page = lumaroq::makeUpdateGalleryPage(parser.value(update));
        if (!page) {
            std::fprintf(stderr, "States: %s\n", qPrintable(lumaroq::updateGalleryStates().join(u' ')));
            return parser.value(update) == QLatin1String("list") ? 0 : 2;
        }
        page->resize(760, 360);
        page->show();
        if (parser.isSet(screenshot)) {
            const QString file = parser.value(screenshot);
            QTimer::singleShot(1500, page, [page, file] { QCoreApplication::exit(page->grab().save(file) ? 0 : 1); });
        }
        return app.exec();
    }

    if (parser.isSet(workline) || parser.isSet(images)) {
        const bool lines = parser.isSet(workline);
        const QString state = parser.value(lines ? workline : images);
        QWidget *page = lines ? lumaroq::makeWorkLineGalleryPage(state) : lumaroq::makeImagesGalleryPage(state);
        if (!page) {
            const QStringList states = lines ? lumaroq::workLineGalleryStates() : lumaroq::imagesGalleryStates();
            std::fprintf(stderr, "States: %s\n", qPrintable(states.join(u' ')));
            return state == QLatin1String("list") ? 0 : 2;
        }
        page->resize(lines ? 760 : 900, lines ? 900 : 1100);
        page->show();
        QApplication::setActiveWindow(page);
        if (parser.isSet(screenshot))
            grabFromScreenLater(page, parser.value(screenshot), 1500);
        return app.exec();
    }

    if (parser.isSet(projects)) {
        const QString state = parser.value(projects);
        QWidget *page = lumaroq::makeProjectsGalleryPage(state);
        if (!page) {
            std::fprintf(stderr, "States: %s\n", qPrintable(lumaroq::projectsGalleryStates().join(u' ')));
            return state == QLatin1String("list") ? 0 : 2;
        }
        page->resize(state.startsWith(QLatin1String("label")) ? 640 : 820, state == QLatin1String("label") ? 240 : 900);
        page->show();
        QApplication::setActiveWindow(page);
        if (parser.isSet(screenshot))
            grabFromScreenLater(page, parser.value(screenshot), 1800);
        return app.exec();
    }

    if (parser.isSet(auth)) {
        const QLocale locale(parser.value(lang));
        lumaroq::UiLanguage::apply(locale, app);
        QWidget *page = lumaroq::makeAuthPage(parser.value(auth), theme, locale);
        if (!page) {
            std::fprintf(stderr, "Screens: %s\n", qPrintable(lumaroq::authPageNames().join(u' ')));
            return parser.value(auth) == QLatin1String("list") ? 0 : 2;
        }
        page->resize(900, 1000);
        page->show();
        QApplication::setActiveWindow(page);
        if (parser.isSet(screenshot)) {
            const QString file = parser.value(screenshot);
            // Long enough for the scripted answers of a walk to arrive in a sanitizer build.
            QTimer::singleShot(3000, page, [page, file] { QCoreApplication::exit(page->grab().save(file) ? 0 : 1); });
        }
        return app.exec();
    }

    if (parser.isSet(prelogin)) {
        const QLocale locale(parser.value(lang));
        lumaroq::UiLanguage::apply(locale, app);
        QWidget *page = lumaroq::makePreLoginPage(locale);
        page->resize(900, 760);
        page->show();
        if (parser.isSet(screenshot)) {
            const QString file = parser.value(screenshot);
            QTimer::singleShot(600, page, [page, file] { QCoreApplication::exit(page->grab().save(file) ? 0 : 1); });
        }
        return app.exec();
    }

    lumaroq::GalleryWindow window(theme);
    auto *snacks = new VexarinSnackBarHost(&window);
    window.resize(1480, 900);
    window.show();
    // Without a window manager nothing activates the window, and an inactive window shows no focus.
    QApplication::setActiveWindow(&window);
    if (auto *focused = window.findChild<QLineEdit *>(QStringLiteral("gallery-focused")))
        focused->setFocus();
    VexarinSnackBarOptions options{.action = VexarinSnackBarAction{QStringLiteral("Undo"), [] {}},
                                   .duration = std::chrono::milliseconds(0)};
    snacks->showSnackBar(QStringLiteral("Conversation archived"), options);

    if (parser.isSet(screenshot)) {
        const QString file = parser.value(screenshot);
        QTimer::singleShot(600, &window, [&window, file] {
            const bool saved = window.grab().save(file);
            QCoreApplication::exit(saved ? 0 : 1);
        });
    }
    return app.exec();
}
