#include "VeltripPlatform/DefaultsSuite.h"

#include "VeltripPlatform/FileLock.h"
#include "VeltripPlatform/FileWrite.h"
#include "VeltripPlatform/JsonText.h"
#include "VeltripPlatform/XdgPaths.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <set>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <variant>

namespace veltrip {

namespace {

using json = nlohmann::json;

constexpr char base64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string base64Encode(const DefaultsSuite::Data& bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        std::uint32_t chunk = std::uint32_t(bytes[i]) << 16;
        if (i + 1 < bytes.size())
            chunk |= std::uint32_t(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size())
            chunk |= bytes[i + 2];
        out += base64Alphabet[(chunk >> 18) & 63];
        out += base64Alphabet[(chunk >> 12) & 63];
        out += i + 1 < bytes.size() ? base64Alphabet[(chunk >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? base64Alphabet[chunk & 63] : '=';
    }
    return out;
}

// Each byte's six bits, already where they stand in a group of four (`shift` 18, 12, 6 or 0), so that
// a group decodes with three ORs; a byte outside the alphabet sets a bit no valid group sets.
constexpr std::uint32_t outsideAlphabet = 1u << 24;
template <int shift>
constexpr std::array<std::uint32_t, 256> base64Values = [] {
    std::array<std::uint32_t, 256> values{};
    values.fill(outsideAlphabet);
    for (std::uint32_t i = 0; i < 64; ++i)
        values[static_cast<unsigned char>(base64Alphabet[i])] = i << shift;
    return values;
}();

// Everything up to the first "=" is decoded; a byte outside the alphabet spoils the whole value.
std::optional<DefaultsSuite::Data> base64Decode(std::string_view text) {
    const std::size_t end = std::min(text.find('='), text.size());
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    DefaultsSuite::Data out(end / 4 * 3 + 3);
    std::uint8_t* written = out.data();
    const auto group = [in](std::size_t at) {
        return base64Values<18>[in[at]] | base64Values<12>[in[at + 1]] | base64Values<6>[in[at + 2]] |
               base64Values<0>[in[at + 3]];
    };
    std::size_t i = 0;
    // Two groups at a time, their six bytes written as one word: the two bytes written past them are
    // room the output has (the next group's, or the three bytes at its end).
    for (; i + 8 <= end; i += 8) {
        const std::uint32_t first = group(i);
        const std::uint32_t second = group(i + 4);
        if ((first | second) & outsideAlphabet)
            return std::nullopt;
        std::uint64_t bytes = std::uint64_t(first) << 40 | std::uint64_t(second) << 16;
        if constexpr (std::endian::native == std::endian::little)
            bytes = __builtin_bswap64(bytes);
        std::memcpy(written, &bytes, 8);
        written += 6;
    }
    for (; i + 4 <= end; i += 4) {
        const std::uint32_t chunk = group(i);
        if (chunk & outsideAlphabet)
            return std::nullopt;
        written[0] = std::uint8_t(chunk >> 16);
        written[1] = std::uint8_t(chunk >> 8);
        written[2] = std::uint8_t(chunk);
        written += 3;
    }
    std::uint32_t buffer = 0;
    int bits = 0;
    for (; i < end; ++i) {
        const std::uint32_t value = base64Values<0>[in[i]];
        if (value & outsideAlphabet)
            return std::nullopt;
        buffer = (buffer << 6) | value;
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            *written++ = std::uint8_t((buffer >> bits) & 0xFF);
        }
    }
    out.resize(std::size_t(written - out.data()));
    return out;
}

// Data is the one kind JSON has no word for; it is written as {"data": "<base64>"}.
json toJson(const DefaultsSuite::Value& value) {
    return std::visit(
        [](const auto& v) -> json {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, DefaultsSuite::Data>)
                return json{{"data", base64Encode(v)}};
            else
                return json(v);
        },
        value);
}

enum class ReadState { missing, ok, unreadable };

// The stored values that do not read as any kind, by key, as their JSON text.
using UnreadableValues = std::map<std::string, std::string>;

// Takes the values of the suite's top-level object from the reader's events, each as its kind, without
// building the document: a boolean, an integer, a floating-point number, a text, a list of texts, or
// data written as {"data": "<base64>"} and decoded. Any other value reads as no kind. A key given more
// than once counts by its last value, as in the decoded document. A text whose top level is not an
// object stops the reading.
class StoredValuesReader final : public JsonEvents {
public:
    DefaultsSuite::Values values;
    // The keys whose value reads as no kind.
    std::set<std::string> unreadableKeys;

    bool scalar(const JsonScalar& value) override {
        if (depth_ == 0)
            return false;
        if (depth_ == 1)
            finish(std::visit(
                [](const auto& v) -> std::optional<DefaultsSuite::Value> {
                    using T = std::decay_t<decltype(v)>;
                    if constexpr (std::is_same_v<T, std::nullptr_t>)
                        return std::nullopt;
                    else if constexpr (std::is_same_v<T, std::uint64_t>)
                        return static_cast<std::int64_t>(v);
                    else
                        return v;
                },
                value));
        else if (depth_ == 2)
            memberIsNotText();
        return true;
    }
    bool string(std::string_view text) override {
        if (depth_ == 0)
            return false;
        if (depth_ == 1) {
            finish(std::string(text));
        } else if (depth_ == 2) {
            if (inList_) {
                if (listReads_)
                    list_.emplace_back(text);
            } else if (inData_) {
                dataText_ = text;
            }
        }
        return true;
    }
    bool key(std::string_view text) override {
        if (depth_ == 1) {
            key_.assign(text);
        } else if (depth_ == 2) {
            inData_ = text == "data";
            otherMember_ = otherMember_ || !inData_;
        }
        return true;
    }
    bool startObject() override {
        if (depth_ == 1) {
            inList_ = false;
            inData_ = false;
            otherMember_ = false;
            dataText_.reset();
        } else if (depth_ == 2) {
            memberIsNotText();
        }
        ++depth_;
        return true;
    }
    bool endObject() override {
        if (--depth_ == 1) {
            std::optional<DefaultsSuite::Data> bytes;
            if (!otherMember_ && dataText_)
                bytes = base64Decode(*dataText_);
            finish(bytes ? std::optional<DefaultsSuite::Value>(std::move(*bytes)) : std::nullopt);
        }
        return true;
    }
    bool startArray() override {
        if (depth_ == 0)
            return false;
        if (depth_ == 1) {
            inList_ = true;
            listReads_ = true;
            list_.clear();
        } else if (depth_ == 2) {
            memberIsNotText();
        }
        ++depth_;
        return true;
    }
    bool endArray() override {
        if (--depth_ == 1)
            finish(listReads_ ? std::optional<DefaultsSuite::Value>(std::move(list_)) : std::nullopt);
        return true;
    }

private:
    // A value inside the top-level value that is not a text: a list holding it is no list of texts,
    // and data given as it is no data.
    void memberIsNotText() {
        if (inList_)
            listReads_ = false;
        else if (inData_)
            dataText_.reset();
    }

    void finish(std::optional<DefaultsSuite::Value> value) {
        if (value) {
            values.insert_or_assign(key_, std::move(*value));
            unreadableKeys.erase(key_);
        } else {
            values.erase(key_);
            unreadableKeys.insert(key_);
        }
    }

    int depth_ = 0; // 1: in the top-level object, 2: in one of its values, 3 and more: deeper
    std::string key_;
    bool inList_ = false;
    bool listReads_ = false;
    std::vector<std::string> list_;
    bool inData_ = false;
    bool otherMember_ = false;
    std::optional<std::string_view> dataText_;
};

// The file's bytes, with room behind them for the reader, which reads them where they stand.
std::optional<std::string> readFile(int fd) {
    constexpr std::size_t readerRoom = 16;
    struct stat info {};
    const std::size_t expected = ::fstat(fd, &info) == 0 && info.st_size > 0 ? std::size_t(info.st_size) : 0;
    std::string text(expected + 1 + readerRoom, '\0');
    std::size_t size = 0;
    for (;;) {
        if (size + readerRoom == text.size())
            text.resize(text.size() * 2);
        const ssize_t count = ::read(fd, text.data() + size, text.size() - readerRoom - size);
        if (count == 0)
            break;
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        size += std::size_t(count);
    }
    text.resize(size);
    return text;
}

ReadState readValues(const std::string& path, DefaultsSuite::Values& out,
                     UnreadableValues* unreadable = nullptr) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? ReadState::missing : ReadState::unreadable;
    auto text = readFile(fd);
    ::close(fd);
    if (!text)
        return ReadState::unreadable;
    StoredValuesReader reader;
    // A writer keeps what no kind reads as its JSON text, so it needs the text kept whole.
    const bool read = unreadable ? JsonText::read(std::string_view(*text), reader)
                                 : JsonText::read(std::move(*text), reader);
    if (!read)
        return ReadState::unreadable;
    out = std::move(reader.values);
    if (unreadable && !reader.unreadableKeys.empty()) {
        if (const auto document = JsonText::parse(*text)) {
            for (const auto& key : reader.unreadableKeys)
                unreadable->emplace(key, (*document)[key].dump());
        }
    }
    return ReadState::ok;
}

std::string parentOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

} // namespace

DefaultsSuite::DefaultsSuite(std::string name, Notice notice)
    : filePath_(XdgPaths::configHome() + "/veltrip/" + name + ".json"), notice_(std::move(notice)) {}

DefaultsSuite::DefaultsSuite(std::string filePath, Notice notice, int)
    : filePath_(std::move(filePath)), notice_(std::move(notice)) {}

DefaultsSuite DefaultsSuite::atPath(std::string filePath, Notice notice) {
    return DefaultsSuite(std::move(filePath), std::move(notice), 0);
}

DefaultsSuite DefaultsSuite::snapshot() const {
    DefaultsSuite copy(filePath_, notice_, 0);
    copy.snapshot_ = std::make_shared<const Values>(all());
    return copy;
}

DefaultsSuite::Values DefaultsSuite::all() const {
    if (snapshot_)
        return *snapshot_;
    Values values;
    readValues(filePath_, values);
    return values;
}

std::optional<DefaultsSuite::Value> DefaultsSuite::value(const std::string& key) const {
    if (snapshot_) {
        auto found = snapshot_->find(key);
        return found == snapshot_->end() ? std::nullopt : std::optional<Value>(found->second);
    }
    Values values = all();
    auto found = values.find(key);
    if (found == values.end())
        return std::nullopt;
    return std::move(found->second);
}

bool DefaultsSuite::boolValue(const std::string& key) const {
    auto stored = value(key);
    if (!stored)
        return false;
    if (auto* b = std::get_if<bool>(&*stored))
        return *b;
    if (auto* i = std::get_if<std::int64_t>(&*stored))
        return *i != 0;
    if (auto* d = std::get_if<double>(&*stored))
        return *d != 0.0;
    if (auto* s = std::get_if<std::string>(&*stored)) {
        if (*s == "true" || *s == "YES" || *s == "yes" || *s == "TRUE")
            return true;
        char* end = nullptr;
        double number = std::strtod(s->c_str(), &end);
        return end != s->c_str() && number != 0.0;
    }
    return false;
}

std::optional<std::int64_t> DefaultsSuite::integer(const std::string& key) const {
    auto stored = value(key);
    if (!stored)
        return std::nullopt;
    if (auto* i = std::get_if<std::int64_t>(&*stored))
        return *i;
    if (auto* d = std::get_if<double>(&*stored))
        return static_cast<std::int64_t>(*d);
    return std::nullopt;
}

std::optional<double> DefaultsSuite::doubleValue(const std::string& key) const {
    auto stored = value(key);
    if (!stored)
        return std::nullopt;
    if (auto* d = std::get_if<double>(&*stored))
        return *d;
    if (auto* i = std::get_if<std::int64_t>(&*stored))
        return static_cast<double>(*i);
    return std::nullopt;
}

std::optional<std::string> DefaultsSuite::string(const std::string& key) const {
    auto stored = value(key);
    if (auto* s = stored ? std::get_if<std::string>(&*stored) : nullptr)
        return std::move(*s);
    return std::nullopt;
}

std::optional<std::vector<std::string>> DefaultsSuite::stringList(const std::string& key) const {
    auto stored = value(key);
    if (auto* list = stored ? std::get_if<std::vector<std::string>>(&*stored) : nullptr)
        return std::move(*list);
    return std::nullopt;
}

std::optional<DefaultsSuite::Data> DefaultsSuite::data(const std::string& key) const {
    auto stored = value(key);
    if (auto* bytes = stored ? std::get_if<Data>(&*stored) : nullptr)
        return std::move(*bytes);
    return std::nullopt;
}

bool DefaultsSuite::readData(const std::string& key,
                             const std::function<void(std::string_view bytes)>& reader) const {
    const auto view = [](const Data& bytes) {
        return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    };
    if (snapshot_) {
        const auto found = snapshot_->find(key);
        const auto* bytes = found == snapshot_->end() ? nullptr : std::get_if<Data>(&found->second);
        if (bytes)
            reader(view(*bytes));
        return bytes != nullptr;
    }
    const auto bytes = data(key);
    if (bytes)
        reader(view(*bytes));
    return bytes.has_value();
}

bool DefaultsSuite::set(const std::string& key, Value value) {
    return update([&](Values& values) { values[key] = std::move(value); });
}

bool DefaultsSuite::remove(const std::string& key) {
    return update([&](Values& values) { values.erase(key); });
}

void DefaultsSuite::tell(const std::string& line) const {
    if (notice_)
        notice_(line);
}

bool DefaultsSuite::update(const std::function<void(Values&)>& change) {
    const std::string folder = parentOf(filePath_);
    // Without the folder the lock cannot be taken, which is what is reported.
    std::ignore = FileWrite::makeFolders(folder, 0700);
    FileLock lock(filePath_);
    if (!lock.held())
        return false;
    Values values;
    UnreadableValues unreadable;
    if (readValues(filePath_, values, &unreadable) == ReadState::unreadable) {
        // Never replace settings we could not read: keep the old file aside for the user.
        const std::string aside = filePath_ + ".unreadable-" + std::to_string(std::time(nullptr));
        if (::rename(filePath_.c_str(), aside.c_str()) != 0) {
            tell("settings: " + filePath_ + " is unreadable and could not be set aside (" +
                 std::strerror(errno) + "); nothing written");
            return false;
        }
        tell("settings: " + filePath_ + " is unreadable, set aside as \"" + aside +
             "\"; starting from fresh settings");
    }
    change(values);
    // The rewrite below would drop a value nothing can read: it stays beside its key, as it was.
    for (const auto& [key, text] : unreadable) {
        const std::string keptKey = key + ".unreadable";
        if (values.contains(keptKey))
            continue;
        values[keptKey] = text;
        tell("settings: the value of \"" + key + "\" in " + filePath_ + " is unreadable, kept as \"" +
             keptKey + "\"");
    }
    json document = json::object();
    for (const auto& [key, v] : values)
        document[key] = toJson(v);
    if (!FileWrite::atomically(filePath_, document.dump(), 0600).ok)
        return false;
    if (snapshot_)
        snapshot_ = std::make_shared<const Values>(std::move(values));
    return true;
}

} // namespace veltrip
