#pragma once

#include "vexarin_ai/features/settings/desktop_bridge_view.h"
#include "vexarin_ai/l10n/app_localizations.h"

#include <QPointer>

#include <qcoro/qcorotask.h>

#include <functional>

namespace lumaroq {

class AppServices;
class DeviceService;
class MemoryController;
class MeController;
class ModelsController;
class SignedInScope;

// What the settings page and the section pages it pushes see of the signed-in account: the
// composition root, the account summary and the model catalogue when they are provided, and the
// bridge's device service when there is one. The section pages get the very objects the settings
// page was given, as every page pushed from the signed-in area does.
struct SettingsContext {
    AppServices &services;
    MeController *me = nullptr;
    ModelsController *models = nullptr;
    QPointer<DeviceService> device;
    // The sign-out the user asks for from the account section. None: the account controller's.
    std::function<QCoro::Task<>()> signOut;
    // A controller of the saved notes for one showing of the assistant section, which disposes it
    // and leaves deleting it to its maker (see MemoryController). None: one of its own, deleted
    // once it is released.
    std::function<MemoryController *()> newMemoryController;
    DesktopBridgeViewOptions bridge;
    AppLocalizations l10n = AppLocalizations::forLocale(QLocale());
};

// The account's objects as the signed-in area holds them; its sign-out sends what is still waiting
// to be deleted before the session ends, the saved notes' deletions among it.
SettingsContext settingsContextOf(SignedInScope &scope);

} // namespace lumaroq
