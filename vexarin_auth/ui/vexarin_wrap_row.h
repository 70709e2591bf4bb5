#pragma once

#include <QWidget>

class VexarinWrapRowLayout;

// A centred row of a few widgets that goes over onto further lines, one widget a line, when the
// row is too narrow for them side by side. For the short lines of account pages (the legal links,
// "Don't have an account? Create account").
class VexarinWrapRow : public QWidget {
    Q_OBJECT
public:
    explicit VexarinWrapRow(int spacing = 8, QWidget *parent = nullptr);

    void addWidget(QWidget *widget);
    bool wrapped() const;

private:
    VexarinWrapRowLayout *m_layout;
};
