#pragma once

#include <QLineEdit>
#include <QPointer>

namespace lumaroq {

// The conversation search field that the shell focuses on Ctrl+K, owned by the shell and handed to
// the library view of either layout. The field is attached when a library view is built; a field
// that is gone, hidden or not yet laid out counts as not mounted, so the shell tries again later.
class SearchFocus {
public:
    void attach(QLineEdit *field) { m_field = field; }
    void detach(const QLineEdit *field)
    {
        if (m_field == field)
            m_field = nullptr;
    }
    QLineEdit *field() const { return m_field; }
    bool mounted() const { return m_field && m_field->isVisible() && m_field->width() > 0; }

    // False when no mounted field is attached.
    bool requestFocus()
    {
        if (!mounted())
            return false;
        m_field->setFocus(Qt::ShortcutFocusReason);
        return true;
    }

private:
    QPointer<QLineEdit> m_field;
};

} // namespace lumaroq
