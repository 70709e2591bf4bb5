#include "vexarin_auth/l10n/vexarin_auth_localizations.h"
#include "vexarin_auth/ui/vexarin_auth_message.h"
#include "vexarin_auth/ui/vexarin_auth_validators.h"
#include "vexarin_auth/ui/vexarin_legal_links.h"
#include "vexarin_auth/ui/vexarin_or_divider.h"
#include "vexarin_auth/ui/vexarin_password_field.h"
#include "vexarin_auth/ui/vexarin_submit_button.h"

#include "testing/async_test.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Made on first use: the text tables are resources, registered only once main() runs.
const VexarinAuthLocalizations &englishTexts()
{
    static const VexarinAuthLocalizations texts;
    return texts;
}
#define english englishTexts()

std::optional<QString> none()
{
    return std::nullopt;
}

} // namespace

TEST(VexarinAuthValidatorsTest, RequiredEmailAndNewPassword)
{
    struct Case {
        const char *why;
        std::function<std::optional<QString>()> check;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {"required refuses none", [] { return validateRequired(english, none()); }, QStringLiteral("Required")},
        {"required refuses only spaces", [] { return validateRequired(english, QStringLiteral("   ")); }, QStringLiteral("Required")},
        {"required takes a word", [] { return validateRequired(english, QStringLiteral(" Ada ")); }, std::nullopt},
        {"e-mail trims", [] { return validateEmail(english, QStringLiteral("  ada@example.org ")); }, std::nullopt},
        {"e-mail blank is required", [] { return validateEmail(english, QStringLiteral("  ")); }, QStringLiteral("Required")},
        {"e-mail without a dot after the at sign", [] { return validateEmail(english, QStringLiteral("ada@example")); },
         QStringLiteral("Enter a valid email address")},
        {"e-mail with a space inside", [] { return validateEmail(english, QStringLiteral("ada lovelace@example.org")); },
         QStringLiteral("Enter a valid email address")},
        {"e-mail with two at signs", [] { return validateEmail(english, QStringLiteral("ada@@example.org")); },
         QStringLiteral("Enter a valid email address")},
        {"new password of eight spaces", [] { return validateNewPassword(english, QStringLiteral("        "), 8); }, std::nullopt},
        {"new password of seven", [] { return validateNewPassword(english, QStringLiteral("1234567"), 8); },
         QStringLiteral("Use at least 8 characters")},
        {"new password empty", [] { return validateNewPassword(english, QString(), 8); }, QStringLiteral("Required")},
        // One character outside the basic plane counts as two code units.
        {"code units, not characters", [] { return validateNewPassword(english, QString::fromUtf8("\xF0\x9F\x94\x91\xF0\x9F\x94\x91\xF0\x9F\x94\x91\xF0\x9F\x94\x91"), 8); },
         std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(c.check(), c.expected);
    }
}

TEST(VexarinPasswordFieldTest, HidesUntilToggledAndNamesTheToggle)
{
    VexarinPasswordField field(english, QStringLiteral("Password"), QStringLiteral("vexarin-auth-password"));
    auto *edit = field.findChild<QLineEdit *>(QStringLiteral("vexarin-auth-password"));
    ASSERT_TRUE(edit);
    EXPECT_TRUE(field.obscured());
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    EXPECT_EQ(field.toggle()->toolTip(), QStringLiteral("Show password"));
    field.toggle()->trigger();
    EXPECT_FALSE(field.obscured());
    EXPECT_EQ(edit->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(field.toggle()->toolTip(), QStringLiteral("Hide password"));
}

TEST(VexarinPasswordFieldTest, ServiceErrorShowsUntilTheValidatorRefuses)
{
    VexarinPasswordField field(english, QStringLiteral("Password"), QStringLiteral("vexarin-auth-password"));
    field.setValidator([](const QString &text) { return validateRequired(english, text); });
    field.setText(QStringLiteral("secret"));
    field.setErrorText(QStringLiteral("Too common"));
    EXPECT_TRUE(field.validate());
    EXPECT_EQ(field.shownError(), QStringLiteral("Too common"));
    auto *error = field.findChild<QLabel *>(QStringLiteral("vexarin-auth-password-error"));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->text(), QStringLiteral("Too common"));
    EXPECT_FALSE(error->isHidden());

    field.clear();
    EXPECT_FALSE(field.validate());
    EXPECT_EQ(error->text(), QStringLiteral("Required"));
    EXPECT_TRUE(field.edit()->property("houseError").toBool());
}

TEST(VexarinSubmitButtonTest, BusyButtonCannotBePressed)
{
    int pressed = 0;
    VexarinSubmitButton button(QStringLiteral("Sign in"), QStringLiteral("vexarin-auth-submit"), [&] { ++pressed; });
    button.resize(300, 48);
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(pressed, 1);
    button.setBusy(true);
    EXPECT_FALSE(button.isEnabled());
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(pressed, 1);
    button.setBusy(false);
    EXPECT_TRUE(button.isEnabled());
    EXPECT_GE(button.sizeHint().height(), 48);
}

TEST(VexarinLegalLinksTest, OnlyWebAddressesCanBeOpened)
{
    struct Case {
        const char *address;
        bool opens;
    };
    const Case cases[] = {
        {"https://vexarin.example/terms", true},
        {"HTTP://vexarin.example/terms?x=1", true},
        {"file:///etc/passwd", false},
        {"smb://server/share/terms.pdf", false},
        {"vexarin-ai://reset?token=1", false},
        {"/terms", false},
        {"terms.html", false},
        {"https://", false},
        {"javascript:alert(1)", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.address);
        std::vector<QUrl> opened;
        VexarinLegalLinks links(english, QString::fromLatin1(c.address), std::nullopt,
                                [&](const QUrl &url) { opened.push_back(url); });
        links.resize(400, 60);
        links.show();
        QWidget *entry = links.findChild<QWidget *>(QStringLiteral("vexarin-auth-terms-link"));
        ASSERT_TRUE(entry);
        EXPECT_EQ(qobject_cast<QPushButton *>(entry) != nullptr, c.opens);
        QTest::mouseClick(entry, Qt::LeftButton);
        ASSERT_EQ(opened.size(), c.opens ? 1u : 0u);
        if (c.opens) {
            EXPECT_EQ(opened.front(), QUrl(QString::fromLatin1(c.address)));
        }
    }
}

TEST(VexarinLegalLinksTest, TermsBeforePrivacyAndNothingWithoutAddresses)
{
    VexarinLegalLinks both(english, QStringLiteral("https://a.example/t"), QStringLiteral("https://a.example/p"), {});
    auto *terms = both.findChild<QPushButton *>(QStringLiteral("vexarin-auth-terms-link"));
    auto *privacy = both.findChild<QPushButton *>(QStringLiteral("vexarin-auth-privacy-link"));
    ASSERT_TRUE(terms && privacy);
    EXPECT_EQ(terms->text(), QStringLiteral("Terms of Service"));
    EXPECT_EQ(privacy->text(), QStringLiteral("Privacy Policy"));
    both.resize(400, 60);
    both.show();
    lumaroq::test::spin(std::chrono::milliseconds(10));
    EXPECT_LT(terms->x(), privacy->x());

    VexarinLegalLinks neither(english, std::nullopt, std::nullopt, {});
    EXPECT_TRUE(neither.isHidden());
    EXPECT_TRUE(neither.findChildren<QWidget *>().isEmpty());
}

TEST(VexarinAuthMessageTest, ErrorAndInformationBanners)
{
    VexarinAuthMessage banner(QStringLiteral("Email or password is incorrect."), true);
    EXPECT_TRUE(banner.isError());
    EXPECT_EQ(banner.accessibleName(), QStringLiteral("Email or password is incorrect."));
    banner.setMessage(QStringLiteral("A new code is on its way."), false);
    EXPECT_FALSE(banner.isError());
    EXPECT_EQ(banner.text(), QStringLiteral("A new code is on its way."));
    auto *text = banner.findChild<QLabel *>(QStringLiteral("vexarin-auth-message-text"));
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->wordWrap());
}

TEST(VexarinAuthMessageTest, TextLeavesTheIconItsRoomInBothDirections)
{
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction == Qt::RightToLeft ? "right to left" : "left to right");
        VexarinAuthMessage banner(QStringLiteral("Email or password is incorrect."), true);
        banner.setLayoutDirection(direction);
        banner.resize(400, 80);
        banner.show();
        QCoreApplication::processEvents();
        const QRect text = banner.findChild<QLabel *>(QStringLiteral("vexarin-auth-message-text"))->geometry();
        // The icon is 20 wide after a padding of 12, at the start of the line.
        if (direction == Qt::RightToLeft) {
            EXPECT_LE(text.right(), banner.width() - 12 - 20);
            EXPECT_LE(text.left(), 12);
        } else {
            EXPECT_GE(text.left(), 12 + 20);
            EXPECT_GE(text.right(), banner.width() - 12 - 1);
        }
    }
}

TEST(VexarinOrDividerTest, ShowsTheWordOfTheLanguage)
{
    EXPECT_EQ(VexarinOrDivider(english).word(), QStringLiteral("or"));
    const VexarinAuthLocalizations german(QStringLiteral("de"));
    EXPECT_EQ(VexarinOrDivider(german).word(), german.or_());
}
