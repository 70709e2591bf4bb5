#include "gallery/gallery_window.h"

#include "vexarin_ai/ui/theme/house_style.h"
#include "vexarin_ai/ui/product_mark.h"
#include "vexarin_kit/prelogin/vexarin_app_mark_header.h"
#include "vexarin_kit/prelogin/vexarin_mark.h"
#include "vexarin_kit/visuals/vexarin_glow.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace lumaroq {
namespace {

QLabel *heading(const QString &text, const AppTheme &theme)
{
    auto *label = new QLabel(text);
    label->setFont(theme.text[VexarinTextTheme::TitleMedium].font);
    return label;
}

QWidget *section(const QString &title, QWidget *body, const AppTheme &theme)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(heading(title, theme));
    layout->addWidget(body);
    return box;
}

QPushButton *button(const QString &text, const char *variant)
{
    auto *b = new QPushButton(text);
    b->setProperty(HouseStyle::variantProperty, QString::fromLatin1(variant));
    return b;
}

} // namespace

GalleryWindow::GalleryWindow(const AppTheme &theme, QWidget *parent) : QWidget(parent), m_theme(theme)
{
    setWindowTitle(QStringLiteral("House gallery"));
    setAutoFillBackground(true);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(24, 24, 24, 72);
    grid->setHorizontalSpacing(32);
    grid->setVerticalSpacing(24);
    grid->addWidget(section(QStringLiteral("Buttons"), buttons(), theme), 0, 0);
    grid->addWidget(section(QStringLiteral("Fields"), fields(), theme), 1, 0);
    grid->addWidget(section(QStringLiteral("Chips"), chips(), theme), 2, 0);
    grid->addWidget(section(QStringLiteral("Cards"), cards(), theme), 3, 0);
    grid->addWidget(section(QStringLiteral("Menu"), menu(), theme), 0, 1, 2, 1);
    grid->addWidget(section(QStringLiteral("List tiles"), listTiles(), theme), 2, 1, 2, 1);
    grid->addWidget(section(QStringLiteral("Dialog"), dialog(), theme), 0, 2, 2, 1);
    grid->addWidget(section(QStringLiteral("Marks"), marks(), theme), 2, 2, 2, 1);
    grid->addWidget(section(QStringLiteral("Type"), typeScale(), theme), 0, 3, 4, 1);
}

QWidget *GalleryWindow::buttons()
{
    auto *box = new QWidget;
    auto *layout = new QGridLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(button(QStringLiteral("Filled"), "filled"), 0, 0);
    layout->addWidget(button(QStringLiteral("Outlined"), "outlined"), 0, 1);
    layout->addWidget(button(QStringLiteral("Text"), "text"), 0, 2);
    auto *disabled = button(QStringLiteral("Disabled"), "filled");
    disabled->setEnabled(false);
    layout->addWidget(disabled, 1, 0);
    auto *disabledOutlined = button(QStringLiteral("Disabled"), "outlined");
    disabledOutlined->setEnabled(false);
    layout->addWidget(disabledOutlined, 1, 1);
    auto *icon = new QToolButton;
    icon->setText(QStringLiteral("\u2630"));
    icon->setAutoRaise(true);
    icon->setFixedSize(40, 40);
    layout->addWidget(icon, 1, 2, Qt::AlignLeft);
    return box;
}

QWidget *GalleryWindow::fields()
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *plain = new QLineEdit;
    plain->setPlaceholderText(QStringLiteral("E-mail address"));
    layout->addWidget(plain);
    auto *filled = new QLineEdit(QStringLiteral("ada@example.org"));
    filled->setObjectName(QStringLiteral("gallery-focused"));
    layout->addWidget(filled);
    auto *error = new QLineEdit(QStringLiteral("not an address"));
    error->setProperty(HouseStyle::errorProperty, true);
    auto *combo = new QComboBox;
    combo->addItems({QStringLiteral("Balanced model"), QStringLiteral("Stronger model")});
    layout->addWidget(combo);
    layout->addWidget(error);
    auto *errorText = new QLabel(QStringLiteral("Enter a valid e-mail address."));
    QPalette p = errorText->palette();
    p.setColor(QPalette::WindowText, m_theme.colors.error);
    errorText->setPalette(p);
    errorText->setFont(m_theme.text[VexarinTextTheme::BodySmall].font);
    layout->addWidget(errorText);
    return box;
}

QWidget *GalleryWindow::chips()
{
    auto *box = new QWidget;
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    for (const char *text : {"Write", "Code", "Research"})
        layout->addWidget(button(QString::fromLatin1(text), "chip"));
    auto *on = button(QStringLiteral("Selected"), "chip");
    on->setCheckable(true);
    on->setChecked(true);
    layout->addWidget(on);
    layout->addStretch();
    return box;
}

QWidget *GalleryWindow::cards()
{
    auto *card = new QFrame;
    card->setProperty(HouseStyle::roleProperty, QStringLiteral("card"));
    card->setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(16, 16, 16, 18);
    auto *title = new QLabel(QStringLiteral("Balance"));
    title->setFont(m_theme.text[VexarinTextTheme::TitleMedium].font);
    layout->addWidget(title);
    auto *amount = new QLabel(QStringLiteral("\u20AC12.50"));
    amount->setFont(m_theme.text[VexarinTextTheme::HeadlineMedium].font);
    layout->addWidget(amount);
    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    layout->addWidget(divider);
    auto *note = new QLabel(QStringLiteral("A card with cut 14; the divider above is invisible."));
    note->setWordWrap(true);
    QPalette p = note->palette();
    p.setColor(QPalette::WindowText, m_theme.colors.onSurfaceVariant);
    note->setPalette(p);
    layout->addWidget(note);
    return card;
}

QWidget *GalleryWindow::menu()
{
    // A real menu, embedded as a plain child so that a window grab shows it.
    auto *menu = new QMenu;
    menu->setWindowFlags(Qt::Widget);
    menu->addAction(QStringLiteral("Rename"));
    menu->addAction(QStringLiteral("Pin"));
    menu->addSeparator();
    auto *archive = menu->addAction(QStringLiteral("Archive"));
    menu->addAction(QStringLiteral("Delete"));
    menu->setActiveAction(archive);
    menu->setFixedSize(menu->sizeHint().expandedTo(QSize(200, 0)));
    return menu;
}

QWidget *GalleryWindow::dialog()
{
    // The look of a dialog (cut 22) without a window of its own.
    auto *frame = new QFrame;
    frame->setProperty(HouseStyle::roleProperty, QStringLiteral("dialog"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFixedWidth(320);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(12);
    auto *title = new QLabel(QStringLiteral("Delete conversation?"));
    title->setFont(m_theme.text[VexarinTextTheme::HeadlineSmall].font);
    layout->addWidget(title);
    auto *body = new QLabel(QStringLiteral("It disappears from every device. You can undo this for a few seconds."));
    body->setWordWrap(true);
    layout->addWidget(body);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(button(QStringLiteral("Cancel"), "text"));
    row->addWidget(button(QStringLiteral("Delete"), "filled"));
    layout->addLayout(row);
    return frame;
}

QWidget *GalleryWindow::listTiles()
{
    auto *list = new QListWidget;
    list->setFrameShape(QFrame::NoFrame);
    list->setSpacing(2);
    for (const char *text : {"Trip to Tallinn", "Quarterly numbers", "Recipe ideas", "Refactor the parser"})
        list->addItem(QString::fromLatin1(text));
    list->setCurrentRow(1);
    list->setFixedSize(240, 180);
    QPalette p = list->palette();
    p.setColor(QPalette::Base, m_theme.pageBackground);
    list->setPalette(p);
    return list;
}

QWidget *GalleryWindow::typeScale()
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    const std::pair<VexarinTextTheme::Role, const char *> roles[] = {
        {VexarinTextTheme::DisplayLarge, "Display"},        {VexarinTextTheme::HeadlineLarge, "Headline large"},
        {VexarinTextTheme::HeadlineMedium, "Headline medium"}, {VexarinTextTheme::HeadlineSmall, "Headline small"},
        {VexarinTextTheme::TitleLarge, "Title large"},      {VexarinTextTheme::TitleMedium, "Title medium"},
        {VexarinTextTheme::TitleSmall, "Title small"},      {VexarinTextTheme::BodyLarge, "Body large"},
        {VexarinTextTheme::BodyMedium, "Body medium"},      {VexarinTextTheme::BodySmall, "Body small"},
        {VexarinTextTheme::LabelLarge, "Label large"},      {VexarinTextTheme::LabelMedium, "LABEL MEDIUM"},
        {VexarinTextTheme::LabelSmall, "Label small"},
    };
    for (const auto &[role, text] : roles) {
        auto *label = new QLabel(QString::fromLatin1(text));
        label->setFont(m_theme.text[role].font);
        label->setMinimumHeight(int(m_theme.text[role].lineHeight()));
        layout->addWidget(label);
    }
    auto *top = new QLabel(QStringLiteral("Top bar title"));
    top->setFont(m_theme.topBarTitleFont);
    layout->addWidget(top);
    auto *latin = new QLabel(QStringLiteral("Gr\u00FC\u00DFe \u2013 \u011Fi\u015F \u0142\u00F3d\u017A \u00F5un"));
    layout->addWidget(latin);
    layout->addStretch();
    return box;
}

QWidget *GalleryWindow::marks()
{
    auto *box = new QWidget;
    auto *layout = new QGridLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(20);
    layout->setVerticalSpacing(20);

    auto *row = new QHBoxLayout;
    row->setSpacing(16);
    for (qreal size : {22.0, 24.0, 40.0, 56.0})
        row->addWidget(new ProductMark(size), 0, Qt::AlignBottom);
    auto *red = new ProductMark(40);
    QPalette p = red->palette();
    p.setColor(QPalette::WindowText, Qt::red);
    red->setPalette(p);
    row->addWidget(red, 0, Qt::AlignBottom);
    auto *provider = new VexarinMark(16);
    row->addWidget(provider, 0, Qt::AlignBottom);
    row->addStretch();
    layout->addLayout(row, 0, 0, 1, 2);

    // The header tile of the account pages: a white mark of 40 on primary, size 56.
    auto *header = new VexarinAppMarkHeader(new ProductMark(40, QColor(Qt::white)), m_theme.colors.primary,
                                            QStringLiteral("Vexarin"), 56);
    layout->addWidget(header, 1, 0, Qt::AlignLeft | Qt::AlignTop);

    // The empty chat page's glowing tile.
    auto *tile = new QFrame;
    tile->setProperty(HouseStyle::roleProperty, QStringLiteral("tile"));
    tile->setFrameShape(QFrame::StyledPanel);
    tile->setFixedSize(72, 72);
    auto *tileLayout = new QVBoxLayout(tile);
    tileLayout->addWidget(new ProductMark(40), 0, Qt::AlignCenter);
    auto *glow = new VexarinGlow(tile);
    glow->setFixedSize(72, 72);
    layout->addWidget(glow, 1, 1, Qt::AlignCenter);
    return box;
}

} // namespace lumaroq
