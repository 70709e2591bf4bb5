#pragma once

#include "vexarin_ai/api/records/model_catalog.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class QWidget;

namespace lumaroq {

struct AppLocalizations;

// The display name of a key: the model's name (its key when the name is empty), or "Auto" for
// "auto", for a key the catalogue lacks and whenever the picker is off.
QString modelLabel(const AppLocalizations &l10n, const ModelCatalog &catalog, const QString &key);

// Opens the picker over context's window: a house-shaped sheet of 75 % of the window's height with
// the note (when not empty, in the error colour; "model-picker-note") above the list. Completes
// with the chosen key ("auto" for Auto), or none when the sheet was dismissed. The sheet shows the
// catalogue it was given and does not follow later loads.
QCoro::Task<std::optional<QString>> showModelPicker(QWidget *context, const AppLocalizations &l10n,
                                                    ModelCatalog catalog, QString selected,
                                                    std::optional<QString> note = std::nullopt);

} // namespace lumaroq
