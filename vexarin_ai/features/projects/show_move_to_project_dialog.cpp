#include "vexarin_ai/features/projects/show_move_to_project_dialog.h"

#include "vexarin_ai/features/projects/project_row.h"
#include "vexarin_ai/ui/theme/house_style.h"
#include "vexarin_kit/ui/vexarin_dialog.h"

#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace lumaroq {

namespace {

constexpr int kListMaxHeight = 420;

// The dialog's result is the chosen option's place in the list; this one stands for no project.
constexpr int kNoProject = -1;

} // namespace

QCoro::Task<std::optional<ProjectChoice>> showMoveToProjectDialog(QWidget *context, AppLocalizations l10n,
                                                                  std::optional<QString> current,
                                                                  QList<Project> projects)
{
    if (!context)
        co_return std::nullopt;
    const AppTheme theme = HouseStyle::themeOf(context);
    auto *dialog = new VexarinDialog(context);
    dialog->setObjectName(QStringLiteral("move-to-project-dialog"));
    auto *content = new QWidget;
    content->setMinimumWidth(320);
    content->setMaximumWidth(420);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *heading = new QLabel(l10n.strings.moveToProject(), content);
    heading->setFont(theme.text[VexarinTextTheme::TitleLarge].font);
    column->addWidget(heading);

    auto *options = new QWidget;
    auto *list = new QVBoxLayout(options);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(2);
    const auto addOption = [&](int index, const QString &key, const QString &label, LineIcon icon, bool isCurrent) {
        auto *row = new ProjectRow(label, icon, [dialog, index] { dialog->finish(index); }, false,
                                   isCurrent ? std::optional<LineIcon>(LineIcon::Check) : std::nullopt, options);
        row->setObjectName(QStringLiteral("move-to-") + key);
        row->setProperty("current", isCurrent);
        list->addWidget(row);
    };
    for (int i = 0; i < projects.size(); ++i)
        addOption(i, projects[i].id, projects[i].name, LineIcon::Folder, current && *current == projects[i].id);
    addOption(kNoProject, QStringLiteral("none"), l10n.strings.noProject(), LineIcon::FolderOff, !current);

    auto *scroll = new QScrollArea(content);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(options);
    scroll->viewport()->setAutoFillBackground(false);
    options->setAutoFillBackground(false);
    scroll->setFixedHeight(std::min(kListMaxHeight, options->sizeHint().height()));
    column->addWidget(scroll);
    dialog->setContent(content);

    const QVariant answer = co_await dialog->run();
    if (!answer.isValid())
        co_return std::nullopt;
    const int index = answer.toInt();
    if (index >= 0 && index < projects.size())
        co_return ProjectChoice {projects[index].id};
    co_return ProjectChoice {std::nullopt};
}

} // namespace lumaroq
