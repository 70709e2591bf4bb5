#pragma once

#include "vexarin_ai/api/records/model_catalog.h"
#include "vexarin_ai/l10n/app_localizations.h"

#include <QPushButton>

#include <qcoro/qcorotask.h>

#include <functional>

namespace lumaroq {

// The composer's model button ("model-picker"): a text button with a tune icon labelled "Model: "
// and the selected key's name. Pressing it opens the picker with the button's catalogue and key;
// a chosen key (also the current one) goes to onSelected, a dismissal changes nothing.
class ModelPickerButton : public QPushButton {
    Q_OBJECT
public:
    ModelPickerButton(const AppLocalizations &l10n, std::function<void(const QString &key)> onSelected,
                      QWidget *parent = nullptr);

    const ModelCatalog &catalog() const { return m_catalog; }
    const QString &selected() const { return m_selected; }
    void setCatalog(const ModelCatalog &catalog);
    void setSelected(const QString &key);

protected:
    void changeEvent(QEvent *event) override;

private:
    QCoro::Task<> pick();
    void relabel();

    AppLocalizations m_l10n;
    std::function<void(const QString &)> m_onSelected;
    ModelCatalog m_catalog;
    QString m_selected = QStringLiteral("auto");
};

} // namespace lumaroq
