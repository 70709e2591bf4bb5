#include "vexarin_ai/features/update/update_ready_bar.h"

#include "vexarin_ai/features/update/app_updater.h"
#include "vexarin_ai/l10n/app_strings.h"
#include "vexarin_ai/ui/detach.h"
#include "vexarin_ai/ui/theme/house_style.h"
#include "vexarin_ai/ui/line_icons.h"
#include "vexarin_kit/ui/vexarin_plain_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumaroq {

namespace {

// A plain fill in the theme's primary container colour, or the primary colour without one.
class Strip : public QWidget {
public:
    explicit Strip(QWidget *parent) : QWidget(parent) { setAttribute(Qt::WA_StyledBackground, false); }

    static QColor fill(const AppTheme &theme)
    {
        return theme.colors.primaryContainer.isValid() ? theme.colors.primaryContainer : theme.colors.primary;
    }
    static QColor onFill(const AppTheme &theme)
    {
        return theme.colors.primaryContainer.isValid() ? theme.colors.onPrimaryContainer : theme.colors.onPrimary;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), fill(HouseStyle::themeOf(this)));
    }
};

} // namespace

UpdateReadyBar::UpdateReadyBar(AppUpdater *updater, QWidget *child, QWidget *parent)
    : QWidget(parent), m_updater(updater), m_child(child)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (m_updater) {
        const AppStrings strings = AppStrings::forLocale(QLocale());
        const AppTheme theme = HouseStyle::themeOf(this);
        m_strip = new Strip(this);
        m_strip->setObjectName(QStringLiteral("update-bar"));
        auto *line = new QHBoxLayout(m_strip);
        line->setContentsMargins(16, 6, 8, 6);
        line->setSpacing(12);
        auto *icon = new QLabel(m_strip);
        line->addWidget(icon, 0, Qt::AlignVCenter);
        m_text = vexarinPlainLabel(QString(), m_strip);
        m_text->setObjectName(QStringLiteral("update-bar-text"));
        m_text->setFont(theme.text[VexarinTextTheme::BodyMedium].font);
        onThemeChange(m_strip, [icon, text = m_text](const AppTheme &now) {
            const QColor onFill = Strip::onFill(now);
            icon->setPixmap(lineIcon(LineIcon::Update, onFill, 20).pixmap(20, 20));
            setTextColour(text, onFill);
        });
        line->addWidget(m_text, 1, Qt::AlignVCenter);
        auto *restart = new QPushButton(strings.updateRestart(), m_strip);
        restart->setObjectName(QStringLiteral("update-bar-restart"));
        restart->setProperty(HouseStyle::variantProperty, QStringLiteral("text"));
        line->addWidget(restart, 0, Qt::AlignVCenter);
        column->addWidget(m_strip);
        connect(restart, &QPushButton::clicked, this, [this] {
            if (m_updater)
                detach(m_updater->install());
        });
        connect(m_updater, &AppUpdater::changed, this, &UpdateReadyBar::rebuild);
    }
    if (m_child)
        column->addWidget(m_child, 1);
    rebuild();
}

bool UpdateReadyBar::stripShown() const
{
    return m_strip && !m_strip->isHidden();
}

void UpdateReadyBar::rebuild()
{
    if (!m_strip)
        return;
    const bool ready = m_updater && m_updater->status() == UpdateStatus::ready;
    if (ready) {
        const QString label = m_updater->release() ? m_updater->release()->label() : QString();
        m_text->setText(AppStrings::forLocale(QLocale()).updateReady(label));
    }
    m_strip->setVisible(ready);
}

} // namespace lumaroq
