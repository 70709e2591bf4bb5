#include "gallery/answer_page.h"
#include "gallery/auth_pages.h"
#include "gallery/bubble_page.h"
#include "gallery/chat_gallery.h"
#include "gallery/composer_page.h"
#include "gallery/connections_gallery.h"
#include "gallery/desktop_gallery.h"
#include "gallery/gallery_window.h"
#include "gallery/home_gallery.h"
#include "gallery/library_gallery.h"
#include "gallery/memories_gallery.h"
#include "gallery/pre_login_page.h"
#include "gallery/projects_gallery.h"
#include "gallery/recipes_gallery.h"
#include "gallery/settings_gallery.h"
#include "gallery/sidepanel_gallery.h"
#include "gallery/thinking_page.h"
#include "gallery/update_gallery.h"
#include "gallery/workline_gallery.h"
#include "platform/late_library/late_library.h"
#include "platform/script_engine/script_engine.h"
#include "vexarin_ai/features/side_panel/preview_scheme.h"
#include "vexarin_ai/l10n/ui_language.h"
#include "vexarin_ai/ui/theme/house_style.h"
#include "vexarin_kit/ui/vexarin_snack_bar_host.h"
#include "vexarin_kit/visuals/vexarin_fonts.h"

#include <QApplication>
#include <QScreen>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTimer>

#include <cstdio>
#include <functional>

#include <unistd.h>

namespace {

using lumaroq::AppTheme;

// What a mode needs to make its page.
struct GalleryContext {
    QString state;
    AppTheme theme;
    QLocale locale;
    QString screenshot;
};

// A page to show, its size (empty: the page sizes itself) and how long to wait before the screenshot.
struct GalleryShow {
    QWidget *page = nullptr;
    QSize size;
    int delayMs = 600;
    // From the screen, so that sheets and dialogs over the page are in the picture.
    bool fromScreen = false;
    // The page takes its own screenshot once it is ready.
    bool grabsItself = false;
};

struct GalleryMode {
    QString name;
    QString description;
    // Empty for a mode without a state.
    QString valueName;
    std::function<QStringList()> states;
    std::function<GalleryShow(const GalleryContext &)> make;
};

// Saves the page after the delay and exits.
void grabLater(QWidget *page, const QString &file, int delayMs, bool fromScreen)
{
    QTimer::singleShot(delayMs, page, [page, file, fromScreen] {
        QScreen *screen = page->screen();
        const QPixmap shot = fromScreen && QGuiApplication::platformName() == QLatin1String("xcb") && screen
            ? screen->grabWindow(0, page->x(), page->y(), page->width(), page->height())
            : page->grab();
        QCoreApplication::exit(shot.save(file) ? 0 : 1);
    });
}

QWidget *withSnackBars(QWidget *page)
{
    if (page)
        new VexarinSnackBarHost(page);
    return page;
}

GalleryShow answerShow(const GalleryContext &context)
{
    QElapsedTimer since;
    since.start();
    QWidget *page = lumaroq::makeAnswerPage(context.theme);
    const QString file = context.screenshot;
    lumaroq::whenAnswerReady(page, since, [page, file](const lumaroq::AnswerTimes &t) {
        std::fprintf(stderr, "first highlighted code %lld ms, first formula %lld ms, all done %lld ms\n",
                     static_cast<long long>(t.firstCode), static_cast<long long>(t.firstMath),
                     static_cast<long long>(t.all));
        if (!file.isEmpty())
            grabLater(page, file, 200, false);
    });
    return {.page = page, .size = QSize(820, 2300), .grabsItself = true};
}

QList<GalleryMode> galleryModes()
{
    using namespace lumaroq;
    return {
        {QStringLiteral("answer"), QStringLiteral("Show an answer with every element."), {}, nullptr, answerShow},
        {QStringLiteral("thinking"), QStringLiteral("Show thinking sections in their states."), {}, nullptr,
         [](const GalleryContext &c) { return GalleryShow{makeThinkingPage(c.theme), QSize(720, 820)}; }},
        {QStringLiteral("composer"), QStringLiteral("Show the composer in one state."), QStringLiteral("STATE"), composerPageStates,
         [](const GalleryContext &c) {
             return GalleryShow{withSnackBars(makeComposerPage(c.state, c.theme)),
                                QSize(820, c.state == QLatin1String("chips") ? 520 : 420), 1500, true};
         }},
        {QStringLiteral("chat"), QStringLiteral("A chat page in one state."), QStringLiteral("STATE"), chatGalleryStates,
         [](const GalleryContext &c) {
             return GalleryShow{makeChatGalleryPage(c.state), chatGallerySize(c.state), chatGalleryDelayMs(c.state)};
         }},
        {QStringLiteral("bubble"), QStringLiteral("Show message bubbles in one state."), QStringLiteral("STATE"), bubblePageStates,
         [](const GalleryContext &c) {
             return GalleryShow{withSnackBars(makeBubblePage(c.state, c.theme)), QSize(820, 900), 1800};
         }},
        {QStringLiteral("connections"), QStringLiteral("Show the connections page or an approval card."), QStringLiteral("STATE"),
         connectionsGalleryStates,
         [](const GalleryContext &c) {
             const bool approval = c.state.startsWith(QLatin1String("approval"));
             return GalleryShow{makeConnectionsGalleryPage(c.state), QSize(760, approval ? 640 : 820), 1800};
         }},
        {QStringLiteral("desktop"), QStringLiteral("Show the quick-ask window or a desktop settings page."), QStringLiteral("STATE"),
         desktopGalleryStates,
         [](const GalleryContext &c) {
             // The quick-ask window sizes and places itself.
             const QSize size = c.state == QLatin1String("quick-ask")
                 ? QSize()
                 : QSize(820, c.state.startsWith(QLatin1String("tile")) ? 560 : 1500);
             return GalleryShow{makeDesktopGalleryPage(c.state), size, 2000};
         }},
        {QStringLiteral("update"), QStringLiteral("Show the update tile and bar in one state."), QStringLiteral("STATE"), updateGalleryStates,
         [](const GalleryContext &c) { return GalleryShow{makeUpdateGalleryPage(c.state), QSize(760, 360), 1500}; }},
        {QStringLiteral("workline"), QStringLiteral("Show working lines and task blocks."), QStringLiteral("STATE"), workLineGalleryStates,
         [](const GalleryContext &c) {
             return GalleryShow{makeWorkLineGalleryPage(c.state), QSize(760, 900), 1500, true};
         }},
        {QStringLiteral("images"), QStringLiteral("Show generated images or their viewer."), QStringLiteral("STATE"), imagesGalleryStates,
         [](const GalleryContext &c) {
             return GalleryShow{makeImagesGalleryPage(c.state), QSize(900, 1100), 1500, true};
         }},
        {QStringLiteral("projects"), QStringLiteral("Show a projects view in one state."), QStringLiteral("STATE"), projectsGalleryStates,
         [](const GalleryContext &c) {
             const QSize size(c.state.startsWith(QLatin1String("label")) ? 640 : 820,
                              c.state == QLatin1String("label") ? 240 : c.state == QLatin1String("project") ? 1080 : 900);
             return GalleryShow{makeProjectsGalleryPage(c.state), size, 1800, true};
         }},
        {QStringLiteral("recipes"), QStringLiteral("Show the recipes page or its run sheet in one state."), QStringLiteral("STATE"),
         recipesGalleryStates,
         [](const GalleryContext &c) {
             // The sheet is a window of its own over the page; a followed task needs its polls.
             const int delay = c.state == QLatin1String("following") ? 2300 : c.state == QLatin1String("ended") ? 2600 : 1800;
             return GalleryShow{makeRecipesGalleryPage(c.state), QSize(900, 820), delay, true};
         }},
        {QStringLiteral("library"), QStringLiteral("Show the conversation library in one state."), QStringLiteral("STATE"),
         libraryGalleryStates,
         [](const GalleryContext &c) {
             return GalleryShow{makeLibraryGalleryPage(c.state), libraryGallerySize(c.state), 1800, true};
         }},
        {QStringLiteral("home"), QStringLiteral("Show the home shell in one state."), QStringLiteral("STATE"),
         homeGalleryStates,
         [](const GalleryContext &c) {
             // Long enough for the library to load and the answer to stream for a while.
             return GalleryShow{makeHomeGalleryPage(c.state), homeGallerySize(c.state), 3500};
         }},
        {QStringLiteral("memories"), QStringLiteral("Show the assistant settings and the memory card in one state."),
         QStringLiteral("STATE"), memoriesGalleryStates,
         [](const GalleryContext &c) {
             return GalleryShow{makeMemoriesGalleryPage(c.state), QSize(760, c.state == QLatin1String("card") ? 1180 : 900),
                                2000};
         }},
        {QStringLiteral("settings"), QStringLiteral("Show the settings page in one state."), QStringLiteral("STATE"),
         settingsGalleryStates,
         [](const GalleryContext &c) {
             return GalleryShow{makeSettingsGalleryPage(c.state), settingsGallerySize(c.state), 2500};
         }},
        {QStringLiteral("sidepanel"), QStringLiteral("Show the side panel in one state."), QStringLiteral("STATE"),
         sidePanelGalleryStates,
         [](const GalleryContext &c) {
             const QSize size = c.state == QLatin1String("page") ? QSize(420, 760) : QSize(1180, 760);
             return GalleryShow{withSnackBars(makeSidePanelGalleryPage(c.state, c.theme, c.screenshot)), size, 0, true,
                                true};
         }},
        {QStringLiteral("auth"), QStringLiteral("Show an account screen."), QStringLiteral("SCREEN"), authPageNames,
         [](const GalleryContext &c) {
             UiLanguage::apply(c.locale, *qApp);
             // Long enough for the scripted answers of a walk to arrive in a sanitizer build.
             return GalleryShow{makeAuthPage(c.state, c.theme, c.locale), QSize(900, 1000), 3000};
         }},
        {QStringLiteral("prelogin"), QStringLiteral("Show a signed-out page."), {}, nullptr,
         [](const GalleryContext &c) {
             UiLanguage::apply(c.locale, *qApp);
             return GalleryShow{makePreLoginPage(c.locale), QSize(900, 760)};
         }},
    };
}

int runMode(const GalleryMode &mode, const GalleryContext &context)
{
    const GalleryShow show = mode.make(context);
    if (!show.page) {
        std::fprintf(stderr, "States: %s\n", qPrintable(mode.states ? mode.states().join(u' ') : QString()));
        return context.state == QLatin1String("list") ? 0 : 2;
    }
    if (!show.size.isEmpty())
        show.page->resize(show.size);
    show.page->show();
    // Without a window manager nothing activates the window, and an inactive window shows no focus.
    QApplication::setActiveWindow(show.page);
    if (!context.screenshot.isEmpty() && !show.grabsItself)
        grabLater(show.page, context.screenshot, show.delayMs, show.fromScreen);
    return QCoreApplication::exec();
}

} // namespace

// Shows every house control in one theme; each option below shows one page instead (STATE "list"
// names a mode's states). --dark for the dark theme, --lang CODE for the language of the account
// pages, --screenshot FILE saves the window once it is shown and exits.
int main(int argc, char **argv)
{
    // As root the web engine refuses to start its sandbox and ends the whole process with 1 before a preview
    // draws, so this viewer of fixed pages does what the web-view tests do; the program itself never does.
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    lumaroq::registerPreviewScheme();
    QApplication app(argc, argv);
    // No runner with a data/ beside it: the script engine's library where the build puts it.
    lumaroq::scriptEngineLibrary().options().path = QStringLiteral(LUMAROQ_SCRIPT_ENGINE_LIBRARY);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption dark(QStringLiteral("dark"), QStringLiteral("Use the dark theme."));
    const QCommandLineOption screenshot(QStringLiteral("screenshot"), QStringLiteral("Save the window to FILE and exit."),
                                        QStringLiteral("FILE"));
    const QCommandLineOption lang(QStringLiteral("lang"), QStringLiteral("The page's language."), QStringLiteral("CODE"),
                                  QStringLiteral("en"));
    parser.addOptions({dark, screenshot, lang});
    const QList<GalleryMode> modes = galleryModes();
    QList<QCommandLineOption> modeOptions;
    for (const GalleryMode &mode : modes) {
        modeOptions.append(mode.valueName.isEmpty() ? QCommandLineOption(mode.name, mode.description)
                                                    : QCommandLineOption(mode.name, mode.description, mode.valueName));
        parser.addOption(modeOptions.last());
    }
    parser.process(app);

    VexarinFonts::registerAll();
    const AppTheme theme = parser.isSet(dark) ? AppTheme::dark() : AppTheme::light();
    lumaroq::HouseStyle::install(theme);

    for (qsizetype i = 0; i < modes.size(); ++i) {
        if (!parser.isSet(modeOptions[i]))
            continue;
        const GalleryMode &mode = modes[i];
        const QString state = mode.valueName.isEmpty() ? QString() : parser.value(modeOptions[i]);
        return runMode(mode, {state, theme, QLocale(parser.value(lang)), parser.value(screenshot)});
    }

    lumaroq::GalleryWindow window(theme);
    auto *snacks = new VexarinSnackBarHost(&window);
    window.resize(1480, 900);
    window.show();
    QApplication::setActiveWindow(&window);
    if (auto *focused = window.findChild<QLineEdit *>(QStringLiteral("gallery-focused")))
        focused->setFocus();
    VexarinSnackBarOptions options{.action = VexarinSnackBarAction{QStringLiteral("Undo"), [] {}},
                                   .duration = std::chrono::milliseconds(0)};
    snacks->showSnackBar(QStringLiteral("Conversation archived"), options);
    if (parser.isSet(screenshot))
        grabLater(&window, parser.value(screenshot), 600, false);
    return app.exec();
}
