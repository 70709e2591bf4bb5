#include "vexarin_ai/features/chat/approvals/local_files_approval_details.h"

#include "vexarin_ai/features/chat/approvals/diff_view.h"
#include "vexarin_ai/features/chat/approvals/mono_box.h"
#include "vexarin_ai/ui/progress_ring.h"
#include "vexarin_ai/ui/theme/house_style.h"
#include "vexarin_kit/ui/vexarin_plain_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace lumaroq {

namespace {

QLabel *label(const QString &text, const QFont &font, const QColor &colour, QWidget *parent)
{
    auto *l = vexarinPlainLabel(text, parent);
    l->setFont(font);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, colour);
    l->setPalette(p);
    return l;
}

QLabel *selectable(const QString &text, const QFont &font, const QColor &colour, QWidget *parent)
{
    QLabel *l = label(text, font, colour, parent);
    l->setTextFormat(Qt::PlainText);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    l->setWordWrap(true);
    return l;
}

// The "New file" badge: the primary colour on a 12 % tint of it, in the house cut.
class NewFileBadge : public QLabel {
public:
    NewFileBadge(const QString &text, QWidget *parent) : QLabel(text, parent)
    {
        setObjectName(QStringLiteral("local-new-file"));
        setContentsMargins(8, 2, 8, 2);
        const AppTheme theme = HouseStyle::themeOf(this);
        setFont(theme.text[VexarinTextTheme::LabelSmall].font);
        QPalette p = palette();
        p.setColor(QPalette::WindowText, theme.colors.primary);
        setPalette(p);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            QColor fill = HouseStyle::themeOf(this).colors.primary;
            fill.setAlphaF(0.12);
            VexarinCutBorder {.cut = 8}.fill(&painter, QRectF(rect()), fill);
        }
        QLabel::paintEvent(event);
    }
};

} // namespace

LocalFilesApprovalDetails::LocalFilesApprovalDetails(QString tool, Json arguments, QStringList workspaces,
                                                     AppStrings strings, QWidget *parent)
    : QWidget(parent), m_tool(std::move(tool)), m_arguments(std::move(arguments)), m_workspaces(std::move(workspaces)),
      m_strings(std::move(strings)), m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    if (m_tool != QLatin1String("run_command"))
        compute();
    render();
    onThemeChange(this, [this](const AppTheme &) {
        if (m_content)
            render();
    });
}

void LocalFilesApprovalDetails::update(const QString &tool, const Json &arguments, const QStringList &workspaces,
                                       bool newlyReceived)
{
    const bool otherTool = tool != m_tool;
    const bool otherFolders = workspaces.join(u'\n') != m_workspaces.join(u'\n');
    const bool otherArguments = arguments.is_object() ? newlyReceived : arguments != m_arguments;
    m_tool = tool;
    m_arguments = arguments;
    m_workspaces = workspaces;
    if (m_tool == QLatin1String("run_command")) {
        m_preview.reset();
        ++m_latest;
        render();
        return;
    }
    if (otherTool || otherFolders || otherArguments)
        compute();
    if (otherTool)
        render();
}

void LocalFilesApprovalDetails::compute()
{
    const quint64 mine = ++m_latest;
    ++m_computations;
    QPointer<LocalFilesApprovalDetails> self(this);
    [](QPointer<LocalFilesApprovalDetails> self, quint64 mine, QString tool, Json arguments,
       QStringList workspaces) -> QCoro::Task<> {
        try {
            ChangePreview preview = co_await loadChangePreview(std::move(tool), std::move(arguments), std::move(workspaces));
            if (!self || self->m_latest != mine)
                co_return;
            self->m_preview = std::move(preview);
            self->render();
            emit self->previewShown();
        } catch (const std::exception &) {
            // What is shown stays until a later computation succeeds.
        }
    }(self, mine, m_tool, m_arguments, m_workspaces);
}

void LocalFilesApprovalDetails::clearContent()
{
    delete m_content;
    m_content = nullptr;
}

void LocalFilesApprovalDetails::render()
{
    clearContent();
    const AppTheme theme = HouseStyle::themeOf(this);
    const QColor muted = theme.colors.onSurfaceVariant;
    const QFont labelFont = theme.text[VexarinTextTheme::LabelMedium].font;
    const QFont bodyFont = theme.text[VexarinTextTheme::BodyMedium].font;
    m_content = new QWidget(this);
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    if (m_tool == QLatin1String("run_command")) {
        column->addWidget(label(m_strings.localCommand(), labelFont, muted, m_content));
        column->addSpacing(4);
        auto *command = new MonoText;
        command->setObjectName(QStringLiteral("local-command"));
        command->setAccessibleName(m_strings.localCommand());
        command->setMonoText(toolArgument(m_arguments, "command"), theme.colors.onSurface);
        column->addWidget(new MonoBox(command, m_content));
        column->addSpacing(8);
        column->addWidget(label(m_strings.localFolder(), labelFont, muted, m_content));
        column->addSpacing(2);
        QLabel *cwd = selectable(toolArgument(m_arguments, "cwd"), bodyFont, theme.colors.onSurface, m_content);
        cwd->setObjectName(QStringLiteral("local-cwd"));
        column->addWidget(cwd);
    } else if (!m_preview) {
        auto *spinner = new ProgressRing(20, m_content);
        spinner->setStrokeWidth(2);
        spinner->setObjectName(QStringLiteral("local-progress"));
        column->addSpacing(12);
        column->addWidget(spinner, 0, Qt::AlignHCenter);
        column->addSpacing(12);
    } else {
        const ChangePreview &preview = *m_preview;
        column->addWidget(label(m_strings.localFile(), labelFont, muted, m_content));
        column->addSpacing(2);
        auto *pathRow = new QHBoxLayout;
        pathRow->setSpacing(8);
        QLabel *path = selectable(preview.path, bodyFont, theme.colors.onSurface, m_content);
        path->setObjectName(QStringLiteral("local-path"));
        pathRow->addWidget(path, 1);
        if (preview.newFile)
            pathRow->addWidget(new NewFileBadge(m_strings.localNewFile(), m_content), 0, Qt::AlignVCenter);
        column->addLayout(pathRow);
        if (preview.note) {
            column->addSpacing(4);
            QLabel *note = label(changeNoteText(m_strings, *preview.note), theme.text[VexarinTextTheme::BodySmall].font,
                                 changeNoteIsError(*preview.note) ? theme.colors.error : muted, m_content);
            note->setObjectName(QStringLiteral("local-note"));
            note->setWordWrap(true);
            column->addWidget(note);
        }
        column->addSpacing(8);
        column->addWidget(label(m_strings.localChanges(), labelFont, muted, m_content));
        column->addSpacing(4);
        QWidget *inner = nullptr;
        if (preview.lines.isEmpty()) {
            auto *none = new QLabel(m_strings.localNoChanges());
            none->setObjectName(QStringLiteral("local-no-changes"));
            none->setFont(theme.text[VexarinTextTheme::BodySmall].font);
            none->adjustSize();
            inner = none;
        } else {
            inner = new DiffView(preview.lines);
            inner->setAccessibleName(m_strings.localChanges());
        }
        column->addWidget(new MonoBox(inner, m_content));
    }
    m_column->addWidget(m_content);
    emit rendered();
}


} // namespace lumaroq
