#include "present/recording_settings.h"

#include <cstdlib>
#include <cstring>

namespace quorvan::present {

namespace {

// Which of two words `variable` holds: true for `second`, false for `first`
// or no value; an invalid value says so and keeps `first`.
bool choice(std::FILE* errors, const char* variable, const char* first, const char* second) {
    const char* value = std::getenv(variable);
    if (!value || !*value || std::strcmp(value, first) == 0) return false;
    if (std::strcmp(value, second) == 0) return true;
    if (errors) {
        std::fprintf(errors, "QUORVAN: %s=\"%s\" is not valid; it accepts %s or %s. Using the default.\n", variable,
                     value, first, second);
    }
    return false;
}

}  // namespace

RecordingSettings recordingSettingsFromEnvironment(std::FILE* errors) {
    RecordingSettings settings;
    settings.loop = !choice(errors, "QUORVAN_RECORD_LOOP", "forever", "once");
    settings.keepText = choice(errors, "QUORVAN_RECORD_TEXT", "skip", "keep");
    return settings;
}

}  // namespace quorvan::present
