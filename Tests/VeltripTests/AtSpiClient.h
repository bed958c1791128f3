#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

namespace veltrip::testing {

// A client of the desktop's accessibility bus (AT-SPI), as a screen reader or an automation tool
// is: it finds applications, windows and controls by role and name over D-Bus, reads their states,
// runs their actions and sets their text. The app it talks to may be the test's own process, which
// answers only while its event loop turns: every call waits for its answer with the caller's
// event loop turning, up to a ceiling a heavily loaded machine meets.
class AtSpiClient {
public:
    // An accessible object: the bus name of its application and its object path.
    struct Object {
        QString service;
        QString path;

        bool operator==(const Object&) const = default;
    };

    // States as AT-SPI numbers them.
    enum class State : unsigned {
        checked = 4,
        enabled = 8,
        focused = 12,
        selected = 23,
        sensitive = 24,
        showing = 25
    };

    // Asks the session bus for the accessibility bus and connects to it; `turn` runs one turn of
    // the caller's event loop.
    explicit AtSpiClient(std::function<void()> turn);
    ~AtSpiClient();
    AtSpiClient(const AtSpiClient&) = delete;
    AtSpiClient& operator=(const AtSpiClient&) = delete;

    bool connected() const { return connection_.isConnected(); }

    // Tells the registry what this client listens to (as a screen reader does on start), so that
    // applications send those events.
    void listenTo(const QStringList& events);

    // The applications the registry knows.
    std::vector<Object> applications();
    QString name(const Object& object);
    QString description(const Object& object);
    QString roleName(const Object& object);
    std::vector<Object> children(const Object& object);
    bool has(const Object& object, State state);
    QStringList actions(const Object& object);
    // Runs the action of that name; false when the object has none of that name or it failed.
    bool act(const Object& object, const QString& action);
    QString text(const Object& object);
    // Where the object is on the screen; empty when it tells no place.
    QRect extents(const Object& object);
    bool setText(const Object& object, const QString& text);

    // The first object at or under `root`, breadth first, with that role and name (and that state,
    // when one is given); an empty name matches any.
    std::optional<Object> find(const Object& root, const QString& roleName, const QString& name,
                               std::optional<State> having = std::nullopt);
    // Looks again until one shows up or `milliseconds` have passed.
    std::optional<Object> waitFor(const Object& root, const QString& roleName, const QString& name,
                                  int milliseconds);
    // Across every application.
    std::optional<Object> findAnywhere(const QString& roleName, const QString& name);

private:
    // The answer, or an error message when none came.
    QDBusMessage call(const Object& object, const QString& interface, const QString& method,
                      const QVariantList& arguments = {});
    QVariant property(const Object& object, const QString& interface, const QString& name);

    std::function<void()> turn_;
    QDBusConnection connection_;
};

} // namespace veltrip::testing
