#pragma once

#include <QString>

#include <memory>
#include <optional>

class QWidget;
class VexarinAuthField;
class VexarinAuthLocalizations;
class VexarinAuthMessage;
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
