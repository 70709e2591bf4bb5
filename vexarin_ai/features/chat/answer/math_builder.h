#pragma once

#include <QHash>
#include <QObject>
#include <QScrollArea>
#include <QSizeF>
#include <QTextCharFormat>
#include <QTextObjectInterface>

#include <memory>

namespace lumaroq {

class ScriptWorker;
class SvgPicture;

// Typeset formulas by TeX source and style, shared by every answer. A miss starts the typesetting on the script
// worker and answers Pending; ready() follows once the formula is laid out or has failed. Lives on the UI thread.
class MathCache : public QObject {
    Q_OBJECT
public:
    enum class State { Pending, Ready, Failed };
    struct Formula {
        State state = State::Pending;
        QSizeF viewBox; // in thousandths of an em
        QByteArray svg; // "currentColor" stands for the text colour
    };

    static MathCache &shared();
    static QString keyOf(const QString &tex, bool display);

    const Formula &formula(const QString &tex, bool display);
    // How many formulas are being typeset.
    int pending() const { return m_pending; }
    // The formula's size at a font size in pixels.
    static QSizeF sizeAt(const Formula &formula, qreal pixelSize);
    // Draws a ready formula into the rectangle in the colour.
    void paint(QPainter *painter, const QRectF &rect, const QString &tex, bool display, const QColor &colour);

signals:
    void ready(const QString &key);

private:
    void finish(const QString &key, std::optional<QString> svg);

    QHash<QString, Formula> m_formulas;
    int m_pending = 0;
    QHash<QString, std::shared_ptr<SvgPicture>> m_renderers; // by key and colour
};

// Starts the typesetter in the background once the widget's window has painted its first frame, so that the first
// formula of an answer meets a warm engine without that frame coming later; nothing starts once the widget is gone.
// The worker is the program's own when none is given.
void warmMathAfterFirstFrame(QWidget *widget, ScriptWorker *worker = nullptr);

// A formula as an item inside a text run: the formula centred on the line, or its source while it is typeset or
// when the TeX engine rejected it. The char format carries the formula, its source and the surrounding font.
class MathObjectHandler : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    static constexpr int kType = QTextFormat::UserObject + 1;
    static constexpr int kTexProperty = QTextFormat::UserProperty + 1;
    static constexpr int kDisplayProperty = QTextFormat::UserProperty + 2;
    static constexpr int kSourceProperty = QTextFormat::UserProperty + 3;
    static constexpr int kKeyProperty = QTextFormat::UserProperty + 4; // shared by every keyed item

    using QObject::QObject;
    static QTextCharFormat format(const QString &tex, bool display, const QString &source, const QTextCharFormat &around);

    QSizeF intrinsicSize(QTextDocument *doc, int posInDocument, const QTextFormat &format) override;
    void drawObject(QPainter *painter, const QRectF &rect, QTextDocument *doc, int posInDocument,
                    const QTextFormat &format) override;
};

// A display formula on a row of its own as wide as the answer, centred, 6 above and below, scrolling sideways
// when it is wider. Shows the source (delimiters included) when the TeX engine rejects it.
class MathDisplayRow : public QScrollArea {
    Q_OBJECT
public:
    MathDisplayRow(const QString &tex, const QString &source, const QFont &font, const QColor &colour,
                   QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    const QString &tex() const { return m_tex; }

private:
    void refresh();

    class Formula;
    QString m_tex;
    Formula *m_formula;
};

} // namespace lumaroq
