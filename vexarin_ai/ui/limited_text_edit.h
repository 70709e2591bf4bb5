#pragma once

#include <QPlainTextEdit>

namespace lumaroq {

// A multi-line text field that holds at most maxLength characters and grows with its text from
// minLines to maxLines visible lines, scrolling beyond. QPlainTextEdit has no limit of its own:
// what goes past it is cut from the end of the text just inserted, so a paste keeps its beginning
// and the cursor stays where the user typed.
class LimitedTextEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    LimitedTextEdit(int maxLength, int minLines, int maxLines, QWidget *parent = nullptr);

    int maxLength() const { return m_maxLength; }
    // "12/1000": the count of characters against the limit, as the field's counter shows it.
    QString counterText() const;

protected:
    void changeEvent(QEvent *event) override;

private:
    void limit(int position, int added);
    void fit();

    int m_maxLength;
    int m_minLines;
    int m_maxLines;
    bool m_limiting = false;
};

} // namespace lumaroq
