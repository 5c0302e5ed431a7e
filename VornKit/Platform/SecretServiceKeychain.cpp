#include "VornKit/Platform/SecretServiceKeychain.h"

#include "VornKit/Platform/SessionBus.h"
#include "VornKit/Utilities/UnicodeText.h"

#include <libsecret/secret.h>

namespace vorn::secretService {
namespace {

const SecretSchema* schema() {
  static const SecretSchema genericPassword = {
      "com.velmora.VornKeychainStore",
      SECRET_SCHEMA_NONE,
      {
          {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
          {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
          {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
      },
      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
  };
  return &genericPassword;
}

// The session bus must be set up (not ending the process when it goes away)
// and held while libsecret takes the shared connection.
std::optional<Failure> requireBus(const SessionBusReference& bus) {
  if (bus.get() == nullptr) {
    return Failure{true, bus.error()};
  }
  return std::nullopt;
}

Failure failureOf(GError* error) {
  // D-Bus errors (no owner of the service name, no activation) mean there is
  // no Secret Service; anything else is the service refusing.
  Failure failure{error->domain == G_DBUS_ERROR || error->domain == G_IO_ERROR, error->message};
  g_error_free(error);
  return failure;
}

}  // namespace

bool acceptsName(std::string_view name) {
  return name.find('\0') == std::string_view::npos && unicode::isValidUtf8(name);
}

std::optional<Failure> store(std::string_view service, std::string_view account, std::string_view secret) {
  if (!acceptsName(service) || !acceptsName(account)) {
    return Failure{false, "the service or account name is not text"};
  }
  const SessionBusReference bus;
  if (auto failure = requireBus(bus)) {
    return failure;
  }
  const std::string serviceText(service);
  const std::string accountText(account);
  const std::string secretText(secret);
  const std::string label = serviceText + " (" + accountText + ")";
  // Replaced by deleting and adding, never by updating in place.
  GError* error = nullptr;
  secret_password_clear_sync(schema(), nullptr, &error, "service", serviceText.c_str(), "account",
                             accountText.c_str(), nullptr);
  g_clear_error(&error);
  if (!secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secretText.c_str(),
                                  nullptr, &error, "service", serviceText.c_str(), "account",
                                  accountText.c_str(), nullptr)) {
    return error != nullptr ? failureOf(error) : Failure{false, "the keychain refused the item"};
  }
  return std::nullopt;
}

std::optional<std::string> lookup(std::string_view service, std::string_view account) {
  if (!acceptsName(service) || !acceptsName(account)) {
    return std::nullopt;
  }
  const SessionBusReference bus;
  if (requireBus(bus)) {
    return std::nullopt;
  }
  const std::string serviceText(service);
  const std::string accountText(account);
  GError* error = nullptr;
  gchar* secret = secret_password_lookup_sync(schema(), nullptr, &error, "service", serviceText.c_str(),
                                              "account", accountText.c_str(), nullptr);
  g_clear_error(&error);
  if (secret == nullptr) {
    return std::nullopt;
  }
  std::string value(secret);
  secret_password_free(secret);
  return value;
}

std::optional<Failure> clear(std::string_view service, std::string_view account) {
  if (!acceptsName(service) || !acceptsName(account)) {
    return Failure{false, "the service or account name is not text"};
  }
  const SessionBusReference bus;
  if (auto failure = requireBus(bus)) {
    return failure;
  }
  const std::string serviceText(service);
  const std::string accountText(account);
  GError* error = nullptr;
  secret_password_clear_sync(schema(), nullptr, &error, "service", serviceText.c_str(), "account",
                             accountText.c_str(), nullptr);
  if (error != nullptr) {
    return failureOf(error);
  }
  return std::nullopt;
}

void disconnect() { secret_service_disconnect(); }

}  // namespace vorn::secretService
