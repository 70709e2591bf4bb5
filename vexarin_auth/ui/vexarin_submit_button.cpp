#include "vexarin_auth/ui/vexarin_submit_button.h"

VexarinSubmitButton::VexarinSubmitButton(const QString &label, const QString &key, std::function<void()> onPressed,
                                         QWidget *parent)
    : VexarinAuthButton(label, Kind::filled, parent), m_onPressed(std::move(onPressed))
{
    setObjectName(key);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QPushButton::clicked, this, [this] {
        if (!busy() && m_onPressed)
            m_onPressed();
    });
}
