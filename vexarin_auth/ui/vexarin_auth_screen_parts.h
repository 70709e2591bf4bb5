#pragma once

#include "vexarin_auth/api/vexarin_auth_outcome.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QVBoxLayout;
class QWidget;
class VexarinAuthController;
class VexarinAuthField;
class VexarinAuthLocalizations;
class VexarinAuthMessage;
class VexarinAuthPage;
class VexarinAuthScope;
class VexarinSubmitButton;
struct VexarinAuthFailure;

// Small pieces that the account screens past the sign-in page share.

// Shows text in the banner as an error or an information, or hides the banner when there is none.
void vexarinShowBanner(VexarinAuthMessage *banner, const std::optional<QString> &text, bool isError);
// The sentence of a failure (none without one, or for a cancelled attempt).
std::optional<QString> vexarinFailureText(const VexarinAuthLocalizations &texts,
                                          const std::shared_ptr<const VexarinAuthFailure> &failure,
                                          const QString &product = {});
// The service's first error for a field of the failure, or none.
std::optional<QString> vexarinFieldError(const std::shared_ptr<const VexarinAuthFailure> &failure,
                                         const QString &field);
// An e-mail field of an account form: e-mail keyboard and autofill, no autocorrection, the e-mail
// rule of the account fields.
VexarinAuthField *vexarinEmailField(const VexarinAuthLocalizations &texts, const QString &key);
// Pops the navigator of page to its first page, then shows message, when given, in the snack bar of
// the page's window (taken before the page goes).
void vexarinBackToFirstPage(QWidget *page, const std::optional<QString> &message = std::nullopt);
// A hidden banner added to the page's content, shown later with vexarinShowBanner.
VexarinAuthMessage *vexarinAddBanner(VexarinAuthPage *page);
// A column of widgets filling holder edge to edge, spacing apart.
QVBoxLayout *vexarinColumn(QWidget *holder, int spacing);
// "Back to sign-in" added to the page's content: a filled button that goes back to the first page.
VexarinSubmitButton *vexarinAddBackToSignIn(VexarinAuthPage *page, const QString &label, const QString &key);

// The end of a page's request: a failure is kept in failure (for the banner and the field errors),
// any other outcome clears it; rebuild runs, and then every outcome that is not a failure goes to
// the scope's router from page. No outcome, nothing happens. failure is used only before the
// routing, which may outlive the page.
QCoro::Task<> vexarinShowFailureOrRoute(QWidget *page, const VexarinAuthScope &scope, VexarinAuthOutcomePtr outcome,
                                        std::shared_ptr<const VexarinAuthFailure> &failure,
                                        std::function<void()> rebuild);
// Signs in with Google (else Apple) through controller and hands the outcome to handle, unless
// page went meanwhile.
QCoro::Task<> vexarinSocialSignIn(QWidget *page, VexarinAuthController &controller, bool google,
                                  std::function<QCoro::Task<>(VexarinAuthOutcomePtr)> handle);
