#include "VeltripPlatform/JsonText.h"

// Strings are most of the bytes read here (paths, base64 data): the reader copies their plain runs
// sixteen bytes at a time where the processor can.
#if defined(__SSE2__)
#define RAPIDJSON_SSE2
#endif
#include <rapidjson/reader.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace veltrip::JsonText {

namespace {

using json = nlohmann::json;

// Builds the document from the reader's events, each value placed where the open container wants it.
class DocumentBuilder : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, DocumentBuilder> {
public:
    json root;

    bool Null() { return place(nullptr); }
    bool Bool(bool value) { return place(value); }
    bool Int(int value) { return place(json::number_integer_t(value)); }
    bool Uint(unsigned value) { return place(json::number_unsigned_t(value)); }
    bool Int64(std::int64_t value) { return place(json::number_integer_t(value)); }
    bool Uint64(std::uint64_t value) { return place(json::number_unsigned_t(value)); }
    bool Double(double value) { return place(json::number_float_t(value)); }
    bool String(const char* text, rapidjson::SizeType length, bool) {
        return isScalarValues(text, length) && place(std::string(text, length));
    }
    bool StartObject() { return open(json::value_t::object); }
    bool Key(const char* text, rapidjson::SizeType length, bool) {
        if (!isScalarValues(text, length))
            return false;
        // A repeated key keeps its last value.
        element_ = &(*open_.back())[std::string(text, length)];
        if (open_.size() == 1)
            topKey_.assign(text, length);
        return true;
    }
    bool EndObject(rapidjson::SizeType) { return close(); }
    bool StartArray() {
        const bool listed =
            !listKey_.empty() && open_.size() == 1 && open_.front()->is_object() && topKey_ == listKey_;
        if (!open(json::value_t::array))
            return false;
        if (listed)
            list_ = open_.back();
        return true;
    }
    bool EndArray(rapidjson::SizeType) { return close(); }

    // Hands each element of the top-level object's list under `key` to `element` instead of keeping it.
    void streamList(std::string_view key, const std::function<bool(json&&)>& element) {
        listKey_ = key;
        onElement_ = &element;
    }

    // An escaped lone low surrogate decodes to bytes that are no character; the text is not JSON's.
    static bool isScalarValues(const char* text, std::size_t length) {
        for (const char* at = static_cast<const char*>(std::memchr(text, '\xED', length)); at != nullptr;
             at =
                 static_cast<const char*>(std::memchr(at + 1, '\xED', std::size_t(text + length - at - 1)))) {
            if (at + 1 < text + length && static_cast<unsigned char>(at[1]) >= 0xA0)
                return false;
        }
        return true;
    }

private:
    json* placed(json value) {
        if (open_.empty()) {
            root = std::move(value);
            return &root;
        }
        json& container = *open_.back();
        if (&container == list_) {
            // An element of the streamed list: a scalar is handed on at once, a container once closed.
            element_ = nullptr;
            pending_ = std::move(value);
            if (pending_.is_structured())
                return &pending_;
            return handOn() ? &pending_ : nullptr;
        }
        if (container.is_array()) {
            container.push_back(std::move(value));
            return &container.back();
        }
        *element_ = std::move(value);
        return element_;
    }
    template <class Value> bool place(Value&& value) {
        return placed(json(std::forward<Value>(value))) != nullptr;
    }
    bool open(json::value_t type) {
        json* made = placed(json(type));
        if (made == nullptr)
            return false;
        open_.push_back(made);
        return true;
    }
    bool close() {
        const json* closed = open_.back();
        open_.pop_back();
        if (closed == &pending_ && !open_.empty() && open_.back() == list_)
            return handOn();
        return true;
    }
    bool handOn() {
        const bool goOn = (*onElement_)(std::move(pending_));
        pending_ = json();
        return goOn;
    }

    std::vector<json*> open_;
    json* element_ = nullptr;
    std::string topKey_;
    std::string listKey_;
    const std::function<bool(json&&)>* onElement_ = nullptr;
    json* list_ = nullptr;
    json pending_;
};

// Hands a reader's events on, with the same check of every text as the document builder's.
class EventRelay : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, EventRelay> {
public:
    explicit EventRelay(JsonEvents& events) : events_(events) {}

    bool Null() { return events_.scalar(nullptr); }
    bool Bool(bool value) { return events_.scalar(value); }
    bool Int(int value) { return events_.scalar(std::int64_t(value)); }
    bool Uint(unsigned value) { return events_.scalar(std::uint64_t(value)); }
    bool Int64(std::int64_t value) { return events_.scalar(value); }
    bool Uint64(std::uint64_t value) { return events_.scalar(value); }
    bool Double(double value) { return events_.scalar(value); }
    bool String(const char* text, rapidjson::SizeType length, bool) {
        return DocumentBuilder::isScalarValues(text, length) && events_.string({text, length});
    }
    bool Key(const char* text, rapidjson::SizeType length, bool) {
        return DocumentBuilder::isScalarValues(text, length) && events_.key({text, length});
    }
    bool StartObject() { return events_.startObject(); }
    bool EndObject(rapidjson::SizeType) { return events_.endObject(); }
    bool StartArray() { return events_.startArray(); }
    bool EndArray(rapidjson::SizeType) { return events_.endArray(); }

private:
    JsonEvents& events_;
};

// Well-formed UTF-8 with no zero byte: no overlong forms, no surrogates, nothing above U+10FFFF. Runs
// of plain ASCII, most of any text here, are checked sixteen bytes at a time where the processor can,
// else eight.
bool isWellFormedText(std::string_view text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    std::size_t i = 0;
    while (i < size) {
#if defined(__SSE2__)
        if (i + 16 <= size) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
            const int notPlain =
                _mm_movemask_epi8(block) | _mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_setzero_si128()));
            if (notPlain == 0) {
                i += 16;
                continue;
            }
        }
#endif
        if (i + 8 <= size) {
            std::uint64_t word = 0;
            std::memcpy(&word, bytes + i, 8);
            const bool ascii = (word & 0x8080808080808080ull) == 0;
            const bool zero = ((word - 0x0101010101010101ull) & ~word & 0x8080808080808080ull) != 0;
            if (ascii && !zero) {
                i += 8;
                continue;
            }
        }
        const unsigned char lead = bytes[i];
        if (lead == 0)
            return false;
        if (lead < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        if (i + length > size || bytes[i + 1] < low || bytes[i + 1] > high)
            return false;
        for (std::size_t k = 2; k < length; ++k) {
            if (bytes[i + k] < 0x80 || bytes[i + k] > 0xBF)
                return false;
        }
        i += length;
    }
    return true;
}

// Runs the reader over the text in `buffer`, which it decodes strings into; false when the text is not
// one well-formed JSON value.
template <class Handler> bool readInPlace(std::string& buffer, Handler& handler) {
    std::string_view text = buffer;
    // A byte order mark in front is allowed, and a zero byte ends the text, as in the strict reader.
    std::size_t start = 0;
    if (text.starts_with("\xEF\xBB\xBF"))
        start = 3;
    if (const void* zero = std::memchr(buffer.data(), '\0', buffer.size()))
        buffer.resize(std::size_t(static_cast<const char*>(zero) - buffer.data()));
    // The text is checked whole first, so the reader may decode strings in place.
    if (!isWellFormedText(std::string_view(buffer).substr(std::min(start, buffer.size()))))
        return false;
    // The copy loops read sixteen aligned bytes at a time, up to fifteen past the text's end: they
    // are the buffer's own.
    buffer.reserve(buffer.size() + 16);
    rapidjson::InsituStringStream stream(buffer.data() + std::min(start, buffer.size()));
    rapidjson::Reader reader;
    constexpr unsigned flags =
        rapidjson::kParseInsituFlag | rapidjson::kParseFullPrecisionFlag | rapidjson::kParseIterativeFlag;
    return !reader.Parse<flags>(stream, handler).IsError();
}

// The same over a copy of `text`.
template <class Handler> bool readWith(std::string_view text, Handler& handler) {
    std::string buffer;
    buffer.reserve(text.size() + 16);
    buffer.assign(text);
    return readInPlace(buffer, handler);
}

} // namespace

std::optional<nlohmann::json> parse(std::string_view text) {
    DocumentBuilder builder;
    if (!readWith(text, builder))
        return std::nullopt;
    return std::move(builder.root);
}

std::optional<nlohmann::json> parseWithList(std::string&& text, std::string_view listKey,
                                            const std::function<bool(nlohmann::json&& element)>& element) {
    DocumentBuilder builder;
    builder.streamList(listKey, element);
    std::string buffer = std::move(text);
    if (!readInPlace(buffer, builder))
        return std::nullopt;
    return std::move(builder.root);
}

bool read(std::string_view text, JsonEvents& events) {
    EventRelay relay(events);
    return readWith(text, relay);
}

bool read(std::string&& text, JsonEvents& events) {
    EventRelay relay(events);
    std::string buffer = std::move(text);
    return readInPlace(buffer, relay);
}

} // namespace veltrip::JsonText
