#pragma once

#include "vexarin_ai/features/settings/settings_context.h"

#include <QWidget>

class QVBoxLayout;

namespace lumaroq {

// The account section: once the account summary is loaded, the profile (name, else e-mail, over the
// e-mail and the organisation) and the balance card; then the password and sign-out rows; set apart
// below, the deletion of this product's account. It follows the account summary.
//
// Signing out and a finished deletion first close every page above the navigator's first one.
//
// Key texts: "settings-profile", "settings-set-password", "settings-sign-out",
// "settings-delete-account".
class AccountSection : public QWidget {
    Q_OBJECT
public:
    explicit AccountSection(SettingsContext context, QWidget *parent = nullptr);

private:
    void rebuildSummary();
    void changePassword();
    void signOut();
    void openDeletion();
    bool hasPassword() const;

    SettingsContext m_context;
    QVBoxLayout *m_summary;
};

} // namespace lumaroq
