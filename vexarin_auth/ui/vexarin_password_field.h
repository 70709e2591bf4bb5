#pragma once

#include "vexarin_auth/ui/vexarin_auth_field.h"

class QAction;
class VexarinAuthLocalizations;

// An account form field for a password: the typed characters are hidden while `obscured` is on
// (it is when the field is made), and a trailing eye button toggles it, with the tooltip "Show
// password" while hidden and "Hide password" while shown. Suggestions and autocorrection are off.
// The toggle is a QAction named after the field's key followed by "-toggle".
class VexarinPasswordField : public VexarinAuthField {
    Q_OBJECT
public:
    VexarinPasswordField(const VexarinAuthLocalizations &texts, const QString &label, const QString &key,
                         QWidget *parent = nullptr);

    bool obscured() const { return m_obscured; }
    void setObscured(bool on);
    QAction *toggle() const { return m_toggle; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void showToggle();

    QString m_showText;
    QString m_hideText;
    QAction *m_toggle;
    bool m_obscured = true;
};
