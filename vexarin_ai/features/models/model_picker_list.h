#pragma once

#include "vexarin_ai/api/records/model_catalog.h"

#include <QAbstractButton>
#include <QScrollArea>

#include <functional>

class QLabel;

namespace lumaroq {

struct AppLocalizations;

// One choice of the picker: a check mark (or the same room left empty) beside a title and a
// subtitle.
class ModelPickerRow : public QAbstractButton {
    Q_OBJECT
public:
    ModelPickerRow(const QString &title, const QString &subtitle, bool checked, QWidget *parent = nullptr);

    QString title() const;
    QString subtitle() const;
    bool isSelection() const { return m_selection; }

protected:
    void paintEvent(QPaintEvent *event) override;
    QSize sizeHint() const override;

private:
    void applyColours();

    QLabel *m_check;
    QLabel *m_title;
    QLabel *m_subtitle;
    bool m_selection;
};

// The picker's scrolling list: the Auto row ("model-auto"), then per maker a header in capitals and
// one row per model ("model-" and its key), with the effective selection checked: the given key
// when the catalogue has it, else Auto. A chosen row calls onSelected with its key ("auto").
class ModelPickerList : public QScrollArea {
    Q_OBJECT
public:
    ModelPickerList(const AppLocalizations &l10n, const ModelCatalog &catalog, const QString &selected,
                    std::function<void(const QString &key)> onSelected, QWidget *parent = nullptr);

    // The key that carries the check mark.
    const QString &effectiveSelection() const { return m_effective; }

private:
    QString m_effective;
    std::function<void(const QString &)> m_onSelected;
};

// The subtitle of a model's row: its price, then "vision" and "no connected products" where they
// apply, joined by " · ".
QString modelSubtitle(const AppLocalizations &l10n, const AiModel &model);

} // namespace lumaroq
