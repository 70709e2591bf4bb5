#include "vexarin_ai/features/chat/message/generated_image_viewer.h"

#include "vexarin_ai/features/chat/message/ask_save_path.h"
#include "vexarin_ai/features/chat/message/generated_image.h"
#include "vexarin_ai/ui/theme/house_style.h"
#include "vexarin_ai/ui/icon_button.h"
#include "vexarin_ai/ui/line_icons.h"
#include "vexarin_kit/ui/vexarin_snack_bar_host.h"

#include <QBuffer>
#include <QClipboard>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImageReader>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>
#include <stdexcept>

namespace lumaroq {

namespace {

constexpr std::chrono::milliseconds kSnackBar {2000};
constexpr int kButtonIcon = 18;

} // namespace

std::function<QCoro::Task<std::optional<QString>>(QString, QByteArray)> saveGeneratedImage =
    [](QString suggestedName, QByteArray bytes) -> QCoro::Task<std::optional<QString>> {
    auto asking = askSavePath(std::move(suggestedName));
    const std::optional<QString> picked = co_await std::move(asking);
    if (!picked)
        co_return std::nullopt;
    const QString path = *picked;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error(file.errorString().toStdString());
    co_return path;
};

std::function<QCoro::Task<>(QByteArray)> copyImageToClipboard = [](QByteArray bytes) -> QCoro::Task<> {
    const QImage image = decodeGeneratedImage(bytes);
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (image.isNull() || !clipboard)
        throw std::runtime_error("the image cannot be put on the clipboard");
    clipboard->setImage(image);
    co_return;
};

namespace {

// Characters that change how a name reads without showing: controls, format characters (direction overrides and
// isolates, zero-width characters, the byte order mark) and line or paragraph separators. A right-to-left override
// makes "holiday\u202Egnp.exe" read as a picture's name.
bool invisible(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

// The file name endings of the image format that the bytes hold, the usual one first; none when the format is
// not known.
QStringList endingsOf(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    const QString format = QString::fromLatin1(QImageReader::imageFormat(&buffer)).toLower();
    if (format.isEmpty())
        return {};
    if (format == QLatin1String("jpeg") || format == QLatin1String("jpg"))
        return {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("jpe"), QStringLiteral("jfif")};
    if (format == QLatin1String("tiff") || format == QLatin1String("tif"))
        return {QStringLiteral("tif"), QStringLiteral("tiff")};
    return {format};
}

// Whether Windows reads the name as a device whatever the folder: CON, PRN, AUX, NUL, COM and LPT with a digit
// (the superscripts among them), in any case, also before an ending ("NUL.png", "COM1.tar.png") and with spaces
// after them, which Windows drops.
bool reservedOnWindows(QStringView name)
{
    QStringView stem = name.left(name.indexOf(u'.') < 0 ? name.size() : name.indexOf(u'.'));
    while (stem.endsWith(u' '))
        stem.chop(1);
    for (const char *device : {"CON", "PRN", "AUX", "NUL"}) {
        if (stem.compare(QLatin1String(device), Qt::CaseInsensitive) == 0)
            return true;
    }
    if (stem.size() != 4)
        return false;
    const QStringView prefix = stem.left(3);
    if (prefix.compare(u"COM", Qt::CaseInsensitive) != 0 && prefix.compare(u"LPT", Qt::CaseInsensitive) != 0)
        return false;
    const QChar digit = stem.at(3);
    return (digit >= u'0' && digit <= u'9') || digit == u'\u00B9' || digit == u'\u00B2' || digit == u'\u00B3';
}

// A name every system saves as written: no leading dot (a hidden file elsewhere), no space or dot before the
// ending (Windows drops them, so "x.png..png" would be saved as another name than the one shown), and no device
// name, which gets an underscore.
QString savable(QString name, const QString &fallbackStem)
{
    while (name.startsWith(u'.'))
        name.remove(0, 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    QString stem = dot < 0 ? name : name.left(dot);
    const QString ending = dot < 0 ? QString() : name.mid(dot);
    while (stem.endsWith(u' ') || stem.endsWith(u'.'))
        stem.chop(1);
    if (stem.isEmpty())
        stem = fallbackStem;
    name = stem + ending;
    if (reservedOnWindows(name)) {
        const qsizetype first = name.indexOf(u'.');
        name.insert(first < 0 ? name.size() : first, u'_');
    }
    return name;
}

} // namespace

QString suggestedImageName(const QString &serviceName, const QByteArray &bytes)
{
    const qsizetype cut = std::max(serviceName.lastIndexOf(u'/'), serviceName.lastIndexOf(u'\\'));
    QString name;
    for (const char32_t c : QStringView(serviceName).mid(cut + 1).toUcs4()) {
        if (!invisible(c))
            name += QString::fromUcs4(&c, 1);
    }
    const QStringList endings = endingsOf(bytes);
    // "." and ".." name folders, not files.
    if (name.trimmed().isEmpty() || name.count(u'.') == name.size())
        return QStringLiteral("image.") + (endings.isEmpty() ? QStringLiteral("png") : endings.constFirst());
    // The saved file opens with the program of its ending, so the ending must be the picture's own.
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString ending = dot < 0 ? QString() : name.mid(dot + 1).toLower();
    if (!endings.isEmpty() && !endings.contains(ending))
        name += QLatin1Char('.') + endings.constFirst();
    return savable(name, QStringLiteral("image"));
}

ImagePanZoomView::ImagePanZoomView(const QImage &image, QWidget *parent) : QGraphicsView(parent)
{
    setObjectName(QStringLiteral("image-viewer-view"));
    auto *scene = new QGraphicsScene(this);
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(1.0);
    m_item = scene->addPixmap(pixmap);
    m_item->setTransformationMode(Qt::SmoothTransformation);
    setScene(scene);
    setSceneRect(m_item->boundingRect());
    setFrameShape(QFrame::NoFrame);
    setDragMode(QGraphicsView::ScrollHandDrag);
    setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    setResizeAnchor(QGraphicsView::AnchorViewCenter);
    setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setBackgroundBrush(Qt::NoBrush);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QGraphicsView { background: transparent; }"));
}

qreal ImagePanZoomView::zoom() const
{
    return transform().m11();
}

void ImagePanZoomView::fit()
{
    const QSizeF image = m_item->boundingRect().size();
    const QSizeF room = viewport()->size();
    qreal scale = 1.0;
    if (image.width() > 0 && image.height() > 0)
        scale = std::min({1.0, room.width() / image.width(), room.height() / image.height()});
    setTransform(QTransform::fromScale(scale, scale));
    centerOn(m_item);
    m_fitted = true;
}

void ImagePanZoomView::wheelEvent(QWheelEvent *event)
{
    const int steps = event->angleDelta().y();
    if (steps == 0) {
        QGraphicsView::wheelEvent(event);
        return;
    }
    const qreal wanted = zoom() * std::pow(1.0015, steps);
    const qreal next = std::clamp(wanted, minZoom, maxZoom);
    const qreal factor = next / zoom();
    scale(factor, factor);
    m_fitted = false;
    event->accept();
}

void ImagePanZoomView::resizeEvent(QResizeEvent *event)
{
    QGraphicsView::resizeEvent(event);
    // The picture follows the window until the user zooms.
    if (m_fitted)
        fit();
}

GeneratedImageViewer::GeneratedImageViewer(QWidget *opener, GeneratedFile file, QByteArray bytes, AppStrings strings)
    : VexarinDialog(opener), m_file(std::move(file)), m_bytes(std::move(bytes)), m_strings(std::move(strings)),
      m_snackBars(VexarinSnackBarHost::of(opener))
{
    setObjectName(QStringLiteral("image-viewer"));
    setFillsWindow(true);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_view = new ImagePanZoomView(decodeGeneratedImage(m_bytes), content);
    m_view->setAccessibleName(m_file.name);
    column->addWidget(m_view, 1);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(8, 8, 8, 8);
    buttons->setSpacing(8);
    buttons->addStretch(1);
    const auto button = [&](const QString &key, const QString &label, std::optional<LineIcon> icon) {
        auto *b = new QPushButton(label, content);
        b->setObjectName(key);
        b->setProperty(HouseStyle::variantProperty, QStringLiteral("text"));
        if (icon) {
            setThemeIcon(b, *icon, &TonalScheme::primary, kButtonIcon);
            b->setIconSize(QSize(kButtonIcon, kButtonIcon));
        }
        buttons->addWidget(b);
        return b;
    };
    QPushButton *copyButton = button(QStringLiteral("image-copy"), m_strings.copy(), LineIcon::Copy);
    QPushButton *saveButton = button(QStringLiteral("image-save"), m_strings.saveImage(), LineIcon::Download);
    QPushButton *closeButton = button(QStringLiteral("image-close"), m_strings.close(), std::nullopt);
    column->addLayout(buttons);
    setContent(content);

    connect(copyButton, &QPushButton::clicked, this, [this] { (void)copy(); });
    connect(saveButton, &QPushButton::clicked, this, [this] { (void)save(); });
    connect(closeButton, &QPushButton::clicked, this, &VexarinDialog::dismiss);
}

QCoro::Task<> GeneratedImageViewer::copy()
{
    // The snack bar shows on the page even when the dialog has closed meanwhile.
    QPointer<VexarinSnackBarHost> host = m_snackBars;
    const QString copied = m_strings.copied();
    try {
        auto copying = copyImageToClipboard(m_bytes);
        co_await std::move(copying);
    } catch (...) {
        // A failed copy shows nothing.
        co_return;
    }
    if (host) {
        host->hideCurrent();
        (void)host->showSnackBar(copied, {.duration = kSnackBar});
    }
}

QCoro::Task<> GeneratedImageViewer::save()
{
    QPointer<VexarinSnackBarHost> host = m_snackBars;
    const QString saved = m_strings.imageSaved();
    std::optional<QString> path;
    try {
        auto saving = saveGeneratedImage(suggestedImageName(m_file.name, m_bytes), m_bytes);
        path = co_await std::move(saving);
    } catch (...) {
        // A failed save shows nothing, like a cancelled one.
        co_return;
    }
    if (path && host) {
        host->hideCurrent();
        (void)host->showSnackBar(saved, {.duration = kSnackBar});
    }
}

QCoro::Task<> showGeneratedImage(QWidget *context, GeneratedFile file, QByteArray bytes, AppStrings strings)
{
    auto *viewer = new GeneratedImageViewer(context, std::move(file), std::move(bytes), std::move(strings));
    auto running = viewer->run();
    co_await std::move(running);
}

} // namespace lumaroq
