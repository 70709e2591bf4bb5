#pragma once

#include "vexarin_ai/l10n/app_localizations.h"

#include <QPointer>
#include <QWidget>

class QFrame;
class QLabel;
class QVBoxLayout;

namespace lumaroq {

class AssistantSettingsController;
class HouseSwitchRow;
class MeController;
class ProgressRing;

// The card of the EU-only and content-learning switches, rebuilt whenever the controller or the
// account summary notifies. Before the first settings arrive: a progress ring while loading, else
// the error view with a retry of the load, else nothing. A switch shows only what the service
// stored: a click asks for the change and the switch moves when the answer does. Every switch is
// held (disabled, yet keeping the keyboard focus) while a save runs. The content-learning switch is left out when the account summary
// says recipes are off (known and not enabled); while no summary is loaded it is shown.
//
// Key texts: "assistant-settings" (the card), "setting-eu-only", "setting-content-learning",
// "assistant-settings-loading", "assistant-settings-error" (the failure's text under the switches).
class AssistantSettingsSection : public QWidget {
    Q_OBJECT
public:
    // The summary is optional: without it the content-learning switch is shown.
    AssistantSettingsSection(AssistantSettingsController &controller, MeController *me, AppLocalizations l10n,
                             QWidget *parent = nullptr);

private:
    void rebuild();

    AssistantSettingsController &m_controller;
    QPointer<MeController> m_me;
    AppLocalizations m_l10n;
    ProgressRing *m_ring = nullptr;
    QWidget *m_failure = nullptr;
    QVBoxLayout *m_column = nullptr;
    QFrame *m_card = nullptr;
    HouseSwitchRow *m_euOnly = nullptr;
    HouseSwitchRow *m_contentLearning = nullptr;
    QLabel *m_error = nullptr;
};

} // namespace lumaroq
