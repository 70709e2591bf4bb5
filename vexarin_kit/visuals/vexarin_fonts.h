#pragma once

#include <QString>

// The house fonts, shipped with the program as resources. The family names are the ones the font
// files declare (Outfit's files call themselves "Outfit Thin"), so every user asks here for them.
class VexarinFonts {
public:
    // Registers the embedded fonts with the application once; later calls do nothing. Needs a
    // QGuiApplication. Returns false when a font could not be loaded; the system font stands in.
    static bool registerAll();
    // Starts registerAll on a pool thread, so that reading the font files overlaps the rest of the
    // start; whoever asks for a family meanwhile waits for it to end.
    static void registerInBackground();
    // Waits for a run that registerInBackground started; call before the application goes, since
    // the run uses its platform integration.
    static void waitForBackgroundRegistration();

    // The families for display type and headlines, for all other text, and for code. Asking loads
    // the fonts first when an application exists.
    static QString display();
    static QString text();
    static QString mono();
};
