#include "vexarin_ai/features/update/update_tile.h"

#include "vexarin_ai/features/update/app_updater.h"
#include "vexarin_ai/l10n/app_strings.h"
#include "vexarin_ai/ui/detach.h"
#include "vexarin_ai/ui/theme/house_style.h"
#include "vexarin_ai/ui/icon_button.h"
#include "vexarin_ai/ui/line_icons.h"
#include "vexarin_ai/ui/progress_ring.h"
#include "vexarin_kit/ui/vexarin_plain_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumaroq {

namespace {

QLabel *styledLabel(const VexarinTextStyle &style, QColor TonalScheme::*colour, QWidget *parent)
{
    auto *label = vexarinPlainLabel(QString(), parent);
    label->setFont(style.font);
    label->setWordWrap(true);
    setTextColour(label, colour);
    return label;
}

} // namespace

UpdateTile::UpdateTile(AppUpdater &updater, QWidget *parent) : QFrame(parent), m_updater(updater)
{
    setProperty(HouseStyle::roleProperty, QStringLiteral("card"));
    const AppStrings strings = AppStrings::forLocale(QLocale());
    const AppTheme theme = HouseStyle::themeOf(this);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    auto *row = new QWidget(this);
    row->setObjectName(QStringLiteral("update-tile"));
    outer->addWidget(row);

    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(16, 10, 16, 10);
    line->setSpacing(16);
    auto *icon = new QLabel(row);
    setThemePicture(icon, LineIcon::Update, &TonalScheme::onSurfaceVariant, 24);
    line->addWidget(icon, 0, Qt::AlignVCenter);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = styledLabel(theme.text[VexarinTextTheme::TitleMedium], &TonalScheme::onSurface, row);
    title->setText(strings.updateTitle());
    title->setObjectName(QStringLiteral("update-title"));
    texts->addWidget(title);
    m_subtitle = styledLabel(theme.text[VexarinTextTheme::BodyMedium], &TonalScheme::onSurfaceVariant, row);
    m_subtitle->setObjectName(QStringLiteral("update-subtitle"));
    texts->addWidget(m_subtitle);
    line->addLayout(texts, 1);

    m_check = new QPushButton(strings.updateCheck(), row);
    m_check->setObjectName(QStringLiteral("update-check"));
    m_check->setProperty(HouseStyle::variantProperty, QStringLiteral("text"));
    line->addWidget(m_check, 0, Qt::AlignVCenter);
    m_spinner = new ProgressRing(20, row);
    m_spinner->setObjectName(QStringLiteral("update-spinner"));
    line->addWidget(m_spinner, 0, Qt::AlignVCenter);
    m_restart = new QPushButton(strings.updateRestart(), row);
    m_restart->setObjectName(QStringLiteral("update-restart"));
    m_restart->setProperty(HouseStyle::variantProperty, QStringLiteral("filled"));
    line->addWidget(m_restart, 0, Qt::AlignVCenter);

    connect(m_check, &QPushButton::clicked, this, [this] { detach(m_updater.check()); });
    connect(m_restart, &QPushButton::clicked, this, [this] { detach(m_updater.install()); });
    connect(&m_updater, &AppUpdater::changed, this, &UpdateTile::rebuild);
    rebuild();
}

void UpdateTile::rebuild()
{
    const AppStrings strings = AppStrings::forLocale(QLocale());
    const UpdateStatus status = m_updater.status();
    const QString releaseLabel = m_updater.release() ? m_updater.release()->label() : QString();
    switch (status) {
    case UpdateStatus::idle:
        m_subtitle->setText(strings.updateChecking());
        break;
    case UpdateStatus::upToDate:
        m_subtitle->setText(strings.updateUpToDate(m_updater.runningLabel()));
        break;
    case UpdateStatus::downloading:
        m_subtitle->setText(strings.updateDownloading(releaseLabel));
        break;
    case UpdateStatus::ready:
        m_subtitle->setText(strings.updateReady(releaseLabel));
        break;
    case UpdateStatus::failed:
        m_subtitle->setText(strings.updateFailed());
        break;
    }
    m_check->setVisible(status == UpdateStatus::upToDate || status == UpdateStatus::failed);
    m_spinner->setVisible(status == UpdateStatus::downloading);
    m_restart->setVisible(status == UpdateStatus::ready);
}

} // namespace lumaroq
