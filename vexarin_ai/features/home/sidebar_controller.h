#pragma once

#include "vexarin_ai/ui/change_notifier.h"

namespace lumaroq {

// Whether the wide layout's sidebar is collapsed; shared by the shell's animated sidebar and its
// shortcuts. One per home shell, which disposes it; nothing of it is stored between runs.
class SidebarController : public ChangeNotifier {
    Q_OBJECT
public:
    using ChangeNotifier::ChangeNotifier;

    bool collapsed() const { return m_collapsed; }

    // Flips the flag; notifies every time.
    void toggle();
    // Clears the flag when set; an expanded sidebar stays as it is and nobody is notified.
    void expand();

private:
    bool m_collapsed = false;
};

} // namespace lumaroq
