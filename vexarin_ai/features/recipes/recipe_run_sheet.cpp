#include "vexarin_ai/features/recipes/recipe_run_sheet.h"

#include "vexarin_ai/app/app_services.h"
#include "vexarin_ai/features/balance/balance_card.h"
#include "vexarin_ai/features/chat/approvals/approval_card.h"
#include "vexarin_ai/features/chat/message/task_steps_view.h"
#include "vexarin_ai/features/connections/connection_directory.h"
#include "vexarin_ai/features/recipes/recipe_form.h"
#include "vexarin_ai/features/recipes/recipe_run_sheet_state.h"
#include "vexarin_ai/ui/detach.h"
#include "vexarin_ai/ui/error_text_of.h"
#include "vexarin_ai/ui/theme/house_style.h"
#include "vexarin_ai/ui/house_switch.h"
#include "vexarin_kit/ui/vexarin_sheet.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace lumaroq {

namespace {

constexpr const char *mutedProperty = "recipeMuted";
constexpr const char *errorLineProperty = "recipeErrorLine";

QLabel *line(const QString &text, VexarinTextTheme::Role role, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setFont(HouseStyle::themeOf(parent).text[role].font);
    return label;
}

// The free text: at least 2 lines high, growing with its text up to 6, then scrolling.
class GrowingTextEdit : public QPlainTextEdit {
public:
    explicit GrowingTextEdit(QWidget *parent) : QPlainTextEdit(parent)
    {
        setTabChangesFocus(true);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(this, &QPlainTextEdit::textChanged, this, &GrowingTextEdit::fit);
        fit();
    }

private:
    void fit()
    {
        // The plain-text layout measures its document in lines.
        const int lines = std::clamp(qRound(document()->size().height()), 2, 6);
        const QMargins m = contentsMargins();
        const int height = lines * fontMetrics().lineSpacing() + qRound(2 * document()->documentMargin()) + m.top()
            + m.bottom() + 2 * frameWidth();
        setFixedHeight(height);
    }
};

// A scroll area that asks for its content's whole height, so that the sheet follows its content
// up to the window's height and scrolls beyond it.
class FittingScroll : public QScrollArea {
public:
    explicit FittingScroll(QWidget *content, QWidget *parent = nullptr) : QScrollArea(parent)
    {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setWidget(content);
        content->installEventFilter(this);
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        const QWidget *content = widget();
        if (!content)
            return 0;
        // The scroll bar shows below the content's least height, which can exceed its height for
        // the width (a code box of an approval): never ask for less.
        const int wanted = content->hasHeightForWidth() ? content->heightForWidth(width) : content->sizeHint().height();
        return std::max(wanted, content->minimumSizeHint().height());
    }
    QSize sizeHint() const override { return {QScrollArea::sizeHint().width(), heightForWidth(viewport()->width())}; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The content's new size is the sheet's new height.
        if (watched == widget() && event->type() == QEvent::LayoutRequest)
            updateGeometry();
        return QScrollArea::eventFilter(watched, event);
    }
};

} // namespace

RecipeRunSheet::RecipeRunSheet(AppServices &services, MeController *me, ConnectionDirectory *directory, Recipe recipe,
                               QWidget *parent, AppLocalizations l10n, TaskPollerOptions pollerOptions)
    : QWidget(parent), m_l10n(std::move(l10n)),
      m_state(new RecipeRunSheetState(services.api(), std::move(recipe), me, pollerOptions)), m_directory(directory)
{
    setObjectName(QStringLiteral("recipe-run-form"));
    const Recipe &r = m_state->recipe();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);

    m_title = line(r.name, VexarinTextTheme::TitleLarge, this);
    m_title->setObjectName(QStringLiteral("recipe-sheet-title"));
    column->addWidget(m_title);
    if (!r.description.isEmpty()) {
        m_description = line(r.description, VexarinTextTheme::BodyMedium, this);
        m_description->setObjectName(QStringLiteral("recipe-sheet-description"));
        m_description->setProperty(mutedProperty, true);
        column->addWidget(m_description);
    }

    m_inputs = new QWidget(this);
    auto *inputs = new QVBoxLayout(m_inputs);
    inputs->setContentsMargins(0, 4, 0, 0);
    inputs->setSpacing(12);
    buildInputs(inputs);
    m_run = new QPushButton(m_l10n.strings.run(), m_inputs);
    m_run->setObjectName(QStringLiteral("recipe-run"));
    m_run->setAutoDefault(false);
    connect(m_run, &QPushButton::clicked, this, &RecipeRunSheet::run);
    inputs->addWidget(m_run, 0, Qt::AlignTrailing);
    column->addWidget(m_inputs);

    auto *task = new QWidget(this);
    m_taskColumn = new QVBoxLayout(task);
    m_taskColumn->setContentsMargins(0, 0, 0, 0);
    m_taskColumn->setSpacing(12);
    m_answer = line(QString(), VexarinTextTheme::BodyLarge, task);
    m_answer->setObjectName(QStringLiteral("recipe-answer"));
    m_answer->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_answer->hide();
    m_taskColumn->addWidget(m_answer);
    column->addWidget(task);

    m_balance = new BalanceTooLowNotice(this);
    m_balance->hide();
    column->addWidget(m_balance);
    m_error = line(QString(), VexarinTextTheme::BodyMedium, this);
    m_error->setObjectName(QStringLiteral("recipe-error"));
    m_error->setProperty(errorLineProperty, true);
    m_error->hide();
    column->addWidget(m_error);
    column->addStretch(1);

    onThemeChange(this, [this](const AppTheme &) { applyColours(); });
    connect(m_state, &RecipeRunSheetState::changed, this, &RecipeRunSheet::sync);
    sync();
}

RecipeRunSheet::~RecipeRunSheet()
{
    dispose();
    m_state->deleteLater();
}

void RecipeRunSheet::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    m_state->dispose();
}

void RecipeRunSheet::buildInputs(QVBoxLayout *column)
{
    const QList<RecipeParam> &params = m_state->recipe().params;
    if (params.isEmpty()) {
        auto *label = line(m_l10n.strings.recipeText(), VexarinTextTheme::LabelLarge, m_inputs);
        label->setProperty(mutedProperty, true);
        m_freeText = new GrowingTextEdit(m_inputs);
        m_freeText->setObjectName(QStringLiteral("recipe-text"));
        m_freeText->setAccessibleName(m_l10n.strings.recipeText());
        label->setBuddy(m_freeText);
        auto *field = new QVBoxLayout;
        field->setSpacing(6);
        field->addWidget(label);
        field->addWidget(m_freeText);
        column->addLayout(field);
        return;
    }
    for (const RecipeParam &param : params)
        column->addWidget(param.type == RecipeParamType::boolean ? switchRow(param, m_inputs) : textField(param, m_inputs));
}

QWidget *RecipeRunSheet::textField(const RecipeParam &param, QWidget *parent)
{
    const QString key = QStringLiteral("recipe-param-") + param.name;
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *label = line(param.name, VexarinTextTheme::LabelLarge, box);
    label->setProperty(mutedProperty, true);
    auto *edit = new QLineEdit(box);
    edit->setObjectName(key);
    edit->setAccessibleName(param.name);
    // A sign and a decimal separator stay typeable: a text that is no number is refused on Run.
    if (param.type == RecipeParamType::number)
        edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    label->setBuddy(edit);
    connect(edit, &QLineEdit::returnPressed, this, &RecipeRunSheet::run);
    column->addWidget(label);
    column->addWidget(edit);
    QLabel *help = nullptr;
    if (!param.description.isEmpty()) {
        help = line(param.description, VexarinTextTheme::BodySmall, box);
        help->setObjectName(key + QStringLiteral("-help"));
        help->setProperty(mutedProperty, true);
        column->addWidget(help);
    }
    auto *error = line(QString(), VexarinTextTheme::BodySmall, box);
    error->setObjectName(key + QStringLiteral("-error"));
    error->setProperty(errorLineProperty, true);
    error->hide();
    column->addWidget(error);
    m_fields.insert(param.name, TextField {edit, error});
    return box;
}

QWidget *RecipeRunSheet::switchRow(const RecipeParam &param, QWidget *parent)
{
    m_flags.insert(param.name, false);
    auto *row = new HouseSwitchRow(QStringLiteral("recipe-param-") + param.name, QPixmap(), param.name,
                                   param.description, false, parent);
    row->subtitleLabel()->setVisible(!param.description.isEmpty());
    const QString name = param.name;
    connect(row->toggle(), &HouseSwitch::toggled, this, [this, name](bool on) { m_flags.insert(name, on); });
    return row;
}

bool RecipeRunSheet::validate()
{
    bool valid = true;
    for (const RecipeParam &param : m_state->recipe().params) {
        const auto it = m_fields.constFind(param.name);
        if (it == m_fields.constEnd())
            continue;
        const std::optional<QString> message = recipeFieldError(param, it->edit->text(), m_l10n.strings);
        it->error->setText(message.value_or(QString()));
        it->error->setVisible(message.has_value());
        it->edit->setProperty(HouseStyle::errorProperty, message.has_value());
        it->edit->update();
        valid = valid && !message;
    }
    return valid;
}

void RecipeRunSheet::run()
{
    if (m_disposed || m_state->running() || m_state->poller())
        return;
    if (!validate())
        return;
    if (m_state->recipe().params.isEmpty()) {
        // As typed: the service gets no text at all when the field is empty.
        detach(m_state->run(std::nullopt, m_freeText->toPlainText()));
        return;
    }
    QHash<QString, QString> texts;
    for (auto it = m_fields.constBegin(); it != m_fields.constEnd(); ++it)
        texts.insert(it.key(), it->edit->text());
    detach(m_state->run(recipeValues(m_state->recipe().params, texts, m_flags), std::nullopt));
}

void RecipeRunSheet::sync()
{
    if (m_disposed)
        return;
    const RecipeRunSheetState &s = *m_state;
    m_inputs->setVisible(s.poller() == nullptr);
    m_run->setEnabled(!s.running());
    syncTask();
    m_balance->setVisible(s.insufficientBalance());
    m_error->setText(s.error() ? errorTextOf(m_l10n, s.error()) : QString());
    m_error->setVisible(s.error() != nullptr);
}

void RecipeRunSheet::syncTask()
{
    const std::optional<Task> task = m_state->task();
    if (!task)
        return;
    if (!m_steps) {
        TaskViewContext context;
        context.directory = m_directory;
        context.strings = m_l10n.strings;
        m_steps = new TaskStepsView(*task, context, m_taskColumn->parentWidget());
        m_steps->setObjectName(QStringLiteral("recipe-task"));
        m_taskColumn->insertWidget(0, m_steps);
    } else if (!(m_steps->task() == *task)) {
        m_steps->setTask(*task);
    }

    const bool waits = task->status == TaskStatus::awaitingApproval && task->approval;
    if (waits && !m_card) {
        ApprovalCardContext context;
        context.directory = m_directory;
        context.l10n = m_l10n;
        QPointer<RecipeRunSheetState> state(m_state);
        const auto decide = [state](bool approve) {
            if (state)
                detach(state->decide(approve));
        };
        m_card = new ApprovalCard(*task->approval, [decide] { decide(true); }, [decide] { decide(false); },
                                  m_state->deciding(), context, m_taskColumn->parentWidget());
        m_taskColumn->insertWidget(m_taskColumn->indexOf(m_steps) + 1, m_card);
        m_cardDeciding = m_state->deciding();
    } else if (waits) {
        if (!(m_card->approval() == *task->approval))
            m_card->setApproval(*task->approval);
        if (m_cardDeciding != m_state->deciding()) {
            m_cardDeciding = m_state->deciding();
            m_card->setDeciding(m_cardDeciding);
        }
    } else if (m_card) {
        m_card->hide();
        m_card->deleteLater();
        m_card = nullptr;
    }

    const QString answer = task->message ? task->message->content : QString();
    m_answer->setText(answer);
    m_answer->setVisible(!answer.isEmpty());
}

void RecipeRunSheet::applyColours()
{
    const AppTheme theme = HouseStyle::themeOf(this);
    for (QLabel *label : findChildren<QLabel *>()) {
        if (label->property(mutedProperty).toBool())
            setTextColour(label, &TonalScheme::onSurfaceVariant);
        else if (label->property(errorLineProperty).toBool())
            setTextColour(label, &TonalScheme::error);
    }
}


QCoro::Task<bool> showRecipeRun(QWidget *context, AppServices &services, MeController *me,
                                ConnectionDirectory *directory, Recipe recipe, AppLocalizations l10n,
                                TaskPollerOptions pollerOptions)
{
    if (!context)
        co_return false;
    QPointer<VexarinSheet> sheet = new VexarinSheet(context);
    sheet->setObjectName(QStringLiteral("recipe-run-sheet"));
    // The whole height when the content asks for it.
    sheet->setWindowInset(0);
    auto *content = new RecipeRunSheet(services, me, directory, std::move(recipe), nullptr, std::move(l10n),
                                       pollerOptions);
    auto *scroll = new FittingScroll(content);
    scroll->setObjectName(QStringLiteral("recipe-run-scroll"));
    sheet->setContent(scroll);
    QPointer<RecipeRunSheet> form(content);
    auto started = std::make_shared<bool>(false);
    // At the close already, not only when the sheet goes: no answer may land after it.
    QObject::connect(sheet.data(), &QDialog::finished, content, [form, started] {
        if (!form)
            return;
        *started = form->state().poller() != nullptr;
        form->dispose();
    });
    auto closing = sheet->run();
    co_await std::move(closing);
    co_return *started;
}

} // namespace lumaroq
