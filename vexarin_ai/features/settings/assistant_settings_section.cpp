#include "vexarin_ai/features/settings/assistant_settings_section.h"

#include "vexarin_ai/features/balance/me_controller.h"
#include "vexarin_ai/features/settings/assistant_settings_controller.h"
#include "vexarin_ai/ui/detach.h"
#include "vexarin_ai/ui/error_retry.h"
#include "vexarin_ai/ui/error_text_of.h"
#include "vexarin_ai/ui/theme/house_style.h"
#include "vexarin_ai/ui/house_switch.h"
#include "vexarin_ai/ui/progress_ring.h"
#include "vexarin_kit/ui/vexarin_plain_text.h"

#include <QFrame>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace lumaroq {

namespace {

// The switch goes back to what the service stored; the answer moves it.
void keepStored(HouseSwitchRow *row, bool stored)
{
    const QSignalBlocker quiet(row->toggle());
    row->toggle()->setChecked(stored);
}

} // namespace

AssistantSettingsSection::AssistantSettingsSection(AssistantSettingsController &controller, MeController *me,
                                                   AppLocalizations l10n, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_me(me), m_l10n(std::move(l10n))
{
    const AppTheme theme = HouseStyle::themeOf(this);
    const AppStrings &strings = m_l10n.strings;
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    m_ring = new ProgressRing(32, this);
    m_ring->setObjectName(QStringLiteral("assistant-settings-loading"));
    outer->addWidget(m_ring, 0, Qt::AlignHCenter);

    m_card = new QFrame(this);
    m_card->setObjectName(QStringLiteral("assistant-settings"));
    m_card->setProperty(HouseStyle::roleProperty, QStringLiteral("card"));
    m_column = new QVBoxLayout(m_card);
    m_column->setContentsMargins(20, 12, 20, 12);
    m_column->setSpacing(4);
    m_euOnly = new HouseSwitchRow(QStringLiteral("setting-eu-only"), {}, strings.euOnly(), strings.euOnlyBody(),
                                  false, m_card);
    m_contentLearning = new HouseSwitchRow(QStringLiteral("setting-content-learning"), {}, strings.contentLearning(),
                                           strings.contentLearningBody(), false, m_card);
    m_error = vexarinPlainLabel(QString(), m_card);
    m_error->setObjectName(QStringLiteral("assistant-settings-error"));
    m_error->setWordWrap(true);
    m_error->setFont(theme.text[VexarinTextTheme::BodySmall].font);
    setTextColour(m_error, &TonalScheme::error);
    m_column->addWidget(m_euOnly);
    m_column->addWidget(m_contentLearning);
    m_column->addWidget(m_error);
    outer->addWidget(m_card);

    AssistantSettingsController *target = &controller;
    connect(m_euOnly->toggle(), &HouseSwitch::toggled, this, [this, target](bool on) {
        if (!target->settings())
            return;
        keepStored(m_euOnly, target->settings()->euOnly);
        detach(target->setEuOnly(on));
    });
    connect(m_contentLearning->toggle(), &HouseSwitch::toggled, this, [this, target](bool on) {
        if (!target->settings())
            return;
        keepStored(m_contentLearning, target->settings()->contentLearning);
        detach(target->setContentLearning(on));
    });
    connect(&controller, &AssistantSettingsController::changed, this, &AssistantSettingsSection::rebuild);
    if (m_me)
        connect(m_me, &MeController::changed, this, &AssistantSettingsSection::rebuild);
    rebuild();
}

void AssistantSettingsSection::rebuild()
{
    const std::optional<AssistantSettings> &settings = m_controller.settings();
    if (m_failure) {
        m_failure->hide();
        m_failure->deleteLater();
        m_failure = nullptr;
    }
    m_ring->setVisible(!settings && m_controller.loading());
    if (!settings && !m_controller.loading() && m_controller.error()) {
        AssistantSettingsController *target = &m_controller;
        m_failure = new ErrorRetry(m_l10n, m_controller.error(), [target] { detach(target->load()); }, this);
        m_failure->setObjectName(QStringLiteral("assistant-settings-failure"));
        layout()->addWidget(m_failure);
    }
    m_card->setVisible(settings.has_value());
    if (!settings)
        return;

    keepStored(m_euOnly, settings->euOnly);
    keepStored(m_contentLearning, settings->contentLearning);
    // Held, not disabled: a disabled switch would drop the keyboard focus that Space just used.
    const bool saving = m_controller.saving();
    m_euOnly->setHeld(saving);
    m_contentLearning->setHeld(saving);
    const std::optional<Me> me = m_me ? m_me->me() : std::nullopt;
    m_contentLearning->setVisible(!me || !me->recipesKnown || me->recipesEnabled);
    const std::exception_ptr &error = m_controller.error();
    m_error->setVisible(error != nullptr);
    m_error->setText(error ? errorTextOf(m_l10n, error) : QString());
}

} // namespace lumaroq
