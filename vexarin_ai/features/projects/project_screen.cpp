#include "vexarin_ai/features/projects/project_screen.h"

#include "vexarin_ai/app/app_services.h"
#include "vexarin_ai/features/projects/format_file_size.h"
#include "vexarin_ai/features/projects/pick_project_files.h"
#include "vexarin_ai/features/projects/project_controller.h"
#include "vexarin_ai/features/projects/project_row.h"
#include "vexarin_ai/features/projects/show_project_name_dialog.h"
#include "vexarin_ai/l10n/bidi_text.h"
#include "vexarin_ai/ui/clear_layout.h"
#include "vexarin_ai/ui/confirm_dialog.h"
#include "vexarin_ai/ui/detach.h"
#include "vexarin_ai/ui/error_retry.h"
#include "vexarin_ai/ui/error_text_of.h"
#include "vexarin_ai/ui/theme/house_style.h"
#include "vexarin_ai/ui/icon_button.h"
#include "vexarin_ai/ui/limited_text_edit.h"
#include "vexarin_ai/ui/line_icons.h"
#include "vexarin_ai/ui/one_line_label.h"
#include "vexarin_ai/ui/progress_ring.h"
#include "vexarin_kit/ui/vexarin_navigator.h"
#include "vexarin_kit/ui/vexarin_plain_text.h"
#include "vexarin_kit/ui/vexarin_snack_bar_host.h"

#include <QAbstractTextDocumentLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

namespace lumaroq {

namespace {

// A card with a title, an optional control at the end of the title's line, and a column below.
QFrame *section(const QString &title, QWidget *action, QVBoxLayout *&body, QWidget *parent)
{
    const AppTheme theme = HouseStyle::themeOf(parent);
    auto *card = new QFrame(parent);
    card->setProperty(HouseStyle::roleProperty, QStringLiteral("card"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(8);
    auto *head = new QHBoxLayout;
    auto *label = vexarinPlainLabel(title, card);
    label->setFont(theme.text[VexarinTextTheme::TitleMedium].font);
    head->addWidget(label, 1);
    if (action) {
        action->setParent(card);
        head->addWidget(action);
    }
    column->addLayout(head);
    body = new QVBoxLayout;
    body->setSpacing(4);
    column->addLayout(body);
    return card;
}

} // namespace

ProjectScreen::ProjectScreen(ProjectScreenContext context, QString projectId, OpenConversation onOpenConversation,
                             NewChat onNewChat, QWidget *parent, AppLocalizations l10n)
    : PageFrame(QStringLiteral("project"), l10n.strings.back(), parent), m_l10n(std::move(l10n)),
      m_context(std::move(context)),
      m_project(new ProjectController(m_context.services.api(), std::move(projectId), m_context.projects)),
      m_onOpenConversation(std::move(onOpenConversation)), m_onNewChat(std::move(onNewChat))
{
    const AppTheme theme = HouseStyle::themeOf(this);
    const AppStrings &strings = m_l10n.strings;
    m_rename = iconButton(LineIcon::Pencil, theme.colors.onSurfaceVariant, strings.renameProject(),
                          QStringLiteral("project-rename"), this);
    m_delete = iconButton(LineIcon::Bin, theme.colors.onSurfaceVariant, strings.deleteProject(),
                          QStringLiteral("project-delete"), this);
    connect(m_rename, &QToolButton::clicked, this, [this] { detach(rename()); });
    connect(m_delete, &QToolButton::clicked, this, [this] { detach(deleteProject()); });
    addBarAction(m_rename);
    addBarAction(m_delete);
    setContentWidth(maxWidth);
    setColumn(buildContent());

    connect(m_project, &ProjectController::changed, this, [this] {
        const auto handover = focusKeeper().rebuilding();
        syncInstructions();
        rebuild();
    });
    // Loading first: the list's entry must not fill the instructions before the load has ended.
    detach(m_project->load());
    syncInstructions();
    rebuild();
}

ProjectScreen::~ProjectScreen()
{
    // Answers still on their way find a disposed controller, which no longer notifies this page
    // but still passes them on to the list of projects.
    m_project->release();
}

QWidget *ProjectScreen::buildContent()
{
    const AppTheme theme = HouseStyle::themeOf(this);
    const AppStrings &strings = m_l10n.strings;
    auto *column = new QWidget;
    auto *list = new QVBoxLayout(column);
    list->setContentsMargins(0, padding, 0, 24);
    list->setSpacing(16);

    auto *newChat = new QPushButton(strings.newChatInProject(), column);
    setThemeIcon(newChat, LineIcon::NewChat, &TonalScheme::onPrimary);
    newChat->setObjectName(QStringLiteral("project-new-chat"));
    connect(newChat, &QPushButton::clicked, this, [this] {
        if (m_onNewChat)
            detach(after(this, m_onNewChat(this, m_project->projectId())));
    });
    list->addWidget(newChat, 0, Qt::AlignLeading);

    // Instructions.
    QVBoxLayout *instructions = nullptr;
    list->addWidget(section(strings.projectInstructions(), nullptr, instructions, column));
    m_instructions = new LimitedTextEdit(maxInstructions, 4, 6);
    m_instructions->setObjectName(QStringLiteral("project-instructions"));
    m_instructions->setPlaceholderText(strings.projectInstructionsHint());
    m_instructions->setEnabled(false);
    instructions->addWidget(m_instructions);
    connect(m_instructions, &QPlainTextEdit::textChanged, this, &ProjectScreen::updateSave);
    auto *saveRow = new QHBoxLayout;
    m_instructionsCount = new QLabel;
    m_instructionsCount->setObjectName(QStringLiteral("project-instructions-count"));
    m_instructionsCount->setFont(theme.text[VexarinTextTheme::BodySmall].font);
    setTextColour(m_instructionsCount, &TonalScheme::onSurfaceVariant);
    m_save = new QPushButton(strings.save());
    m_save->setObjectName(QStringLiteral("project-instructions-save"));
    m_save->setEnabled(false);
    connect(m_save, &QPushButton::clicked, this, [this] { detach(saveInstructions()); });
    saveRow->addWidget(m_instructionsCount, 1);
    saveRow->addWidget(m_save);
    instructions->addLayout(saveRow);

    // Files.
    auto *uploadBox = new QWidget;
    auto *uploadRow = new QHBoxLayout(uploadBox);
    uploadRow->setContentsMargins(0, 0, 0, 0);
    uploadRow->setSpacing(6);
    m_uploadRing = new ProgressRing(16, uploadBox);
    m_uploadRing->setObjectName(QStringLiteral("project-upload-progress"));
    m_uploadRing->setStrokeWidth(2);
    m_uploadRing->hide();
    m_upload = new QPushButton(strings.uploadFile(), uploadBox);
    setThemeIcon(m_upload, LineIcon::Upload, &TonalScheme::primary);
    m_upload->setObjectName(QStringLiteral("project-upload"));
    m_upload->setProperty(HouseStyle::variantProperty, QStringLiteral("text"));
    connect(m_upload, &QPushButton::clicked, this, [this] { detach(upload()); });
    uploadRow->addWidget(m_uploadRing, 0, Qt::AlignVCenter);
    uploadRow->addWidget(m_upload);
    QVBoxLayout *files = nullptr;
    list->addWidget(section(strings.projectFiles(), uploadBox, files, column));
    auto *hint = new QLabel(strings.projectFilesHint());
    hint->setObjectName(QStringLiteral("project-files-hint"));
    hint->setWordWrap(true);
    hint->setFont(theme.text[VexarinTextTheme::BodySmall].font);
    setTextColour(hint, &TonalScheme::onSurfaceVariant);
    files->addWidget(hint);
    m_files = new QVBoxLayout;
    m_files->setSpacing(2);
    files->addLayout(m_files);

    // Conversations.
    QVBoxLayout *conversations = nullptr;
    list->addWidget(section(strings.projectConversations(), nullptr, conversations, column));
    m_conversations = conversations;
    list->addStretch(1);
    return column;
}

void ProjectScreen::rebuild()
{
    const std::optional<Project> project = m_project->project();
    title()->setText(project ? project->name : QString());
    m_rename->setVisible(project.has_value());
    m_delete->setVisible(project.has_value());

    if (!project) {
        if (m_project->error() && !m_project->loading())
            showFailure(m_l10n, m_project->error(), [this] { detach(m_project->load()); });
        else
            showProgress();
        return;
    }
    showColumn();
    const bool uploading = m_project->uploading();
    m_upload->setEnabled(!uploading);
    // While a file goes up the ring stands in for the icon, in every theme.
    onThemeChange(
        m_upload,
        [upload = m_upload, uploading](const AppTheme &now) {
            upload->setIcon(uploading ? QIcon() : lineIcon(LineIcon::Upload, now.colors.primary));
        },
        "themeIcon");
    m_uploadRing->setVisible(uploading);
    updateSave();
    rebuildFiles();
    rebuildConversations();
}

void ProjectScreen::rebuildFiles()
{
    const std::optional<Project> project = m_project->project();
    const QList<ProjectFile> files = project ? project->files : QList<ProjectFile>();
    if (m_shownFiles == files)
        return;
    m_shownFiles = files;
    clearLayout(m_files);
    const AppTheme theme = HouseStyle::themeOf(this);
    const AppStrings &strings = m_l10n.strings;
    // The theme's tertiary colour always exists in this scheme; a theme without one would fall
    // back to the secondary text colour.
    const QColor noteColour = theme.colors.tertiary.isValid() ? theme.colors.tertiary : theme.colors.onSurfaceVariant;
    for (const ProjectFile &file : files) {
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("project-file-") + file.id);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 4, 0, 4);
        line->setSpacing(12);
        auto *icon = new QLabel(row);
        icon->setPixmap(lineIcon(LineIcon::File, theme.colors.onSurfaceVariant, 20).pixmap(20));
        line->addWidget(icon, 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(1);
        auto *name = new OneLineLabel(file.name, row);
        name->setObjectName(QStringLiteral("project-file-name-") + file.id);
        texts->addWidget(name);
        auto *size = new QLabel(ownLine(formatFileSize(file.size), row->layoutDirection()), row);
        size->setObjectName(QStringLiteral("project-file-size-") + file.id);
        size->setFont(theme.text[VexarinTextTheme::BodySmall].font);
        setTextColour(size, &TonalScheme::onSurfaceVariant);
        texts->addWidget(size);
        if (file.truncated) {
            auto *note = new QLabel(strings.fileTruncated(), row);
            note->setObjectName(QStringLiteral("project-file-truncated-") + file.id);
            note->setWordWrap(true);
            note->setFont(theme.text[VexarinTextTheme::BodySmall].font);
            setTextColour(note, noteColour);
            texts->addWidget(note);
        }
        line->addLayout(texts, 1);
        auto *remove = iconButton(LineIcon::Bin, theme.colors.onSurfaceVariant, strings.deleteFile(),
                                  QStringLiteral("project-file-delete-") + file.id, row);
        remove->setAccessibleName(strings.namedAction(strings.deleteFile(), file.name));
        const QString id = file.id;
        // At once and without asking: the row comes back with a snack bar when the service refuses.
        connect(remove, &QToolButton::clicked, this, [this, id] { detach(run(this, m_project->deleteFile(id))); });
        line->addWidget(remove, 0, Qt::AlignVCenter);
        m_files->addWidget(row);
    }
}

void ProjectScreen::rebuildConversations()
{
    const QList<ConversationSummary> held = m_project->conversations();
    const bool waiting = held.isEmpty() && m_project->loadingConversations();
    const std::exception_ptr failure = held.isEmpty() && !waiting ? m_project->conversationsError() : nullptr;
    ShownConversations shown {held, waiting, failure, m_project->cursor().has_value()};
    if (m_shownConversations == shown)
        return;
    m_shownConversations = std::move(shown);
    clearLayout(m_conversations);
    const AppTheme theme = HouseStyle::themeOf(this);
    const AppStrings &strings = m_l10n.strings;
    if (held.isEmpty()) {
        if (waiting) {
            auto *spinner = new ProgressRing(24);
            spinner->setObjectName(QStringLiteral("project-conversations-loading"));
            m_conversations->addWidget(spinner, 0, Qt::AlignHCenter);
        } else if (failure) {
            m_conversations->addWidget(new ErrorRetry(m_l10n, failure, [this] {
                detach(m_project->loadConversations());
            }));
        } else {
            auto *empty = new QLabel(strings.noProjectConversations());
            empty->setObjectName(QStringLiteral("project-conversations-empty"));
            empty->setWordWrap(true);
            setTextColour(empty, &TonalScheme::onSurfaceVariant);
            m_conversations->addWidget(empty);
        }
    }
    for (const ConversationSummary &c : held) {
        const QString id = c.id;
        auto *row = new ProjectRow(c.title.isEmpty() ? strings.untitled() : c.title, LineIcon::Chat, [this, id] {
            if (m_onOpenConversation)
                detach(after(this, m_onOpenConversation(this, id)));
        });
        row->setObjectName(QStringLiteral("project-conversation-") + id);
        m_conversations->addWidget(row);
    }
    if (m_project->cursor()) {
        // Enabled while a page loads too: the controller ignores a second request.
        auto *more = new QPushButton(strings.loadMore());
        more->setObjectName(QStringLiteral("project-load-more"));
        more->setProperty(HouseStyle::variantProperty, QStringLiteral("text"));
        connect(more, &QPushButton::clicked, this, [this] { detach(m_project->loadConversations(true)); });
        m_conversations->addWidget(more, 0, Qt::AlignLeading);
    }
}

void ProjectScreen::syncInstructions()
{
    const std::optional<Project> project = m_project->project();
    if (!project || m_savedInstructions || m_project->loading())
        return;
    m_savedInstructions = project->instructions.value_or(QString());
    m_instructions->setPlainText(*m_savedInstructions);
    m_instructions->setEnabled(true);
    updateSave();
}

void ProjectScreen::updateSave()
{
    // Save greys out while it saves and once saved: the keyboard goes back to the instructions.
    const auto handover = focusKeeper().rebuilding();
    const QString text = m_instructions->toPlainText();
    m_instructionsCount->setText(m_instructions->counterText());
    m_save->setEnabled(m_savedInstructions && text != *m_savedInstructions && !m_project->savingInstructions());
}

void ProjectScreen::say(const QString &text)
{
    if (auto *snacks = VexarinSnackBarHost::of(this)) {
        // A quick series of messages does not queue up.
        snacks->hideCurrent();
        (void)snacks->showSnackBar(text);
    }
}

QCoro::Task<> ProjectScreen::run(QPointer<ProjectScreen> self, QCoro::Task<> action)
{
    try {
        co_await std::move(action);
    } catch (const std::exception &e) {
        if (self)
            self->say(errorTextOf(self->m_l10n, e));
    }
}

QCoro::Task<> ProjectScreen::after(QPointer<ProjectScreen> self, QCoro::Task<> action)
{
    try {
        co_await std::move(action);
    } catch (const std::exception &) {
        // The host reports its own failures; the list is reloaded all the same.
    }
    if (self)
        co_await self->m_project->loadConversations();
}

QCoro::Task<> ProjectScreen::saveInstructions()
{
    QPointer<ProjectScreen> self(this);
    const QString text = m_instructions->toPlainText();
    try {
        auto saving = m_project->saveInstructions(text);
        co_await std::move(saving);
    } catch (const std::exception &e) {
        // The saved text stays as it was, so Save stays enabled for another try.
        if (self)
            say(errorTextOf(m_l10n, e));
        co_return;
    }
    if (!self)
        co_return;
    m_savedInstructions = text.trimmed().isEmpty() ? QString() : text;
    updateSave();
    say(m_l10n.strings.instructionsSaved());
}

QCoro::Task<> ProjectScreen::upload()
{
    QPointer<ProjectScreen> self(this);
    auto picking = pickProjectFiles();
    const std::optional<QList<PickedFile>> files = co_await std::move(picking);
    if (!files || !self)
        co_return;
    // One after the other in the picker's order; a refused file does not stop the next one.
    for (const PickedFile &file : *files) {
        if (!self)
            co_return;
        auto sending = run(self, self->m_project->upload(file.name, file.bytes));
        co_await std::move(sending);
    }
}

QCoro::Task<> ProjectScreen::rename()
{
    QPointer<ProjectScreen> self(this);
    const std::optional<Project> project = m_project->project();
    auto asking = showProjectNameDialog(this, m_l10n, m_l10n.strings.renameProject(),
                                        project ? project->name : QString());
    const std::optional<QString> name = co_await std::move(asking);
    if (!name || !self)
        co_return;
    auto renaming = run(self, self->m_project->rename(*name));
    co_await std::move(renaming);
}

QCoro::Task<> ProjectScreen::deleteProject()
{
    QPointer<ProjectScreen> self(this);
    const AppStrings &strings = m_l10n.strings;
    ConfirmDialogSpec question {.key = QStringLiteral("project-delete-dialog"),
                                .title = strings.deleteProjectTitle(),
                                .body = strings.deleteProjectBody(),
                                .cancel = strings.cancel(),
                                .cancelKey = QStringLiteral("project-delete-cancel"),
                                .confirm = strings.delete_(),
                                .confirmKey = QStringLiteral("project-delete-confirm")};
    auto asking = askToConfirm(this, std::move(question));
    const bool yes = co_await std::move(asking);
    // Only an explicit yes goes on; Cancel, Escape and the barrier all answer no.
    if (!yes || !self)
        co_return;
    try {
        auto deleting = self->m_project->deleteProject();
        co_await std::move(deleting);
    } catch (const std::exception &e) {
        if (self)
            self->say(errorTextOf(self->m_l10n, e));
        co_return;
    }
    if (!self)
        co_return;
    // Not waited for: the library then shows the conversations outside the project.
    if (self->m_context.refreshConversations)
        self->m_context.refreshConversations();
    if (auto *navigator = VexarinNavigator::of(self))
        navigator->pop();
}

void ProjectScreen::restyle()
{
    if (!m_files)
        return;
    // The rows are built again in the new colours.
    m_shownFiles.reset();
    m_shownConversations.reset();
    rebuild();
}

} // namespace lumaroq
