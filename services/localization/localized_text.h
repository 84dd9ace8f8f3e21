// A behaviour that shows the localised text for `key` in the UI text label
// of its own scene object: at its first frame it registers with Localization,
// finds the label and refreshes; every refresh (SetText, also called by
// Localization.ChangeLanguage) shows GetString(key) REFRESH_DELAY seconds
// later, on the main thread through an engine timer. Several pending
// refreshes each complete; the last to complete wins. A refresh that fails
// (no label, a table that cannot be read) leaves the label as it was and the
// engine's log reports the error; a text destroyed meanwhile is skipped.
// Stored in scenes as "LocalizedText" with its field `key`. Main thread only.
#pragma once

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/ref.h"
#include "engine/ui/text.h"

namespace rovane::services {

class LocalizedText : public engine::Behaviour {
  public:
    static constexpr double REFRESH_DELAY = 0.1;

    std::string key;

    // Registers the component type with its stored field.
    static void RegisterType();

    void Start() override;
    // Shows the text for `key` again, REFRESH_DELAY seconds from now.
    void SetText();

  private:
    void ShowText();
    engine::Ref<engine::Text> _text;
};

}  // namespace rovane::services
