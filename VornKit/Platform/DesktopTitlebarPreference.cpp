#include "VornKit/Platform/DesktopTitlebarPreference.h"

#include <gio/gio.h>

namespace vorn::desktopTitlebar {
namespace {

constexpr const char* schemaId = "org.gnome.desktop.wm.preferences";
constexpr const char* key = "action-double-click-titlebar";

}  // namespace

std::string doubleClickPreferenceFrom(std::string_view desktopValue) {
  if (desktopValue == "minimize") {
    return "Minimize";
  }
  if (desktopValue == "none") {
    return "None";
  }
  return "Maximize";
}

std::string readDoubleClickPreference() {
  // Without the schema installed, GSettings would abort the process: look it up first.
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  if (source == nullptr) {
    return "Maximize";
  }
  GSettingsSchema* schema = g_settings_schema_source_lookup(source, schemaId, TRUE);
  if (schema == nullptr) {
    return "Maximize";
  }
  const bool hasKey = g_settings_schema_has_key(schema, key);
  g_settings_schema_unref(schema);
  if (!hasKey) {
    return "Maximize";
  }
  GSettings* settings = g_settings_new(schemaId);
  gchar* value = g_settings_get_string(settings, key);
  std::string result = doubleClickPreferenceFrom(value != nullptr ? value : "");
  g_free(value);
  g_object_unref(settings);
  return result;
}

}  // namespace vorn::desktopTitlebar
