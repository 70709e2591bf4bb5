#include "vexarin_auth/tests/auth_ui_test_support.h"
#include "vexarin_auth/ui/vexarin_accounts_mark.h"
#include "vexarin_auth/ui/vexarin_auth_page.h"
#include "vexarin_auth/ui/vexarin_auth_theme.h"
#include "vexarin_auth/l10n/vexarin_auth_localizations.h"

#include "vexarin_kit/ui/vexarin_navigator.h"

#include <QLabel>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <utility>

using lumaroq::test::spin;
using namespace std::chrono_literals;

TEST(VexarinAuthThemeTest, ButtonDefaultsFillWhatTheHostLeavesOpen)
{
    VexarinAuthTheme host;
    host.colors.primary = QColor(0x30, 0x87, 0xCE);
    host.colors.outline = QColor(Qt::gray);
    const VexarinAuthTheme theme = VexarinAuthTheme::themeFrom(host);
    EXPECT_EQ(theme.filledButton.background, host.colors.primary);
    EXPECT_EQ(theme.filledButton.foreground, QColor(Qt::white)) << "the house blue counts as dark";
    EXPECT_EQ(theme.filledButton.minimumSize, QSize(64, 48));
    EXPECT_EQ(theme.filledButton.shape->cut, 8);
    EXPECT_EQ(theme.outlinedButton.minimumSize, QSize(64, 48));
    EXPECT_EQ(theme.outlinedButton.shape->cut, 8);
    EXPECT_EQ(theme.textButton.shape->cut, 8);
    EXPECT_FALSE(theme.textButton.minimumSize);

    VexarinAuthTheme light = host;
    light.colors.primary = QColor(0xA8, 0xD0, 0xFF);
    EXPECT_EQ(VexarinAuthTheme::themeFrom(light).filledButton.foreground, QColor(Qt::black));

    VexarinAuthTheme styled = host;
    styled.filledButton.foreground = QColor(Qt::yellow);
    styled.filledButton.minimumSize = QSize(10, 10);
    styled.filledButton.shape = VexarinCutBorder{.cut = 3};
    const VexarinAuthTheme kept = VexarinAuthTheme::themeFrom(styled);
    EXPECT_EQ(kept.filledButton.foreground, QColor(Qt::yellow));
    EXPECT_EQ(kept.filledButton.minimumSize, QSize(10, 10));
    EXPECT_EQ(kept.filledButton.shape->cut, 3);
    EXPECT_EQ(kept.filledButton.background, host.colors.primary);
}

TEST(VexarinAuthScopeTest, FoundThroughParentsAndFollowsTheController)
{
    AuthUiFixture f;
    auto *deep = new QWidget(new QWidget(&f.host));
    EXPECT_EQ(&VexarinAuthScope::of(deep), f.scope);
    QWidget outside;
    EXPECT_EQ(VexarinAuthScope::maybeOf(&outside), nullptr);
    EXPECT_DEATH(VexarinAuthScope::of(&outside), "outside a VexarinAuthScope");

    EXPECT_EQ(f.scope->productName(), QStringLiteral("Lumaroq"));
    EXPECT_EQ(f.scope->passwordMinLength(), 8);
    int changed = 0;
    QObject::connect(f.scope, &VexarinAuthScope::changed, [&] { ++changed; });
    f.loadServerConfig(R"({"data":{"product":{"name":"Vexarin Studio"},"password_min_length":12}})");
    spin(10ms);
    EXPECT_GT(changed, 0);
    EXPECT_EQ(f.scope->productName(), QStringLiteral("Vexarin Studio"));
    EXPECT_EQ(f.scope->passwordMinLength(), 12);

    const int before = changed;
    f.scope->setRouter({});
    EXPECT_EQ(changed, before) << "a new router alone does not rebuild";
    f.scope->setConfig(f.config());
    EXPECT_EQ(changed, before + 1);
}

TEST(VexarinAuthPageTest, BackButtonOnlyAboveTheFirstPage)
{
    AuthUiFixture f;
    auto *navigator = new VexarinNavigator(&f.host);
    navigator->resize(900, 900);
    auto *first = new VexarinAuthPage(*f.scope, QStringLiteral("First"), std::nullopt, true);
    auto *second = new VexarinAuthPage(*f.scope, QStringLiteral("Second"), QStringLiteral("Below"), false);
    auto pushedFirst = navigator->push(first);
    f.host.show();
    spin(20ms);
    EXPECT_TRUE(first->backButton()->isHidden());
    EXPECT_FALSE(first->headerSpacer()->isHidden());
    EXPECT_EQ(first->headerSpacer()->height(), 40);
    EXPECT_TRUE(first->markHeader());
    EXPECT_FALSE(first->subtitle());

    auto pushed = navigator->push(second);
    spin(20ms);
    EXPECT_FALSE(second->backButton()->isHidden());
    EXPECT_TRUE(second->headerSpacer()->isHidden());
    EXPECT_EQ(second->backButton()->height(), 40);
    EXPECT_FALSE(second->markHeader());
    EXPECT_EQ(second->subtitle(), QStringLiteral("Below"));
    QTest::mouseClick(second->backButton(), Qt::LeftButton);
    spin(20ms);
    EXPECT_EQ(navigator->depth(), 1);
    EXPECT_EQ(navigator->current(), first);
}

TEST(VexarinAuthPageTest, CardIsAtMost420WideAndCentred)
{
    AuthUiFixture f;
    VexarinAuthPage page(*f.scope, QStringLiteral("Sign in to Lumaroq"), QStringLiteral("Use your Vexarin account."), true,
                         &f.host);
    page.resize(1000, 800);
    f.host.show();
    page.show();
    spin(20ms);
    const QRect card(page.card()->mapTo(&page, QPoint(0, 0)), page.card()->size());
    EXPECT_EQ(card.width(), 420);
    EXPECT_EQ(card.left(), 290);
    EXPECT_EQ(page.titleLabel()->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
}

TEST(VexarinAccountsMarkTest, NarrowMarkIsCutButKeepsItsLabel)
{
    const VexarinAuthLocalizations english;
    VexarinAccountsMark mark(english);
    mark.resize(mark.sizeHint());
    EXPECT_EQ(mark.shownText(), QStringLiteral("Vexarin Accounts"));
    mark.resize(60, mark.height());
    EXPECT_NE(mark.shownText(), QStringLiteral("Vexarin Accounts"));
    EXPECT_TRUE(mark.shownText().endsWith(QChar(0x2026)));
    EXPECT_EQ(mark.accessibleName(), QStringLiteral("Vexarin Accounts"));
}

// A screen reader names the arrow in the page's language, on the pages before sign-in as after it.
TEST(VexarinAuthPageTest, TheBackArrowIsNamedInThePagesLanguage)
{
    AuthUiFixture f;
    for (const auto &[code, name] : {std::pair {"en", "Back"}, std::pair {"de", "Zurück"}, std::pair {"ar", "رجوع"}}) {
        SCOPED_TRACE(code);
        const auto texts = VexarinAuthLocalizations::forLocale(QLocale(QString::fromLatin1(code)));
        VexarinAuthPage page(f.config(), texts, VexarinAuthTheme::of(&f.host), QStringLiteral("Second"), std::nullopt,
                             false);
        EXPECT_EQ(page.backButton()->accessibleName(), QString::fromUtf8(name));
    }
}
