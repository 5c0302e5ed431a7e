#pragma once
// The user's D-Bus session bus as the suite layer uses it: broadcast signals
// out and in, the owners of well-known names and the user each runs as,
// method calls that want no reply, and names held while a token lives.
//
// A client has a private connection of its own (never GLib's shared one, so
// a lost bus cannot end the process), made on first use from
// $DBUS_SESSION_BUS_ADDRESS, else the socket $XDG_RUNTIME_DIR/bus; it never
// starts a bus. When the address changes or the connection closes, the next
// call connects again and renews its subscriptions and held names there.
// Without a bus every call fails quietly: emitting sends nothing and
// subscriptions never fire.
//
// Thread-safe. Signal handlers run on the client's delivery thread, one at a
// time, in arrival order. Once a Subscription is reset or destroyed its
// handler is not running and never runs again (from the handler itself it
// only stops later deliveries). A client outlives its tokens' effects: a
// token that outlives its client does nothing.

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

// Where a broadcast signal is addressed on the bus.
struct DBusSignalAddress {
  std::string objectPath;
  std::string interfaceName;
  std::string memberName;

  friend bool operator==(const DBusSignalAddress&, const DBusSignalAddress&) = default;
};

class SessionBusClient {
 public:
  struct State;
  // The handler's argument is the signal's one string argument, or nothing
  // for a signal without one.
  using SignalHandler = std::function<void(const std::optional<std::string>& argument)>;

  // Removes its subscription (or releases its name) when destroyed or reset.
  class Token {
   public:
    Token() = default;
    Token(Token&& other) noexcept;
    Token& operator=(Token&& other) noexcept;
    Token(const Token&) = delete;
    Token& operator=(const Token&) = delete;
    ~Token();
    void reset();
    // Whether the token holds anything (a held name: whether it was granted).
    explicit operator bool() const { return id_ != 0; }

   private:
    friend class SessionBusClient;
    enum class Kind { subscription, name };
    Token(std::weak_ptr<State> state, Kind kind, uint64_t id) : state_(std::move(state)), kind_(kind), id_(id) {}
    std::weak_ptr<State> state_;
    Kind kind_ = Kind::subscription;
    uint64_t id_ = 0;
  };

  // The process's client.
  static const std::shared_ptr<SessionBusClient>& shared();
  // A client with a connection of its own, as another process would have.
  static std::shared_ptr<SessionBusClient> create();

  SessionBusClient(const SessionBusClient&) = delete;
  SessionBusClient& operator=(const SessionBusClient&) = delete;
  ~SessionBusClient();

  // Whether a session bus answers now (connecting when needed).
  bool isConnected();

  // Broadcasts the signal, with one string argument when given. It leaves
  // the process right after, in the order of the calls; a client that closes
  // (and the process's client when the process ends) sends what is still
  // queued first. False when nothing was sent.
  bool emitSignal(const DBusSignalAddress& address, const std::optional<std::string>& argument);
  // Waits until everything queued has left the process.
  void flush();
  [[nodiscard]] Token subscribe(const DBusSignalAddress& address, SignalHandler handler);

  // The names on the bus, unique and well-known; empty without a bus.
  std::vector<std::string> listNames();
  // The user the owner of `busName` runs as; nothing when the name has no
  // owner or the bus cannot say.
  std::optional<uid_t> unixUser(const std::string& busName);

  // org.freedesktop.Application.Activate with empty platform data, sent to
  // `busName` without waiting for a reply; `startIfNeeded` lets the bus
  // start the application's D-Bus service first. False when nothing was sent.
  bool activateApplication(const std::string& busName, bool startIfNeeded);
  // Asks the bus to start the service behind `busName`, without waiting.
  bool startService(const std::string& busName);

  // Holds `busName` (never queued behind another owner) until the token
  // goes; an empty token when the bus refused it or there is no bus.
  [[nodiscard]] Token holdName(const std::string& busName);

 private:
  SessionBusClient();
  std::shared_ptr<State> state_;
};

// The object path of an application's bus name, as the desktop's
// application interface places it: "/" and the name with "." as "/" and
// "-" as "_" ("com.velmora.tindle" → "/com/velmora/tindle").
std::string applicationObjectPath(std::string_view busName);

}  // namespace vorn
