#pragma once

#include "vexarin_ai/api/records/assistant_settings.h"
#include "vexarin_ai/ui/change_notifier.h"

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <optional>

namespace lumaroq {

class AssistantApi;

// The account's three assistant switches (EU only, content learning, memory) while the assistant
// section of the settings is shown: one controller per showing, which loads afresh. A change
// notifier; after dispose() it no longer notifies, though later answers still update its fields.
//
// Saves are not optimistic: settings() holds only what the service answered, so a switch never
// shows a value the service has not stored. One save at a time: a change asked for while one runs
// is dropped. A save that changed the stored EU-only value calls onEuOnlyChanged (the settings page
// passes the model catalogue's refresh), without waiting for it, also when the section has
// released the controller meanwhile.
class AssistantSettingsController : public ChangeNotifier {
    Q_OBJECT
public:
    explicit AssistantSettingsController(AssistantApi &api, std::function<void()> onEuOnlyChanged = {},
                                         QObject *parent = nullptr);

    // The service's last answer; none until the first load succeeds.
    const std::optional<AssistantSettings> &settings() const { return m_settings; }
    bool loading() const { return m_loading; }
    bool saving() const { return m_saving; }
    // The failure of the last load or save; cleared when a load or a save starts.
    const std::exception_ptr &error() const { return m_error; }

    // Reads the settings; a failure keeps the old ones. Never fails.
    QCoro::Task<> load();
    // Each saves its one setting and takes the whole stored record from the answer. Never fail: a
    // failure keeps the old settings and lands in error().
    QCoro::Task<> setEuOnly(bool on);
    QCoro::Task<> setContentLearning(bool on);
    QCoro::Task<> setMemory(bool on);

private:
    QCoro::Task<> save(std::optional<bool> euOnly, std::optional<bool> contentLearning, std::optional<bool> memory);

    AssistantApi &m_api;
    std::function<void()> m_onEuOnlyChanged;
    std::optional<AssistantSettings> m_settings;
    bool m_loading = false;
    bool m_saving = false;
    std::exception_ptr m_error;
};

} // namespace lumaroq
