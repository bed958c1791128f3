#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace veltrip {

// A named set of typed settings shared between processes: one JSON file per suite in
// $XDG_CONFIG_HOME/veltrip/<name>.json. Every read goes to the file, so one process sees another's
// write at once; every write is a read-modify-write under flock, replaced by an atomic rename, so two
// processes writing different keys at the same time lose nothing. A snapshot is read once and then
// answers from memory, for a reader that needs several keys as they stood at one moment.
//
// Nothing stored is dropped unseen: a write over a file that cannot be read sets the file aside as
// "<file>.unreadable-<time>" first, and a value that cannot be read is kept, as its JSON text, under
// "<key>.unreadable"; each is told to the suite's notice.
class DefaultsSuite {
public:
    using Data = std::vector<std::uint8_t>;
    using Value = std::variant<bool, std::int64_t, double, std::string, std::vector<std::string>, Data>;
    using Values = std::map<std::string, Value>;
    // Hears one line per thing set aside.
    using Notice = std::function<void(const std::string& line)>;

    explicit DefaultsSuite(std::string name, Notice notice = {});
    // A suite stored in an explicit file, for callers that keep one beside their own data.
    static DefaultsSuite atPath(std::string filePath, Notice notice = {});

    const std::string& filePath() const { return filePath_; }

    // The same suite with its values read now, once; its reads never go to the file again, and its
    // writes go to the file and to the snapshot alike.
    DefaultsSuite snapshot() const;
    bool isSnapshot() const { return snapshot_ != nullptr; }

    Values all() const;
    std::optional<Value> value(const std::string& key) const;
    bool contains(const std::string& key) const { return value(key).has_value(); }

    // Reads the way a defaults system reads a Bool: absent is false, a number is true when not zero,
    // a text is true when it is "true", "yes" or a non-zero number.
    bool boolValue(const std::string& key) const;
    std::optional<std::int64_t> integer(const std::string& key) const;
    // Integers read as doubles too.
    std::optional<double> doubleValue(const std::string& key) const;
    std::optional<std::string> string(const std::string& key) const;
    std::optional<std::vector<std::string>> stringList(const std::string& key) const;
    std::optional<Data> data(const std::string& key) const;
    // Hands the data under `key` to `reader` without a copy of it where the suite holds it already (a
    // snapshot); false, without calling `reader`, when the key holds no data.
    bool readData(const std::string& key, const std::function<void(std::string_view bytes)>& reader) const;

    // Writers report whether the file was written.
    bool set(const std::string& key, Value value);
    bool remove(const std::string& key);
    // Several changes in one locked read-modify-write.
    bool update(const std::function<void(Values&)>& change);

private:
    DefaultsSuite(std::string filePath, Notice notice, int);
    void tell(const std::string& line) const;
    std::string filePath_;
    Notice notice_;
    std::shared_ptr<const Values> snapshot_;
};

} // namespace veltrip
