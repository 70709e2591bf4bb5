#include "gallery/auth_account_pages.h"

#include "vexarin_auth/ui/vexarin_auth_flow.h"
#include "vexarin_auth/ui/vexarin_auth_scope.h"
#include "vexarin_auth/ui/vexarin_delete_account_screen.h"
#include "vexarin_auth/ui/vexarin_forgot_password_screen.h"
#include "vexarin_auth/ui/vexarin_reset_password_screen.h"
#include "vexarin_auth/ui/vexarin_set_password_sheet.h"
#include "vexarin_auth/ui/vexarin_terms_screen.h"
#include "vexarin_auth/ui/vexarin_verify_email_screen.h"

#include "vexarin_kit/ui/vexarin_navigator.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTimer>

namespace lumaroq {
namespace {

void fill(QWidget *page, const char *key, const QString &text)
{
    if (auto *edit = page->findChild<QLineEdit *>(QString::fromLatin1(key)))
        edit->setText(text);
}

// The open password sheet, once: it is found both under its dialog and under the window that owns
// the dialog, and a second save would spend the next scripted answer.
void withSheet(const std::function<void(VexarinSetPasswordSheet *)> &act)
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *sheet = top->findChild<VexarinSetPasswordSheet *>()) {
            act(sheet);
            return;
        }
    }
}

std::shared_ptr<const VexarinAuthVerifyEmail> verification(bool code, std::optional<QString> email)
{
    VexarinAuthVerifyEmail v;
    v.status = QStringLiteral("verify_email");
    v.email = std::move(email);
    v.mode = code ? QStringLiteral("code") : QStringLiteral("link");
    if (code)
        v.verifyToken = QStringLiteral("vt-1");
    v.expiresIn = std::chrono::seconds(900);
    return vexarinOutcome(std::move(v));
}

std::shared_ptr<const VexarinAuthTermsRequired> terms(bool products)
{
    VexarinAuthTermsRequired t;
    t.status = QStringLiteral("terms_required");
    t.continueToken = QStringLiteral("c-1");
    if (products)
        t.otherProducts = {QStringLiteral("Vexarin Studio"), QStringLiteral("Vexarin Notes"), QStringLiteral("Atlas")};
    t.termsUrl = QStringLiteral("https://vexarin.example/lumaroq/terms");
    t.privacyUrl = QStringLiteral("smb://files/privacy");
    return vexarinOutcome(std::move(t));
}

} // namespace

QStringList accountPageNames()
{
    return {QStringLiteral("verify-code"),     QStringLiteral("verify-code-locked"), QStringLiteral("verify-link"),
            QStringLiteral("verify-link-masked"), QStringLiteral("forgot"),       QStringLiteral("forgot-sent"),
            QStringLiteral("reset"),           QStringLiteral("reset-weak"),         QStringLiteral("reset-done"),
            QStringLiteral("password-change"), QStringLiteral("password-set-sent"),  QStringLiteral("passwordless"),
            QStringLiteral("delete"),          QStringLiteral("delete-error"),       QStringLiteral("delete-done"),
            QStringLiteral("delete-link-sent"), QStringLiteral("terms"),             QStringLiteral("terms-products"),
            QStringLiteral("terms-expired")};
}

void showAccountPage(const QString &screen, VexarinAuthFlow &flow, VexarinAuthController &controller,
                     const std::function<void(int, QByteArray)> &answer, QWidget *window)
{
    VexarinNavigator *navigator = flow.navigator();
    VexarinAuthScope &scope = flow.scope();
    const auto later = [window](std::function<void()> step) { QTimer::singleShot(50, window, std::move(step)); };

    if (screen.startsWith(QLatin1String("verify"))) {
        const bool code = screen.startsWith(QLatin1String("verify-code"));
        auto *page = new VexarinVerifyEmailScreen(
            scope, verification(code, screen == QLatin1String("verify-link-masked") ? QStringLiteral("a***@example.org")
                                                                                    : QStringLiteral("ada@example.org")));
        navigator->push(page);
        if (screen == QLatin1String("verify-code-locked")) {
            answer(422, R"({"status":"invalid_code","data":{"attempts_left":0}})");
            later([page] { fill(page, "vexarin-auth-email-code", QStringLiteral("123456")); });
        }
    } else if (screen.startsWith(QLatin1String("forgot"))) {
        auto *page = new VexarinForgotPasswordScreen(scope, QStringLiteral("ada@example.org"));
        navigator->push(page);
        if (screen == QLatin1String("forgot-sent")) {
            answer(200, R"({"status":"sent"})");
            later([page] { page->submit(); });
        }
    } else if (screen.startsWith(QLatin1String("reset"))) {
        const bool token = screen != QLatin1String("reset");
        auto *page = new VexarinResetPasswordScreen(scope, token ? std::optional(QStringLiteral("tok")) : std::nullopt,
                                                    QStringLiteral("ada@example.org"));
        navigator->push(page);
        if (token) {
            answer(screen == QLatin1String("reset-weak") ? 422 : 200,
                   screen == QLatin1String("reset-weak")
                       ? R"({"status":"weak_password","errors":{"password":["This password appears in known leaks."]}})"
                       : R"({"status":"ok"})");
            later([page] {
                fill(page, "vexarin-auth-password", QStringLiteral("correct horse"));
                fill(page, "vexarin-auth-password-confirm", QStringLiteral("correct horse"));
                page->submit();
            });
        }
    } else if (screen.startsWith(QLatin1String("password")) || screen == QLatin1String("passwordless")) {
        QWidget *over = navigator->current();
        if (screen == QLatin1String("passwordless")) {
            showVexarinPasswordlessSheet(over, controller, QStringLiteral("b***@example.org"), scope.sharedTexts());
        } else if (screen == QLatin1String("password-change")) {
            answer(422, R"({"status":"validation","errors":{"current_password":["The current password is wrong."]}})");
            showVexarinSetPasswordSheet(over, controller, true, scope.sharedTexts());
            later([] {
                withSheet([](VexarinSetPasswordSheet *sheet) {
                    fill(sheet, "vexarin-auth-current-password", QStringLiteral("not it"));
                    fill(sheet, "vexarin-auth-password", QStringLiteral("new secret 1"));
                    fill(sheet, "vexarin-auth-password-confirm", QStringLiteral("new secret 1"));
                    sheet->save();
                });
            });
        } else {
            answer(200, R"({"status":"sent"})");
            showVexarinSetPasswordSheet(over, controller, std::nullopt, scope.sharedTexts());
            later([] { withSheet([](VexarinSetPasswordSheet *sheet) { sheet->sendLink(); }); });
        }
    } else if (screen.startsWith(QLatin1String("delete"))) {
        auto *page = new VexarinDeleteAccountScreen(controller, QStringLiteral("Lumaroq"), VexarinDeleteScope::product, {},
                                                    {}, {}, true, [] {}, scope.sharedTexts());
        navigator->push(page);
        if (screen != QLatin1String("delete")) {
            if (screen == QLatin1String("delete-error"))
                answer(422, R"({"status":"invalid_credentials","errors":{"password":["The password is wrong."]}})");
            else
                answer(200, screen == QLatin1String("delete-done") ? R"({"status":"deleted"})" : R"({"status":"sent"})");
            later([page] {
                page->findChild<QCheckBox *>(QStringLiteral("vexarin-auth-delete-confirm"))->setChecked(true);
                fill(page, "vexarin-auth-password", QStringLiteral("not it"));
                page->deleteAccount();
            });
        }
    } else if (screen.startsWith(QLatin1String("terms"))) {
        auto *page = new VexarinTermsScreen(scope, terms(screen == QLatin1String("terms-products")));
        navigator->push(page);
        if (screen == QLatin1String("terms-expired")) {
            answer(410, R"({"status":"expired"})");
            later([page] { page->accept(); });
        }
    }
}

} // namespace lumaroq
