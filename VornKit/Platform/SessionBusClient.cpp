/*
 * Keeps one connection to the session bus, made on first use and replaced when the environment
 * names another bus or the connection has closed. Public calls validate their names, take a
 * counted reference from State::acquire() and talk to the bus without holding the state's mutex.
 * Incoming signals pass from filterMessage() on GLib's worker thread through a queue to a delivery
 * thread, which runs the handlers. Subscriptions and held names are recorded in State under ids,
 * so that a new connection can register them again and a Token can undo its own entry.
 */
#include "VornKit/Platform/SessionBusClient.h"

#include "VornKit/Platform/SessionBus.h"

#include <gio/gio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace vorn {
namespace {

// A bus that does not answer within this time is taken as absent; the
// daemon answers its own methods at once.
constexpr gint busCallTimeoutMilliseconds = 2000;

constexpr const char* busName = "org.freedesktop.DBus";
constexpr const char* busPath = "/org/freedesktop/DBus";

// GLib requires well-formed names when a message is built. None of the three syntaxes allows a
// quote, so matchRule() can insert the names unescaped.
bool isValidSignalAddress(const DBusSignalAddress& address) {
  return g_variant_is_object_path(address.objectPath.c_str()) &&
         g_dbus_is_interface_name(address.interfaceName.c_str()) &&
         g_dbus_is_member_name(address.memberName.c_str());
}

// Adding and removing a rule both build it here, since the bus removes a rule only when it equals
// one that was added.
std::string matchRule(const DBusSignalAddress& address) {
  return "type='signal',path='" + address.objectPath + "',interface='" + address.interfaceName + "',member='" +
         address.memberName + "'";
}

// Unique names such as ":1.42" are handed out by the bus itself and can be neither requested nor
// activated.
bool isWellKnownName(const std::string& name) { return g_dbus_is_name(name.c_str()) && !g_dbus_is_unique_name(name.c_str()); }

// A method of the bus daemon itself; the reply, or nothing.
GVariant* callBus(GDBusConnection* connection, const char* method, GVariant* parameters, const char* replyType) {
  GError* error = nullptr;
  // A reply of another type than `replyType` counts as an error, so callers can unpack a reply
  // without checking its shape. The parameters are consumed by the call; the reply belongs to the
  // caller.
  GVariant* reply = g_dbus_connection_call_sync(connection, busName, busPath, busName, method, parameters,
                                                replyType != nullptr ? G_VARIANT_TYPE(replyType) : nullptr,
                                                G_DBUS_CALL_FLAGS_NONE, busCallTimeoutMilliseconds, nullptr, &error);
  g_clear_error(&error);
  return reply;
}

// Queues the message for GLib's worker thread; with `flush`, waits until it
// has left the process.
bool sendMessage(GDBusConnection* connection, GDBusMessage* message, bool flush) {
  // Takes over the caller's reference to the message whether or not sending succeeds; the caller
  // must not use it afterwards.
  GError* error = nullptr;
  bool sent = g_dbus_connection_send_message(connection, message, G_DBUS_SEND_MESSAGE_FLAGS_NONE, nullptr, &error) != FALSE;
  g_clear_error(&error);
  if (sent && flush) {
    sent = g_dbus_connection_flush_sync(connection, nullptr, &error) != FALSE;
    g_clear_error(&error);
  }
  g_object_unref(message);
  return sent;
}

// Holds a reference to a connection for one call.
class ConnectionReference {
 public:
  // Adopts a reference that has already been counted and adds none, hence the g_object_ref at the
  // places that create one.
  explicit ConnectionReference(GDBusConnection* connection = nullptr) : connection_(connection) {}
  // Emptying the source leaves exactly one object to release the reference.
  ConnectionReference(ConnectionReference&& other) noexcept : connection_(std::exchange(other.connection_, nullptr)) {}
  ConnectionReference& operator=(ConnectionReference&&) = delete;
  ConnectionReference(const ConnectionReference&) = delete;
  ~ConnectionReference() {
    if (connection_ != nullptr) {
      g_object_unref(connection_);
    }
  }
  GDBusConnection* get() const { return connection_; }
  explicit operator bool() const { return connection_ != nullptr; }

 private:
  GDBusConnection* connection_;
};

}  // namespace

// Owned by the client through a shared pointer. Tokens and the connection's filter hold weak
// pointers, so neither keeps it alive after the client is gone.
struct SessionBusClient::State : std::enable_shared_from_this<State> {
  // Shared, because a delivery may still hold a copy after the subscription has been erased;
  // `active` then tells it to skip the call.
  struct Handler {
    SignalHandler function;
    bool active = true;  // guarded by deliveryMutex
  };
  struct Subscription {
    DBusSignalAddress address;
    std::shared_ptr<Handler> handler;
  };
  struct Delivery {
    DBusSignalAddress address;
    // Present only when the signal's body is exactly one string.
    std::optional<std::string> argument;
  };

  // The connection and what lives on it. Never held across a call to the bus:
  // the connection's filter takes it on GLib's worker thread.
  std::mutex mutex;
  GDBusConnection* connection = nullptr;
  guint filter = 0;
  // The address `connection` was opened with; acquire() compares it with the environment to notice
  // a different bus.
  std::string address;
  // Never cleared again: from then on acquire() returns nothing.
  bool shutDown = false;
  // Starts at 1 because id 0 marks an empty Token. Subscriptions and names draw from the same
  // counter.
  uint64_t nextId = 1;
  // Ordered by id, so handlers of the same signal run in the order they subscribed.
  std::map<uint64_t, Subscription> subscriptions;
  std::map<uint64_t, std::string> heldNames;

  // Guards the queue and `stopping`. It is taken after `mutex` has been released, never inside it,
  // so the two cannot deadlock.
  std::mutex queueMutex;
  std::condition_variable queueChanged;
  std::deque<Delivery> queue;
  bool stopping = false;
  std::thread deliveryThread;
  // Lets unsubscribe() and shutdown() recognize that they were called from inside a handler.
  std::thread::id deliveryThreadId;
  // Held while a handler runs, so that removing a subscription waits for it.
  std::mutex deliveryMutex;

  // The connection as it stands, without opening one. Cleanup uses this: match rules and names end
  // with their connection, so a new one would have nothing to remove.
  ConnectionReference currentConnection() {
    std::lock_guard lock(mutex);
    if (connection == nullptr || g_dbus_connection_is_closed(connection)) {
      return ConnectionReference();
    }
    // The extra reference keeps the object valid for the caller even if another thread retires the
    // connection meanwhile.
    return ConnectionReference(G_DBUS_CONNECTION(g_object_ref(connection)));
  }

  // The connection to the bus the environment names now, connecting (and
  // renewing subscriptions and held names) when needed.
  ConnectionReference acquire() {
    const auto wanted = sessionBusAddress();
    std::unique_lock lock(mutex);
    if (shutDown) {
      return ConnectionReference();
    }
    if (wanted && connection != nullptr && address == *wanted && !g_dbus_connection_is_closed(connection)) {
      return ConnectionReference(G_DBUS_CONNECTION(g_object_ref(connection)));
    }
    // Detached under the lock so that only one thread retires it. The retiring itself waits on the
    // bus and therefore happens after unlocking.
    GDBusConnection* old = std::exchange(connection, nullptr);
    const guint oldFilter = std::exchange(filter, 0);
    address.clear();
    lock.unlock();
    retire(old, oldFilter);
    // Subscriptions and names stay recorded and are registered once a bus can be reached again.
    if (!wanted) {
      return ConnectionReference();
    }

    GError* error = nullptr;
    GDBusConnection* fresh = g_dbus_connection_new_for_address_sync(
        wanted->c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    g_clear_error(&error);
    if (fresh == nullptr) {
      return ConnectionReference();
    }
    g_dbus_connection_set_exit_on_close(fresh, FALSE);
    // The filter gets a heap-allocated weak pointer, which GLib deletes with the filter. A strong
    // one would form a cycle in which the state and its connection keep each other alive.
    auto* box = new std::weak_ptr<State>(weak_from_this());
    const guint freshFilter = g_dbus_connection_add_filter(
        fresh, &State::filterMessage, box, [](gpointer data) { delete static_cast<std::weak_ptr<State>*>(data); });

    lock.lock();
    if (shutDown || connection != nullptr) {
      // Shut down, or another thread connected meanwhile: use its connection.
      ConnectionReference winner(connection != nullptr && !shutDown ? G_DBUS_CONNECTION(g_object_ref(connection))
                                                                     : nullptr);
      lock.unlock();
      retire(fresh, freshFilter);
      return winner;
    }
    connection = fresh;
    filter = freshFilter;
    address = *wanted;
    // Copied under the lock because registering them waits for replies from the bus, during which
    // the maps may change.
    std::vector<DBusSignalAddress> rules;
    for (const auto& [id, subscription] : subscriptions) {
      rules.push_back(subscription.address);
    }
    std::vector<std::string> names;
    for (const auto& [id, name] : heldNames) {
      names.push_back(name);
    }
    lock.unlock();
    for (const auto& rule : rules) {
      addMatch(fresh, rule);
    }
    for (const auto& name : names) {
      requestName(fresh, name);
    }
    return ConnectionReference(G_DBUS_CONNECTION(g_object_ref(fresh)));
  }

  // Takes over the state's reference; null is allowed. The filter goes first so that the old bus
  // delivers nothing more, and the flush comes before the close so that posted signals still
  // leave.
  static void retire(GDBusConnection* old, guint oldFilter) {
    if (old == nullptr) {
      return;
    }
    g_dbus_connection_remove_filter(old, oldFilter);
    GError* error = nullptr;
    g_dbus_connection_flush_sync(old, nullptr, &error);
    g_clear_error(&error);
    g_dbus_connection_close_sync(old, nullptr, &error);
    g_clear_error(&error);
    g_object_unref(old);
  }

  static void addMatch(GDBusConnection* on, const DBusSignalAddress& rule) {
    if (GVariant* reply = callBus(on, "AddMatch", g_variant_new("(s)", matchRule(rule).c_str()), nullptr)) {
      g_variant_unref(reply);
    }
  }

  // True when this connection owns the name afterwards, including when it already did. The flag
  // makes the bus refuse a taken name at once instead of queueing us for it, so another owner
  // gives reply 3 and false.
  static bool requestName(GDBusConnection* on, const std::string& name) {
    constexpr guint32 doNotQueue = 4;
    constexpr guint32 primaryOwner = 1;
    constexpr guint32 alreadyOwner = 4;
    GVariant* reply = callBus(on, "RequestName", g_variant_new("(su)", name.c_str(), doNotQueue), "(u)");
    if (reply == nullptr) {
      return false;
    }
    guint32 code = 0;
    g_variant_get(reply, "(u)", &code);
    g_variant_unref(reply);
    return code == primaryOwner || code == alreadyOwner;
  }

  // On GLib's worker thread, for every message of the connection.
  static GDBusMessage* filterMessage(GDBusConnection*, GDBusMessage* message, gboolean incoming, gpointer data) {
    // Filters also see outgoing messages and method replies. Returning the message hands it on
    // unchanged.
    if (!incoming || g_dbus_message_get_message_type(message) != G_DBUS_MESSAGE_TYPE_SIGNAL) {
      return message;
    }
    // Held as a strong pointer for the rest of the call, so the state cannot disappear while the
    // signal is queued.
    const auto state = static_cast<std::weak_ptr<State>*>(data)->lock();
    const char* path = g_dbus_message_get_path(message);
    const char* interface = g_dbus_message_get_interface(message);
    const char* member = g_dbus_message_get_member(message);
    if (!state || path == nullptr || interface == nullptr || member == nullptr) {
      return message;
    }
    std::optional<std::string> argument;
    // Any other body, such as two strings or none, still delivers the signal but without an
    // argument. The text is borrowed from the message and copied by the assignment.
    if (GVariant* body = g_dbus_message_get_body(message); body != nullptr && g_variant_is_of_type(body, G_VARIANT_TYPE("(s)"))) {
      const gchar* text = nullptr;
      g_variant_get(body, "(&s)", &text);
      argument = text;
    }
    state->enqueue(DBusSignalAddress{path, interface, member}, std::move(argument));
    return message;
  }

  void enqueue(DBusSignalAddress signal, std::optional<std::string> argument) {
    {
      std::lock_guard lock(mutex);
      // Dropped here if nobody subscribed, because the bus also sends signals nobody asked for,
      // such as NameAcquired, and these need not wake the delivery thread.
      const bool wanted = std::any_of(subscriptions.begin(), subscriptions.end(),
                                      [&](const auto& entry) { return entry.second.address == signal; });
      if (!wanted) {
        return;
      }
    }
    {
      std::lock_guard lock(queueMutex);
      queue.push_back(Delivery{std::move(signal), std::move(argument)});
    }
    queueChanged.notify_one();
  }

  // Called on every subscription, but only the first starts the thread; a client that never
  // subscribes has none.
  void startDelivery() {
    std::lock_guard lock(queueMutex);
    if (deliveryThread.joinable() || stopping) {
      return;
    }
    deliveryThread = std::thread([this] { deliver(); });
    deliveryThreadId = deliveryThread.get_id();
  }

  void deliver() {
    while (true) {
      Delivery next;
      {
        std::unique_lock lock(queueMutex);
        // Stopping wins over pending work: deliveries still queued at that point are dropped.
        queueChanged.wait(lock, [&] { return stopping || !queue.empty(); });
        if (stopping) {
          return;
        }
        next = std::move(queue.front());
        queue.pop_front();
      }
      // Looked up at delivery, not at arrival, so a subscription removed in between gets nothing.
      // Copying them frees `mutex` before the handlers run, which lets a handler call the client.
      std::vector<std::shared_ptr<Handler>> handlers;
      {
        std::lock_guard lock(mutex);
        for (const auto& [id, subscription] : subscriptions) {
          if (subscription.address == next.address) {
            handlers.push_back(subscription.handler);
          }
        }
      }
      for (const auto& handler : handlers) {
        // Locked anew for each handler, so that an unsubscribe waiting on another thread can get
        // in between two of them.
        std::lock_guard call(deliveryMutex);
        // The subscription may have been removed after the handlers were copied.
        if (!handler->active) {
          continue;
        }
        try {
          handler->function(next.argument);
        } catch (...) {
          // A handler's failure is its own; the next delivery still comes.
        }
      }
    }
  }

  // Erasing stops later deliveries from finding the handler, and clearing `active` stops one that
  // has already copied it. Called from another thread, this waits for a running handler, so the
  // caller must not hold a lock that the handler needs.
  void unsubscribe(uint64_t id) {
    std::shared_ptr<Handler> handler;
    DBusSignalAddress signal;
    {
      std::lock_guard lock(mutex);
      const auto found = subscriptions.find(id);
      if (found == subscriptions.end()) {
        return;
      }
      handler = found->second.handler;
      signal = found->second.address;
      subscriptions.erase(found);
    }
    if (std::this_thread::get_id() == deliveryThreadId) {
      handler->active = false;  // inside a handler: deliveryMutex is ours already
    } else {
      std::lock_guard call(deliveryMutex);
      handler->active = false;
    }
    if (const auto on = currentConnection()) {
      // The bus drops one equal rule per call, so other subscriptions to the same signal keep
      // theirs.
      if (GVariant* reply = callBus(on.get(), "RemoveMatch", g_variant_new("(s)", matchRule(signal).c_str()), nullptr)) {
        g_variant_unref(reply);
      }
    }
  }

  void releaseName(uint64_t id) {
    std::string name;
    {
      std::lock_guard lock(mutex);
      const auto found = heldNames.find(id);
      if (found == heldNames.end()) {
        return;
      }
      name = std::move(found->second);
      // Forgotten before the bus is asked, so that a reconnect in the meantime does not request
      // the name again.
      heldNames.erase(found);
    }
    if (const auto on = currentConnection()) {
      if (GVariant* reply = callBus(on.get(), "ReleaseName", g_variant_new("(s)", name.c_str()), "(u)")) {
        g_variant_unref(reply);
      }
    }
  }

  // Setting `shutDown` under the lock also covers an acquire() that is connecting right now: it
  // finds the flag when it locks again and retires its own connection.
  void shutdown() {
    GDBusConnection* old = nullptr;
    guint oldFilter = 0;
    {
      std::lock_guard lock(mutex);
      shutDown = true;
      old = std::exchange(connection, nullptr);
      oldFilter = std::exchange(filter, 0);
    }
    retire(old, oldFilter);
    {
      std::lock_guard lock(queueMutex);
      // Set under queueMutex, otherwise the delivery thread could check the condition, miss the
      // change and sleep through the notification.
      stopping = true;
    }
    queueChanged.notify_all();
    if (deliveryThread.joinable()) {
      if (std::this_thread::get_id() == deliveryThreadId) {
        deliveryThread.detach();
      } else {
        deliveryThread.join();
      }
    }
  }
};

// The source is left with id 0, so its destructor undoes nothing.
SessionBusClient::Token::Token(Token&& other) noexcept
    : state_(std::move(other.state_)), kind_(other.kind_), id_(std::exchange(other.id_, 0)) {}

SessionBusClient::Token& SessionBusClient::Token::operator=(Token&& other) noexcept {
  if (this != &other) {
    // Gives up the registration held so far before taking the other one. Without the self check a
    // self-move would lose its own.
    reset();
    state_ = std::move(other.state_);
    kind_ = other.kind_;
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

SessionBusClient::Token::~Token() { reset(); }

void SessionBusClient::Token::reset() {
  // Cleared first, so a repeated reset() finds 0 and does nothing.
  const uint64_t id = std::exchange(id_, 0);
  if (id == 0) {
    return;
  }
  // Once the client is gone there is nothing to undo, as its connection was closed with it.
  if (const auto state = state_.lock()) {
    if (kind_ == Kind::subscription) {
      state->unsubscribe(id);
    } else {
      state->releaseName(id);
    }
  }
  state_.reset();
}

SessionBusClient::SessionBusClient() : state_(std::make_shared<State>()) {}

SessionBusClient::~SessionBusClient() { state_->shutdown(); }

const std::shared_ptr<SessionBusClient>& SessionBusClient::shared() {
  // Kept for the whole process: its delivery thread may still be handing
  // out a signal while the process ends. What it posted last still leaves.
  static const auto* client = [] {
    auto* made = new std::shared_ptr<SessionBusClient>(new SessionBusClient());
    std::atexit([] { shared()->flush(); });
    return made;
  }();
  return *client;
}

// Does not connect: with no open connection nothing can be waiting to leave.
void SessionBusClient::flush() {
  if (const auto connection = state_->currentConnection()) {
    GError* error = nullptr;
    g_dbus_connection_flush_sync(connection.get(), nullptr, &error);
    g_clear_error(&error);
  }
}

std::shared_ptr<SessionBusClient> SessionBusClient::create() {
  return std::shared_ptr<SessionBusClient>(new SessionBusClient());
}

// Tries to connect when there is no usable connection, so it may wait and has the same effects as
// any other call.
bool SessionBusClient::isConnected() { return static_cast<bool>(state_->acquire()); }

bool SessionBusClient::emitSignal(const DBusSignalAddress& address, const std::optional<std::string>& argument) {
  // D-Bus strings must be UTF-8, and the argument is passed on as a C string, so a NUL inside
  // would cut it short.
  if (!isValidSignalAddress(address) || (argument && !g_utf8_validate(argument->data(), static_cast<gssize>(argument->size()), nullptr)) ||
      (argument && argument->find('\0') != std::string::npos)) {
    return false;
  }
  const auto connection = state_->acquire();
  if (!connection) {
    return false;
  }
  GDBusMessage* message =
      g_dbus_message_new_signal(address.objectPath.c_str(), address.interfaceName.c_str(), address.memberName.c_str());
  if (argument) {
    // The message takes over the newly made body, which is therefore not released here.
    g_dbus_message_set_body(message, g_variant_new("(s)", argument->c_str()));
  }
  // Signals are not waited for: one connection keeps their order, and what
  // is still queued is flushed when the client closes or the process ends.
  return sendMessage(connection.get(), message, false);
}

SessionBusClient::Token SessionBusClient::subscribe(const DBusSignalAddress& address, SignalHandler handler) {
  if (!isValidSignalAddress(address) || !handler) {
    return Token();
  }
  // The thread and the recorded entry come before the match rule: a signal may arrive as soon as
  // the rule exists, and enqueue() drops those without a subscription.
  state_->startDelivery();
  uint64_t id = 0;
  {
    std::lock_guard lock(state_->mutex);
    id = state_->nextId++;
    state_->subscriptions.emplace(
        id, State::Subscription{address, std::make_shared<State::Handler>(State::Handler{std::move(handler), true})});
  }
  // Without a bus the subscription waits: the next call that finds one
  // renews it there.
  if (const auto connection = state_->acquire()) {
    State::addMatch(connection.get(), address);
  }
  return Token(state_, Token::Kind::subscription, id);
}

std::vector<std::string> SessionBusClient::listNames() {
  std::vector<std::string> names;
  const auto connection = state_->acquire();
  if (!connection) {
    return names;
  }
  // The reply holds unique names such as ":1.42" beside the well-known ones.
  GVariant* reply = callBus(connection.get(), "ListNames", nullptr, "(as)");
  if (reply == nullptr) {
    return names;
  }
  GVariantIter* iterator = nullptr;
  g_variant_get(reply, "(as)", &iterator);
  const gchar* name = nullptr;
  // Each name is borrowed from the reply and must be copied before the reply is released below.
  while (g_variant_iter_next(iterator, "&s", &name)) {
    names.emplace_back(name);
  }
  g_variant_iter_free(iterator);
  g_variant_unref(reply);
  return names;
}

std::optional<uid_t> SessionBusClient::unixUser(const std::string& name) {
  if (!g_dbus_is_name(name.c_str())) {
    return std::nullopt;
  }
  const auto connection = state_->acquire();
  if (!connection) {
    return std::nullopt;
  }
  GVariant* reply = callBus(connection.get(), "GetConnectionUnixUser", g_variant_new("(s)", name.c_str()), "(u)");
  // The daemon answers with an error when nobody owns the name, which ends here like a timeout.
  if (reply == nullptr) {
    return std::nullopt;
  }
  guint32 user = 0;
  g_variant_get(reply, "(u)", &user);
  g_variant_unref(reply);
  return static_cast<uid_t>(user);
}

// True means that the message has left the process, not that the application came forward; no
// reply is requested.
bool SessionBusClient::activateApplication(const std::string& name, bool startIfNeeded) {
  if (!isWellKnownName(name)) {
    return false;
  }
  const std::string path = applicationObjectPath(name);
  if (!g_variant_is_object_path(path.c_str())) {
    return false;
  }
  const auto connection = state_->acquire();
  if (!connection) {
    return false;
  }
  GDBusMessage* message = g_dbus_message_new_method_call(name.c_str(), path.c_str(), "org.freedesktop.Application", "Activate");
  // Activate takes one dictionary of platform data, sent empty. With no elements to infer it from,
  // the array's type must be given.
  g_dbus_message_set_body(message, g_variant_new("(@a{sv})", g_variant_new_array(G_VARIANT_TYPE("{sv}"), nullptr, 0)));
  // Without NO_AUTO_START the bus would start the service when nobody holds the name.
  g_dbus_message_set_flags(message, static_cast<GDBusMessageFlags>(
                                        G_DBUS_MESSAGE_FLAGS_NO_REPLY_EXPECTED |
                                        (startIfNeeded ? G_DBUS_MESSAGE_FLAGS_NONE : G_DBUS_MESSAGE_FLAGS_NO_AUTO_START)));
  return sendMessage(connection.get(), message, true);
}

bool SessionBusClient::startService(const std::string& name) {
  if (!isWellKnownName(name)) {
    return false;
  }
  const auto connection = state_->acquire();
  if (!connection) {
    return false;
  }
  GDBusMessage* message = g_dbus_message_new_method_call(busName, busPath, busName, "StartServiceByName");
  // The second argument is the method's flags, passed as guint32 because the variadic call needs
  // the exact width.
  g_dbus_message_set_body(message, g_variant_new("(su)", name.c_str(), guint32{0}));
  g_dbus_message_set_flags(message, G_DBUS_MESSAGE_FLAGS_NO_REPLY_EXPECTED);
  return sendMessage(connection.get(), message, true);
}

SessionBusClient::Token SessionBusClient::holdName(const std::string& name) {
  if (!isWellKnownName(name)) {
    return Token();
  }
  const auto connection = state_->acquire();
  // Unlike a subscription, a name is recorded only once the bus has granted it, so a refused name
  // is not requested again on a later connection.
  if (!connection || !State::requestName(connection.get(), name)) {
    return Token();
  }
  uint64_t id = 0;
  {
    std::lock_guard lock(state_->mutex);
    id = state_->nextId++;
    state_->heldNames.emplace(id, name);
  }
  return Token(state_, Token::Kind::name, id);
}

// "com.velmora.tindle-kit" becomes "/com/velmora/tindle_kit"; hyphens are replaced because object
// paths do not allow them.
std::string applicationObjectPath(std::string_view name) {
  std::string path = "/";
  for (const char character : name) {
    path.push_back(character == '.' ? '/' : character == '-' ? '_' : character);
  }
  return path;
}

}  // namespace vorn
