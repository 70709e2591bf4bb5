#include "gallery/workline_gallery.h"

#include "devservice/sample_image.h"
#include "vexarin_ai/features/chat/message/generated_image_viewer.h"
#include "vexarin_ai/features/chat/message/generated_images.h"
#include "vexarin_ai/features/chat/message/task_steps_view.h"
#include "vexarin_ai/features/chat/message/working_line.h"
#include "vexarin_ai/ui/theme/house_style.h"
#include "vexarin_kit/api/vexarin_api_exception.h"
#include "vexarin_kit/ui/vexarin_snack_bar_host.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace lumaroq {

namespace {

const char *const kSteps = R"({"id":"t1","status":"awaiting_approval","steps":[
    {"n":1,"type":"model","status":"ok","ms":640},
    {"n":2,"type":"tool","tool":"search_mail","server":"mail","status":"ok","ms":2345},
    {"n":3,"type":"tool","tool":"write_file","server":"local-files","status":"pending","ms":0}]})";
const char *const kStopped = R"({"id":"t2","status":"succeeded","stop_reason":"budget","steps":[
    {"n":1,"type":"model","status":"ok","ms":812},
    {"n":2,"type":"tool","tool":"make_table","server":"sheets","status":"error","ms":120},
    {"n":3,"type":"tool","tool":"make_table","server":"sheets","status":"ok","ms":1500}]})";
const char *const kOnDevice = R"({"id":"t3","status":"awaiting_device","steps":[
    {"n":1,"type":"tool","tool":"list_dir","server":"files","status":"pending","ms":0}]})";

Task taskOf(const char *json)
{
    return Task::fromJson(Json::parse(json));
}

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(HouseStyle::themeOf(parent).text[VexarinTextTheme::TitleSmall].font);
    return label;
}

void open(WorkingLine *line)
{
    if (auto *toggle = line->findChild<QAbstractButton *>(QStringLiteral("working-toggle")))
        toggle->click();
}

QByteArray bytesOf(const std::string &s)
{
    return QByteArray(s.data(), qsizetype(s.size()));
}

GeneratedFile imageFile(const QString &id, const QString &name, std::optional<QDateTime> expiresAt = std::nullopt)
{
    GeneratedFile f;
    f.id = id;
    f.name = name;
    f.mime = QStringLiteral("image/png");
    f.kind = QStringLiteral("image");
    f.expiresAt = expiresAt;
    return f;
}

// Bytes by file id as the gallery's files answer: "picture" and "narrow" decode, "broken" does
// not, "offline" fails, "missing" is gone and "loading" never answers.
FileBytes galleryBytes()
{
    return [](const QString &id) {
        auto bytes = VexarinSharedFuture<QByteArray>::pending();
        if (id == QLatin1String("picture") || id == QLatin1String("narrow")) {
            bytes.complete(bytesOf(devservice::samplePng(640, 400)));
        } else if (id == QLatin1String("broken")) {
            bytes.complete(QByteArray("not a picture"));
        } else if (id == QLatin1String("offline") || id == QLatin1String("missing")) {
            VexarinApiException failure;
            failure.failure = id == QLatin1String("offline") ? VexarinApiFailure::offline : VexarinApiFailure::http;
            if (id == QLatin1String("missing"))
                failure.statusCode = 404;
            bytes.fail(std::make_exception_ptr(failure));
        }
        return bytes;
    };
}

} // namespace

QStringList workLineGalleryStates()
{
    return {QStringLiteral("steps"), QStringLiteral("closed")};
}

QWidget *makeWorkLineGalleryPage(const QString &state)
{
    if (!workLineGalleryStates().contains(state))
        return nullptr;
    const bool opened = state == QLatin1String("steps");
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("workline-gallery"));
    page->setAutoFillBackground(true);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(32, 24, 32, 24);
    column->setSpacing(10);
    const TaskViewContext context {.strings = AppStrings(QStringLiteral("en"))};

    const auto add = [&](const QString &title, WorkingLine *line) {
        column->addWidget(caption(title, page));
        column->addWidget(line);
        if (opened)
            open(line);
        column->addSpacing(8);
    };
    add(QStringLiteral("Live, waiting for an approval"),
        new WorkingLine(QDateTime::currentDateTime().addSecs(-83), std::nullopt, taskOf(kSteps), context, page));
    add(QStringLiteral("Live, on this computer"),
        new WorkingLine(QDateTime::currentDateTime().addSecs(-7), std::nullopt, taskOf(kOnDevice), context, page));
    add(QStringLiteral("Live, no task yet"),
        new WorkingLine(QDateTime::currentDateTime().addSecs(-3), std::nullopt, std::nullopt, context, page));
    add(QStringLiteral("Finished, stopped at the cost limit"),
        new WorkingLine(std::nullopt, std::chrono::seconds(125), taskOf(kStopped), context, page));

    column->addWidget(caption(QStringLiteral("Task block"), page));
    auto *blocks = new QHBoxLayout;
    blocks->setSpacing(32);
    blocks->addWidget(new TaskStepsView(taskOf(kSteps), context, page), 1, Qt::AlignTop);
    blocks->addWidget(new TaskStepsView(taskOf(kStopped), context, page), 1, Qt::AlignTop);
    column->addLayout(blocks);
    column->addStretch(1);
    return page;
}

QStringList imagesGalleryStates()
{
    return {QStringLiteral("tiles"), QStringLiteral("viewer")};
}

QWidget *makeImagesGalleryPage(const QString &state)
{
    if (!imagesGalleryStates().contains(state))
        return nullptr;
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("images-gallery"));
    page->setAutoFillBackground(true);
    auto *row = new QHBoxLayout(page);
    row->setContentsMargins(32, 24, 32, 24);
    row->setSpacing(40);
    const AppStrings strings(QStringLiteral("en"));

    auto *wide = new QWidget(page);
    wide->setFixedWidth(520);
    auto *wideColumn = new QVBoxLayout(wide);
    wideColumn->setContentsMargins(0, 0, 0, 0);
    wideColumn->addWidget(caption(QStringLiteral("An answer's images"), wide));
    auto *images = new GeneratedImages(
        {imageFile(QStringLiteral("picture"), QStringLiteral("sunrise-over-the-bay.png")),
         imageFile(QStringLiteral("expired"), QStringLiteral("yesterday.png"), QDateTime::currentDateTime().addSecs(-60)),
         imageFile(QStringLiteral("missing"), QStringLiteral("gone.png")),
         imageFile(QStringLiteral("offline"), QStringLiteral("chart.png")),
         imageFile(QStringLiteral("broken"), QStringLiteral("broken.png"))},
        galleryBytes(), wide);
    images->setStrings(strings);
    wideColumn->addWidget(images);
    wideColumn->addStretch(1);
    row->addWidget(wide, 0, Qt::AlignTop);

    auto *narrow = new QWidget(page);
    narrow->setFixedWidth(240);
    auto *narrowColumn = new QVBoxLayout(narrow);
    narrowColumn->setContentsMargins(0, 0, 0, 0);
    narrowColumn->addWidget(caption(QStringLiteral("A column of 240"), narrow));
    auto *small = new GeneratedImages({imageFile(QStringLiteral("loading"), QStringLiteral("drawing.png")),
                                       imageFile(QStringLiteral("narrow"), QStringLiteral("sunrise.png"))},
                                      galleryBytes(), narrow);
    small->setStrings(strings);
    narrowColumn->addWidget(small);
    narrowColumn->addStretch(1);
    row->addWidget(narrow, 0, Qt::AlignTop);
    row->addStretch(1);

    new VexarinSnackBarHost(page);
    if (state == QLatin1String("viewer")) {
        QTimer::singleShot(300, page, [page, strings] {
            (void)showGeneratedImage(page, imageFile(QStringLiteral("picture"), QStringLiteral("sunrise-over-the-bay.png")),
                                     bytesOf(devservice::samplePng(640, 400)), strings);
        });
    }
    return page;
}

} // namespace lumaroq
