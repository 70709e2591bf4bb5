#pragma once

#include <QWidget>

namespace lumaroq {

class MeController;

// The sidebar's one-line summary of the account: "Balance", the available amount and the plan's
// name, with the too-low notice under it at 0 or less. Shows the summary as it stands when made;
// the sidebar makes a new one when the summary changes. Without a summary it shows the label alone.
//
// Key texts: "compact-balance", "compact-balance-amount", "compact-balance-plan" and the notice's
// "balance-too-low".
class CompactBalance : public QWidget {
    Q_OBJECT
public:
    explicit CompactBalance(const MeController &me, QWidget *parent = nullptr);
};

} // namespace lumaroq
