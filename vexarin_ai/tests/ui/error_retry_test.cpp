#include "vexarin_ai/ui/error_retry.h"

#include "vexarin_ai/l10n/app_localizations.h"
#include "vexarin_ai/ui/theme/app_theme.h"
#include "vexarin_kit/api/vexarin_api_exception.h"

#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace lumaroq;

TEST(ErrorRetryTest, ShowsTheTextAndRetriesOnPress)
{
    const AppLocalizations en = AppLocalizations::forLocale(QLocale(QStringLiteral("en")));
    int retries = 0;
    const VexarinApiException closed = VexarinApiException::fromResponse(
        VexarinResponse{409, {}, QByteArray(R"({"error": {"code": "approval_closed"}})")}, QStringLiteral("POST"),
        QUrl(QStringLiteral("https://service.example/api/assistant/approvals/a1")));
    ErrorRetry view(en, std::make_exception_ptr(closed), [&retries] { ++retries; });
    auto *text = view.findChild<QLabel *>(QStringLiteral("error-retry-text"));
    auto *button = view.findChild<QPushButton *>(QStringLiteral("error-retry-button"));
    ASSERT_TRUE(text);
    ASSERT_TRUE(button);
    EXPECT_EQ(text->text(), QStringLiteral("This approval is no longer open. The task has been updated."));
    EXPECT_EQ(button->text(), QStringLiteral("Try again"));
    EXPECT_EQ(text->palette().color(QPalette::WindowText), AppTheme::light().colors.error);
    EXPECT_EQ(text->font().pixelSize(), 14);
    EXPECT_EQ(view.layout()->contentsMargins(), QMargins(24, 24, 24, 24));
    EXPECT_EQ(view.layout()->spacing(), 12);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(retries, 1);
}
