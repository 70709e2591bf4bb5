#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

namespace lumaroq {

class MeController;
struct Me;

// Where the home shows the account summary: what `loaded` makes of the summary once it is there;
// before that, after a failed refresh, the failure with a retry that refreshes again; otherwise
// nothing. Made again on every change of the summary.
//
// Key texts: "account-summary" and ErrorRetry's.
class AccountSummarySlot : public QWidget {
    Q_OBJECT
public:
    using Loaded = std::function<QWidget *(const MeController &me, QWidget *parent)>;

    AccountSummarySlot(MeController &me, Loaded loaded, QWidget *parent = nullptr);

    // What is shown now, null for nothing.
    QWidget *shown() const { return m_shown; }

private:
    void rebuild();

    QPointer<MeController> m_me;
    Loaded m_loaded;
    QPointer<QWidget> m_shown;
};

} // namespace lumaroq
