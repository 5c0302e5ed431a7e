/*
 * Stores, looks up and clears the secret of a service and account pair in the desktop's keychain,
 * over D-Bus. Each public call opens a bus connection of its own, runs its steps on it and closes
 * it at the end, so calls share no state. A failing step throws a Refusal, which refusalIn turns
 * into a Failure for store and clear, while lookup just yields nothing. Secrets pass through a
 * TransferSession, which has to be opened on the same connection before createItem or secretOf.
 * Where the service needs the user, it answers with a prompt path and the call blocks in prompt()
 * until that is settled.
 */
#include "VornKit/Platform/SecretServiceKeychain.h"

#include "VornKit/Platform/SecretTransferCipher.h"
#include "VornKit/Utilities/UnicodeText.h"

#include <gio/gio.h>
#include <string.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace vorn::secretService {
namespace {

constexpr const char* busName = "org.freedesktop.secrets";
// The message bus itself, which knows who owns a name.
constexpr const char* messageBusName = "org.freedesktop.DBus";
constexpr const char* messageBusPath = "/org/freedesktop/DBus";
using Problem = Failure::Problem;
constexpr const char* servicePath = "/org/freedesktop/secrets";
constexpr const char* serviceInterface = "org.freedesktop.Secret.Service";
constexpr const char* collectionInterface = "org.freedesktop.Secret.Collection";
constexpr const char* itemInterface = "org.freedesktop.Secret.Item";
constexpr const char* promptInterface = "org.freedesktop.Secret.Prompt";
// The path "/" stands for "no object" in replies. As a string_view it compares by characters, so
// `path == noObject` is right for the C strings GLib hands out, where two plain pointers would be
// compared by address.
constexpr std::string_view noObject = "/";

// A failure on the way, carried to the public call that reports it.
struct Refusal {
  Failure failure;
};

// Runs `step`; a refusal on the way is `problem`, unless the service itself
// went away.
template <typename Step>
auto asProblem(Problem problem, Step&& step) {
  // Gives a general failure the meaning of the step it happened in: a dismissed prompt arrives as
  // `refused` and leaves an unlocking step as `locked`, with its detail text kept. `unavailable`
  // passes through unchanged, since a lost service says nothing about the keyring.
  try {
    return step();
  } catch (const Refusal& refusal) {
    if (refusal.failure.problem == Problem::unavailable) {
      throw;
    }
    throw Refusal{Failure{problem, refusal.failure.detail}};
  }
}

// Drops one reference, so a Variant may hold only a value whose reference the holder owns: a
// call's reply, a child value, or what g_variant_get returns for "v" and "@ay". Freshly built
// values are floating and go straight into g_variant_new, which takes them over.
struct VariantUnref {
  void operator()(GVariant* value) const { g_variant_unref(value); }
};
using Variant = std::unique_ptr<GVariant, VariantUnref>;

// Errors that mean nobody on the bus serves the Secret Service (or there is
// no bus); anything else is the service refusing.
bool meansNoService(const GError* error) {
  // GError codes are numbered per domain, so the domain has to be checked before the code means
  // anything.
  if (error->domain == G_DBUS_ERROR) {
    switch (error->code) {
      case G_DBUS_ERROR_SERVICE_UNKNOWN:
      case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
      case G_DBUS_ERROR_NO_SERVER:
      case G_DBUS_ERROR_DISCONNECTED:
      case G_DBUS_ERROR_NO_REPLY:
      case G_DBUS_ERROR_TIMEOUT:
      case G_DBUS_ERROR_TIMED_OUT:
      case G_DBUS_ERROR_UNKNOWN_METHOD:
      case G_DBUS_ERROR_UNKNOWN_OBJECT:
      case G_DBUS_ERROR_UNKNOWN_INTERFACE:
      case G_DBUS_ERROR_SPAWN_EXEC_FAILED:
      case G_DBUS_ERROR_SPAWN_CHILD_EXITED:
      case G_DBUS_ERROR_SPAWN_CHILD_SIGNALED:
      case G_DBUS_ERROR_SPAWN_FAILED:
      case G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND:
        return true;
      default:
        return false;
    }
  }
  return error->domain == G_IO_ERROR && (error->code == G_IO_ERROR_CLOSED || error->code == G_IO_ERROR_CONNECTION_CLOSED);
}

// Takes ownership of `error` and frees it; the message is copied into the Refusal first. Stripping
// removes the "GDBus.Error:<name>:" prefix that GDBus puts before a remote error's text.
Refusal refusalOf(GError* error, Problem problem) {
  if (error == nullptr) {
    return Refusal{Failure{problem, "no reason given"}};
  }
  g_dbus_error_strip_remote_error(error);
  Refusal refusal{Failure{problem, error->message}};
  g_error_free(error);
  return refusal;
}

Refusal refusalOf(GError* error) {
  // The null test comes first because meansNoService reads the error. The problem is worked out
  // before the other overload runs, which frees the error.
  return refusalOf(error, error != nullptr && meansNoService(error) ? Problem::unavailable : Problem::refused);
}

// Copies the bytes into a new floating "ay" value, so the caller's buffer may be changed or wiped
// afterwards. The final 1 is the element size.
GVariant* bytesValue(std::string_view bytes) {
  return g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, bytes.data(), bytes.size(), 1);
}

std::string bytesOf(GVariant* value) {
  gsize count = 0;
  const auto* bytes = static_cast<const char*>(g_variant_get_fixed_array(value, &count, 1));
  // An empty array may come back as a null pointer, which must not reach the std::string
  // constructor, hence the separate case for a count of 0.
  return count == 0 ? std::string() : std::string(bytes, count);
}

std::vector<std::string> pathsOf(GVariant* value) {
  std::vector<std::string> paths;
  GVariantIter iterator;
  g_variant_iter_init(&iterator, value);
  const char* path = nullptr;
  // "&o" lends a pointer into `value` instead of allocating a string, so each path is copied into
  // the vector while `value` is still alive.
  while (g_variant_iter_next(&iterator, "&o", &path)) {
    paths.emplace_back(path);
  }
  return paths;
}

GVariant* pathsValue(const std::vector<std::string>& paths) {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE("ao"));
  for (const auto& path : paths) {
    g_variant_builder_add(&builder, "o", path.c_str());
  }
  return g_variant_builder_end(&builder);
}

// The pair's item attributes: service and account, nothing else, so items
// written by other tools for the same pair are the same item.
GVariant* attributesValue(const std::string& service, const std::string& account) {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE("a{ss}"));
  g_variant_builder_add(&builder, "{ss}", "account", account.c_str());
  g_variant_builder_add(&builder, "{ss}", "service", service.c_str());
  return g_variant_builder_end(&builder);
}

// A main context of the call's own, the thread's default while it lives:
// whatever the connection dispatches (signals, its closing) lands here and
// is run before the call returns, so nothing outlives the call.
class CallContext {
 public:
  // Pushing makes this context the thread's default, and GDBus delivers signals to the context
  // that was the default at the time of subscribing. It must therefore be in place before the
  // connection is made, and be popped on the same thread.
  CallContext() : context_(g_main_context_new()) { g_main_context_push_thread_default(context_); }
  ~CallContext() {
    // Runs what is already queued without blocking, until nothing is ready. This has to happen
    // before the pop and the last unref, after which the queued callbacks could no longer run
    // here.
    while (g_main_context_iteration(context_, FALSE)) {
    }
    g_main_context_pop_thread_default(context_);
    g_main_context_unref(context_);
  }
  CallContext(const CallContext&) = delete;
  CallContext& operator=(const CallContext&) = delete;

  // Blocks until at least one source has been dispatched. That may be any event, so callers check
  // their own condition again in a loop.
  void waitForEvent() { g_main_context_iteration(context_, TRUE); }

 private:
  GMainContext* context_;
};

// Closes before releasing, as dropping the reference alone would leave the moment of disconnecting
// to GDBus. A failing close is ignored: the connection is being given up either way.
struct ConnectionClose {
  void operator()(GDBusConnection* connection) const {
    g_dbus_connection_close_sync(connection, nullptr, nullptr);
    g_object_unref(connection);
  }
};

// The session a secret travels in: encrypted when the service agreed to a
// key, plain otherwise (a service that offers no encryption).
struct TransferSession {
  // The object path the service gave this session. It is sent along with each sealed secret and
  // compared with the one in each secret received.
  std::string path;
  std::unique_ptr<SecretTransferCipher> cipher;

  // Builds the Secret Service's secret structure: session path, cipher parameters, value, content
  // type. Without a cipher the parameters stay empty and the value is the secret itself. The
  // result is floating, for the message that carries it.
  GVariant* seal(std::string_view secret) const {
    SecretTransferCipher::Sealed sealed;
    if (cipher != nullptr) {
      sealed = cipher->seal(secret);
    } else {
      sealed.value.assign(secret);
    }
    // bytesValue copies, so the local buffer is no longer needed once this value exists and can be
    // wiped; in a plain session it holds the secret in readable form.
    GVariant* value = g_variant_new("(o@ay@ays)", path.c_str(), bytesValue(sealed.parameters),
                                    bytesValue(sealed.value), "text/plain");
    ::explicit_bzero(sealed.value.data(), sealed.value.size());
    return value;
  }

  std::optional<std::string> open(GVariant* secret) const {
    const char* sessionPath = nullptr;
    GVariant* parameters = nullptr;
    GVariant* value = nullptr;
    // The session path is borrowed from `secret`, while the two "@ay" values are new references
    // that the holders below release on every return. The null pointer skips the content type.
    g_variant_get(secret, "(&o@ay@ays)", &sessionPath, &parameters, &value, nullptr);
    const Variant parametersHolder(parameters);
    const Variant valueHolder(value);
    // A secret made for another session cannot be read with this session's key, so it counts as
    // none.
    if (sessionPath != path) {
      return std::nullopt;
    }
    if (cipher == nullptr) {
      return bytesOf(value);
    }
    return cipher->open(bytesOf(parameters), bytesOf(value));
  }
};

// One connection to the session bus of the moment, for one call.
class SecretServiceConnection {
 public:
  SecretServiceConnection() {
    GError* error = nullptr;
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (address == nullptr) {
      throw refusalOf(error, Problem::unavailable);
    }
    // A private connection instead of GLib's shared one: it can be closed after the call without
    // disturbing other users of the bus in this process. The message-bus flag makes GDBus register
    // with the bus, without which it could not call services by name.
    GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
        address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    g_free(address);
    if (connection == nullptr) {
      throw refusalOf(error, Problem::unavailable);
    }
    connection_.reset(connection);
    // With exit-on-close set, GDBus would end the whole process when the bus goes away; here that
    // has to surface as a failed call.
    g_dbus_connection_set_exit_on_close(connection, FALSE);
  }

  Variant call(std::string_view path, const char* interface, const char* method, GVariant* parameters,
               const char* replyType) {
    return callTo(busName, path, interface, method, parameters, replyType);
  }

  // `parameters` may be floating and is then consumed by the call. A reply whose type differs from
  // `replyType` is reported by GDBus as an error, so callers can unpack with the matching format
  // string without checking again. The timeout of -1 is GDBus's default.
  Variant callTo(const char* destination, std::string_view path, const char* interface, const char* method,
                 GVariant* parameters, const char* replyType) {
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(connection_.get(), destination, std::string(path).c_str(),
                                                  interface, method, parameters, G_VARIANT_TYPE(replyType),
                                                  G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
    if (reply == nullptr) {
      throw refusalOf(error);
    }
    return Variant(reply);
  }

  TransferSession openSession() {
    // A shared secret with a leading zero byte is left for a new key pair;
    // four in a row happen once in four billion sessions.
    for (int attempt = 0; attempt < 4; ++attempt) {
      // Each attempt makes a new cipher and so a new key pair; repeating with the old one could
      // give the same shared secret again.
      auto cipher = std::make_unique<SecretTransferCipher>();
      GError* error = nullptr;
      GVariant* reply = g_dbus_connection_call_sync(
          connection_.get(), busName, servicePath, serviceInterface, "OpenSession",
          g_variant_new("(sv)", std::string(SecretTransferCipher::algorithm).c_str(), bytesValue(cipher->publicKey())),
          G_VARIANT_TYPE("(vo)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
      if (reply == nullptr) {
        // Only "not supported" leads on to the plain session below; this `break` leaves the loop.
        // Any other error ends the call.
        if (error->domain == G_DBUS_ERROR && error->code == G_DBUS_ERROR_NOT_SUPPORTED) {
          g_error_free(error);
          break;
        }
        throw refusalOf(error);
      }
      const Variant holder(reply);
      GVariant* output = nullptr;
      const char* path = nullptr;
      g_variant_get(reply, "(v&o)", &output, &path);
      const Variant outputHolder(output);
      // The reply's variant may hold any type, and bytesOf is valid only for a byte array.
      if (!g_variant_is_of_type(output, G_VARIANT_TYPE_BYTESTRING)) {
        throw Refusal{Failure{Problem::refused, "the Secret Service answered the key exchange with something else"}};
      }
      switch (cipher->agree(bytesOf(output))) {
        case SecretTransferCipher::Agreement::agreed:
          // `path` points into the reply, and the session copies it into its own string before
          // `holder` releases the reply.
          return TransferSession{path, std::move(cipher)};
        case SecretTransferCipher::Agreement::invalidPeerKey:
          throw Refusal{Failure{Problem::refused, "the Secret Service sent an unusable key"}};
        case SecretTransferCipher::Agreement::ambiguousSecret:
          // Leaves only the switch, so the loop goes on to its next attempt.
          break;
      }
    }
    // Reached when the service does not support the encrypted algorithm, or when all four attempts
    // were ambiguous.
    const Variant reply = call(servicePath, serviceInterface, "OpenSession",
                               g_variant_new("(sv)", "plain", g_variant_new_string("")), "(vo)");
    const char* path = nullptr;
    GVariant* output = nullptr;
    g_variant_get(reply.get(), "(v&o)", &output, &path);
    // A plain session has no key to agree on, so the output is unused, but unpacking "v" made a
    // reference that has to be dropped.
    g_variant_unref(output);
    return TransferSession{path, nullptr};
  }

  struct Found {
    std::vector<std::string> unlocked;
    std::vector<std::string> locked;
  };

  // The reply holds two lists, the unlocked items first and the locked ones second; both are
  // copied out, so the result does not depend on the reply's lifetime.
  Found search(const std::string& service, const std::string& account) {
    const Variant reply = call(servicePath, serviceInterface, "SearchItems",
                               g_variant_new("(@a{ss})", attributesValue(service, account)), "(aoao)");
    const Variant unlocked(g_variant_get_child_value(reply.get(), 0));
    const Variant locked(g_variant_get_child_value(reply.get(), 1));
    return Found{pathsOf(unlocked.get()), pathsOf(locked.get())};
  }

  // The objects that are unlocked once the service (and the user, when it
  // asks) has answered.
  std::vector<std::string> unlock(const std::vector<std::string>& paths) {
    const Variant reply = call(servicePath, serviceInterface, "Unlock", g_variant_new("(@ao)", pathsValue(paths)),
                               "(aoo)");
    const Variant unlocked(g_variant_get_child_value(reply.get(), 0));
    const char* promptPath = nullptr;
    g_variant_get_child(reply.get(), 1, "&o", &promptPath);
    // With no prompt to show, the reply's own list is the answer. Otherwise the list comes with
    // the prompt's result, and one of an unexpected type counts as nothing unlocked.
    if (promptPath == noObject) {
      return pathsOf(unlocked.get());
    }
    const Variant result = prompt(promptPath);
    if (!g_variant_is_of_type(result.get(), G_VARIANT_TYPE_OBJECT_PATH_ARRAY)) {
      return {};
    }
    return pathsOf(result.get());
  }

  // The default collection (the login keyring), created when there is none,
  // and unlocked. Either step may need the user (a password to type); a
  // failure there is what it means to the user: no keyring, or a locked one.
  std::string defaultCollection() {
    const Variant alias = call(servicePath, serviceInterface, "ReadAlias", g_variant_new("(s)", "default"), "(o)");
    const char* found = nullptr;
    g_variant_get(alias.get(), "(&o)", &found);
    std::string collection = found;
    // ReadAlias answers "/" when no collection carries the alias. Creation can end with "/" too,
    // so the path is checked a second time before it is used.
    if (collection == noObject) {
      collection = asProblem(Problem::noKeyring, [&] { return createDefaultCollection(); });
      if (collection == noObject) {
        throw Refusal{Failure{Problem::noKeyring, "there is no default keyring and none was created"}};
      }
    }
    // Also run for a collection just created, so that both ways end in the same check. An empty
    // list means that it was not unlocked.
    const auto unlocked = asProblem(Problem::locked, [&] { return unlock({collection}); });
    if (unlocked.empty()) {
      throw Refusal{Failure{Problem::locked, "the default keyring stays locked"}};
    }
    return collection;
  }

  // The new default collection's path, "/" when none was made.
  std::string createDefaultCollection() {
    GVariantBuilder properties;
    g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&properties, "{sv}", "org.freedesktop.Secret.Collection.Label",
                          g_variant_new_string("Default keyring"));
    const Variant created = call(servicePath, serviceInterface, "CreateCollection",
                                 g_variant_new("(@a{sv}s)", g_variant_builder_end(&properties), "default"), "(oo)");
    const char* path = nullptr;
    const char* promptPath = nullptr;
    g_variant_get(created.get(), "(&o&o)", &path, &promptPath);
    std::string collection = path;
    // A path in the reply means the collection exists already. "/" together with a prompt means it
    // is made only after the user answers, and its path then comes as the prompt's result. A
    // dismissed prompt throws, which defaultCollection reports as `noKeyring`.
    if (collection == noObject && promptPath != noObject) {
      const Variant result = prompt(promptPath);
      if (g_variant_is_of_type(result.get(), G_VARIANT_TYPE_OBJECT_PATH)) {
        collection = g_variant_get_string(result.get(), nullptr);
      }
    }
    return collection;
  }

  // Adds an item without replacing one: the FALSE passed to CreateItem is its replace flag, so
  // removing earlier items of the pair is up to the caller. `collection` must be unlocked, and
  // `session` opened on this connection.
  void createItem(const std::string& collection, const TransferSession& session, const std::string& service,
                  const std::string& account, std::string_view secret) {
    // The name people see in a keyring manager: service "mail" and account "anna" give "mail
    // (anna)". Searching goes by the attributes, not by this label.
    const std::string label = service + " (" + account + ")";
    GVariantBuilder properties;
    g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&properties, "{sv}", "org.freedesktop.Secret.Item.Label",
                          g_variant_new_string(label.c_str()));
    g_variant_builder_add(&properties, "{sv}", "org.freedesktop.Secret.Item.Attributes",
                          attributesValue(service, account));
    const Variant created =
        call(collection, collectionInterface, "CreateItem",
             g_variant_new("(@a{sv}@(oayays)b)", g_variant_builder_end(&properties), session.seal(secret), FALSE),
             "(oo)");
    const char* item = nullptr;
    const char* promptPath = nullptr;
    g_variant_get(created.get(), "(&o&o)", &item, &promptPath);
    // As with a new collection, "/" plus a prompt leaves the outcome to the user: the prompt must
    // end with the path of a real item, or the secret was not stored.
    if (item == noObject && promptPath != noObject) {
      const Variant result = prompt(promptPath);
      if (!g_variant_is_of_type(result.get(), G_VARIANT_TYPE_OBJECT_PATH) ||
          g_variant_get_string(result.get(), nullptr) == noObject) {
        throw Refusal{Failure{Problem::refused, "the keychain did not create the item"}};
      }
    }
  }

  void deleteItem(const std::string& item) {
    // Delete takes no arguments, hence the null parameters. If it returns a prompt, the deletion
    // waits for the user, and a dismissal is thrown from prompt().
    const Variant reply = call(item, itemInterface, "Delete", nullptr, "(o)");
    const char* promptPath = nullptr;
    g_variant_get(reply.get(), "(&o)", &promptPath);
    if (promptPath != noObject) {
      prompt(promptPath);
    }
  }

  std::optional<std::string> secretOf(const std::string& item, const TransferSession& session) {
    const Variant reply = call(item, itemInterface, "GetSecret", g_variant_new("(o)", session.path.c_str()),
                               "((oayays))");
    // The reply is a tuple whose one member is the secret structure; open() expects that inner
    // structure, so it is taken out first.
    const Variant secret(g_variant_get_child_value(reply.get(), 0));
    return session.open(secret.get());
  }

 private:
  // Shows the service's prompt (unlocking, creating a keyring, confirming a
  // deletion) and waits for the user's answer; the prompt's result.
  Variant prompt(std::string_view path) {
    // Filled in by the signal handler through a pointer. `completed` tells an answer from a
    // connection that closed without one.
    struct Outcome {
      bool completed = false;
      bool dismissed = true;
      Variant result;
    } outcome;
    // Only the service itself may answer: the signal is taken from the
    // name's owner and no one else on the bus. The bus, not the service,
    // knows the owner.
    const Variant owner = callTo(messageBusName, messageBusPath, messageBusName, "GetNameOwner",
                                 g_variant_new("(s)", busName), "(s)");
    const char* ownerName = nullptr;
    // The owner is a unique name of the form ":1.42", which the bus assigns to one connection.
    // Subscribing with it as the sender filters out signals from others; if nobody owns the name,
    // the call has already thrown `unavailable`.
    g_variant_get(owner.get(), "(&s)", &ownerName);
    const std::string promptPath(path);

    GDBusConnection* connection = connection_.get();
    // Subscribed before Prompt is called, because the answer could otherwise arrive before anyone
    // listens and the wait would never end. The handler runs on this thread, inside waitForEvent,
    // so `outcome` needs no lock.
    const guint subscription = g_dbus_connection_signal_subscribe(
        connection, ownerName, promptInterface, "Completed", promptPath.c_str(), nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
        [](GDBusConnection*, const char*, const char*, const char*, const char*, GVariant* parameters,
           gpointer data) {
          auto* outcome = static_cast<Outcome*>(data);
          // A signal of another shape is ignored and the wait goes on, as unpacking it with "(bv)"
          // would be invalid.
          if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(bv)"))) {
            return;
          }
          gboolean dismissed = TRUE;
          GVariant* result = nullptr;
          g_variant_get(parameters, "(bv)", &dismissed, &result);
          outcome->completed = true;
          outcome->dismissed = dismissed != FALSE;
          outcome->result.reset(result);
        },
        &outcome, nullptr);
    // Closing the connection wakes the wait below.
    const gulong closedHandler = g_signal_connect(
        connection, "closed", G_CALLBACK(+[](GDBusConnection*, gboolean, GError*, gpointer) {}), nullptr);
    // Declared after `outcome` and so destroyed before it: the subscription is gone, also when
    // Prompt throws, before the memory its handler writes to.
    struct Unsubscribe {
      GDBusConnection* connection;
      guint subscription;
      gulong closedHandler;
      ~Unsubscribe() {
        g_signal_handler_disconnect(connection, closedHandler);
        g_dbus_connection_signal_unsubscribe(connection, subscription);
      }
    } unsubscribe{connection, subscription, closedHandler};

    call(promptPath, promptInterface, "Prompt", g_variant_new("(s)", ""), "()");
    // There is no time limit, since the user may take as long as they like to type a password. The
    // condition is tested after each event because unrelated ones wake the wait too.
    while (!outcome.completed && !g_dbus_connection_is_closed(connection)) {
      context_.waitForEvent();
    }
    if (!outcome.completed) {
      throw Refusal{Failure{Problem::unavailable, "the connection to the keychain closed while it asked the user"}};
    }
    // Reported as `refused` here; callers that know what was asked for rename it through
    // asProblem.
    if (outcome.dismissed) {
      throw Refusal{Failure{Problem::refused, "the request was dismissed"}};
    }
    // The move is needed: `result` is a member of a local, not a local itself, so it would not be
    // moved implicitly, and a unique_ptr cannot be copied.
    return std::move(outcome.result);
  }

  // Must stay before connection_: members are built in this order and destroyed in reverse, so the
  // context is the default before the connection exists and is still there to run what closing it
  // leaves behind.
  CallContext context_;
  std::unique_ptr<GDBusConnection, ConnectionClose> connection_;
};

template <typename Action>
std::optional<Failure> refusalIn(Action&& action) {
  // Refusal does not derive from std::exception and needs its own handler. Other exceptions, such
  // as a failed allocation, become `refused` with their own text, so errors of these kinds do not
  // leave the public calls.
  try {
    action();
    return std::nullopt;
  } catch (const Refusal& refusal) {
    return refusal.failure;
  } catch (const std::exception& error) {
    return Failure{Problem::refused, error.what()};
  }
}

}  // namespace

bool acceptsName(std::string_view name) {
  // Names travel as D-Bus strings, which must be UTF-8 and end at the first zero byte. A name with
  // "mail", a zero byte and "x" would be sent as "mail" and reach another pair's item.
  return name.find('\0') == std::string_view::npos && unicode::isValidUtf8(name);
}

std::optional<Failure> store(std::string_view service, std::string_view account, std::string_view secret) {
  if (!acceptsName(service) || !acceptsName(account)) {
    return Failure{Problem::refused, "the service or account name is not text"};
  }
  const std::string serviceText(service);
  const std::string accountText(account);
  return refusalIn([&] {
    SecretServiceConnection keychain;
    // The session and the unlocked collection come before any deletion, so a failure in either
    // leaves the old item in place. Unlocking first also lets the search below list the old items
    // of that collection as unlocked.
    const TransferSession session = keychain.openSession();
    const std::string collection = keychain.defaultCollection();
    // Replaced by deleting and adding, never by updating in place; whether
    // the deletion worked is not looked at.
    refusalIn([&] {
      for (const auto& item : keychain.search(serviceText, accountText).unlocked) {
        // The inner refusalIn keeps one failed deletion from stopping the others; the outer one
        // keeps a failed search from stopping the new item.
        refusalIn([&] { keychain.deleteItem(item); });
      }
    });
    keychain.createItem(collection, session, serviceText, accountText, secret);
  });
}

// Nothing is returned for a missing item and for any failure alike, so a caller cannot tell a
// dismissed prompt from a pair that was never stored.
std::optional<std::string> lookup(std::string_view service, std::string_view account) {
  if (!acceptsName(service) || !acceptsName(account)) {
    return std::nullopt;
  }
  std::optional<std::string> secret;
  refusalIn([&] {
    SecretServiceConnection keychain;
    auto found = keychain.search(std::string(service), std::string(account));
    // The user is asked to unlock only when no readable item exists: with one unlocked and one
    // locked match, the unlocked one is used without a prompt.
    if (found.unlocked.empty() && !found.locked.empty()) {
      found.unlocked = keychain.unlock(found.locked);
    }
    if (found.unlocked.empty()) {
      return;
    }
    // Opened only once there is an item to read, which spares the key exchange when the pair is
    // unknown. With several matches, the first one listed wins.
    const TransferSession session = keychain.openSession();
    secret = keychain.secretOf(found.unlocked.front(), session);
  });
  return secret;
}

// A pair without items is a success: both lists are empty, nothing throws, and no failure is
// returned.
std::optional<Failure> clear(std::string_view service, std::string_view account) {
  if (!acceptsName(service) || !acceptsName(account)) {
    return Failure{Problem::refused, "the service or account name is not text"};
  }
  return refusalIn([&] {
    SecretServiceConnection keychain;
    auto found = keychain.search(std::string(service), std::string(account));
    bool leftLocked = false;
    if (!found.locked.empty()) {
      const auto unlocked = asProblem(Problem::locked, [&] { return keychain.unlock(found.locked); });
      // Unlocking may succeed in part: with three locked items and two unlocked, 2 < 3 marks one
      // as left behind, while the two are still deleted below.
      leftLocked = unlocked.size() < found.locked.size();
      found.unlocked.insert(found.unlocked.end(), unlocked.begin(), unlocked.end());
    }
    std::optional<Failure> first;
    for (const auto& item : found.unlocked) {
      // A failure does not end the loop, so as many items as possible are removed; only the first
      // failure is kept for the report.
      if (auto failure = refusalIn([&] { keychain.deleteItem(item); }); failure && !first) {
        first = std::move(failure);
      }
    }
    if (first) {
      // Thrown inside the action so that the surrounding refusalIn returns it. A failed deletion
      // takes precedence over an item that stayed locked.
      throw Refusal{*first};
    }
    // An item that stays locked cannot be removed: it is still there.
    if (leftLocked) {
      throw Refusal{Failure{Problem::locked, "an item of the pair stays locked"}};
    }
  });
}

}  // namespace vorn::secretService
