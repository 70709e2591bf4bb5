#include "vexarin_ai/features/settings/settings_nav_item.h"

#include "vexarin_ai/ui/theme/house_style.h"
#include "vexarin_kit/visuals/vexarin_cut_border.h"

#include <QAccessibleWidget>
#include <QPainter>
#include <QStyle>

namespace lumaroq {

namespace {

constexpr int kIconSize = 20;
constexpr int kPadX = 14;
constexpr int kGap = 12;
constexpr int kHeight = 44;
constexpr qreal kCut = 8;

class NavItemAccessible : public QAccessibleWidget {
public:
    explicit NavItemAccessible(SettingsNavItem *item) : QAccessibleWidget(item, QAccessible::PushButton) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return item()->text();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.selectable = true;
        state.selected = item()->selected();
        return state;
    }
    QStringList actionNames() const override { return QStringList {pressAction()} + QAccessibleWidget::actionNames(); }
    void doAction(const QString &action) override
    {
        if (action == pressAction())
            item()->click();
        else
            QAccessibleWidget::doAction(action);
    }
    QStringList keyBindingsForAction(const QString &action) const override
    {
        if (action == pressAction())
            return {QStringLiteral("Space"), QStringLiteral("Return")};
        return QAccessibleWidget::keyBindingsForAction(action);
    }

private:
    SettingsNavItem *item() const { return static_cast<SettingsNavItem *>(widget()); }
};

QAccessibleInterface *navItemFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String(SettingsNavItem::staticMetaObject.className()))
        if (auto *item = qobject_cast<SettingsNavItem *>(object))
            return new NavItemAccessible(item);
    return nullptr;
}

} // namespace

SettingsNavItem::SettingsNavItem(SettingsSection section, const QString &label, bool selected, QWidget *parent)
    : QAbstractButton(parent), m_section(section)
{
    static const bool accessible = [] {
        QAccessible::installFactory(navItemFactory);
        return true;
    }();
    (void)accessible;
    setObjectName(QStringLiteral("settings-nav-") + settingsSectionName(section));
    setText(label);
    setAccessibleName(label);
    setCheckable(true);
    setChecked(selected);
    // The label turns semi-bold when chosen, which changes the width it asks for.
    connect(this, &QAbstractButton::toggled, this, [this] { updateGeometry(); });
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QFont SettingsNavItem::labelFont() const
{
    QFont font = HouseStyle::themeOf(this).text[VexarinTextTheme::BodyLarge].font;
    if (isChecked())
        font.setWeight(QFont::DemiBold);
    return font;
}

QSize SettingsNavItem::sizeHint() const
{
    return {kPadX + kIconSize + kGap + QFontMetrics(labelFont()).horizontalAdvance(text()) + kPadX, kHeight};
}

QSize SettingsNavItem::minimumSizeHint() const
{
    return {kPadX + kIconSize + kGap + kPadX, kHeight};
}

void SettingsNavItem::paintEvent(QPaintEvent *)
{
    const AppTheme theme = HouseStyle::themeOf(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const VexarinCutBorder shape {.cut = kCut};
    if (isChecked())
        shape.fill(&p, box, theme.colors.secondaryContainer);
    if (isDown() || underMouse() || hasFocus()) {
        QColor ink = theme.colors.onSurface;
        ink.setAlphaF(isDown() ? 0.12 : hasFocus() && !underMouse() ? 0.10 : 0.06);
        shape.fill(&p, box, ink);
    }
    const auto visual = [this](const QRect &r) { return QStyle::visualRect(layoutDirection(), rect(), r); };
    const QColor iconColour = isChecked() ? theme.colors.primary : theme.colors.onSurfaceVariant;
    paintLineIcon(p, settingsSectionIcon(m_section), visual(QRect(kPadX, (height() - kIconSize) / 2, kIconSize, kIconSize)),
                  iconColour);
    const int left = kPadX + kIconSize + kGap;
    const QRect textBox = visual(QRect(left, 0, std::max(0, width() - left - kPadX), height()));
    const QFont font = labelFont();
    p.setFont(font);
    p.setPen(isChecked() ? theme.colors.onSecondaryContainer : theme.colors.onSurface);
    p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeading,
               QFontMetrics(font).elidedText(text(), Qt::ElideRight, textBox.width()));
}

} // namespace lumaroq
