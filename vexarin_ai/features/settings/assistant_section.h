#pragma once

#include "vexarin_ai/features/settings/memory_controller.h"
#include "vexarin_ai/features/settings/settings_context.h"

#include <QPointer>
#include <QWidget>

namespace lumaroq {

class AssistantSettingsController;

// The assistant section: the assistant's switches, then the saved notes. Its two controllers are
// made with the section and loaded at once, and disposed when it goes (another section chosen, the
// page closed), so every showing loads afresh. A change of the EU-only switch reloads the model
// catalogue when one is provided.
class AssistantSection : public QWidget {
    Q_OBJECT
public:
    explicit AssistantSection(const SettingsContext &context, QWidget *parent = nullptr);
    ~AssistantSection() override;

    AssistantSettingsController &settings() const { return *m_settings; }
    MemoryController &memory() const { return *m_memory; }

private:
    AssistantSettingsController *m_settings;
    // The signed-in scope's, which may go first when the whole window is torn down.
    QPointer<MemoryController> m_memory;
};

} // namespace lumaroq
