#pragma once

#include "vexarin_ai/l10n/app_strings.h"

#include <QWidget>

namespace lumaroq {

// What the preview shows when no web view can be had: a crossed-out page, the reason, and a button that opens
// the page in the browser (through openPreview).
//
// Key texts: "preview-unavailable", "preview-unavailable-open".
class PreviewUnavailable : public QWidget {
    Q_OBJECT
public:
    PreviewUnavailable(QString page, AppStrings strings, QWidget *parent = nullptr);

    const QString &page() const { return m_page; }

private:
    QString m_page;
};

} // namespace lumaroq
