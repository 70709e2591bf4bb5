#pragma once

#include "vexarin_auth/ui/vexarin_auth_button.h"

#include <functional>

// The filled button that submits an account form, as wide as the form. While busy (the screens
// pass the controller's busy flag) it shows a spinner and cannot be pressed; otherwise a press
// calls onPressed. Destructive, it takes the theme's error and on-error colours.
class VexarinSubmitButton : public VexarinAuthButton {
    Q_OBJECT
public:
    VexarinSubmitButton(const QString &label, const QString &key, std::function<void()> onPressed,
                        QWidget *parent = nullptr);

    void setOnPressed(std::function<void()> onPressed) { m_onPressed = std::move(onPressed); }

private:
    std::function<void()> m_onPressed;
};
