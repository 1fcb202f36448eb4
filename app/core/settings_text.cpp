#include "core/settings_text.h"

#include <set>
#include <vector>

namespace settings_text {

namespace {

// Builds the kept members from the parser's events; the values of the other
// members pass by without being built.
class KeptMembers : public nlohmann::json_sax<Json> {
public:
    Json members = Json::object();
    bool object = false;  // the text is an object

    bool null() override { return add(nullptr, 4); }
    bool boolean(bool value) override { return add(value, 5); }
    bool number_integer(number_integer_t value) override { return add(value, 8); }
    bool number_unsigned(number_unsigned_t value) override { return add(value, 8); }
    bool number_float(number_float_t value, const string_t&) override { return add(value, 8); }
    bool string(string_t& value) override
    {
        const size_t bytes = value.size() + 2;
        return add(std::move(value), bytes);
    }
    bool binary(binary_t&) override { return add(nullptr, 4); }
    bool key(string_t& key) override
    {
        if (depth_ == 1) {
            // A member begins.
            member_ = std::move(key);
            value_ = Json();
            open_.clear();
            dropping_ = false;
            elements_ = 0;
            bytes_ = 0;
        } else if (grow(0, key.size() + 2)) {
            key_ = key;
        }
        return true;
    }
    bool start_object(std::size_t) override { return open(Json::object()); }
    bool start_array(std::size_t) override { return open(Json::array()); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    // Whether the member's value may grow by so many values and bytes; once
    // it may not, the rest of the member passes by.
    bool grow(qsizetype elements, size_t bytes)
    {
        if (dropping_) return false;
        elements_ += elements;
        bytes_ += bytes;
        if (elements_ <= kMaxElements && bytes_ <= size_t(kMaxBytes)) return true;
        dropping_ = true;
        open_.clear();
        return false;
    }

    // Where a value goes: the member itself, or into the open container.
    Json& place(Json value)
    {
        if (open_.empty()) return value_ = std::move(value);
        Json& into = *open_.back();
        if (into.is_array()) {
            into.push_back(std::move(value));
            return into.back();
        }
        return into[key_] = std::move(value);
    }

    bool add(Json value, size_t bytes)
    {
        // Outside the top level's object (a text that is none) nothing is kept.
        if (depth_ == 0 || !grow(1, bytes)) return true;
        place(std::move(value));
        if (open_.empty()) keep();
        return true;
    }

    bool open(Json container)
    {
        if (depth_++ == 0) {
            object = container.is_object();
            return true;
        }
        if (grow(1, 2)) open_.push_back(&place(std::move(container)));
        return true;
    }

    bool close()
    {
        if (--depth_ == 0) return true;
        if (!open_.empty()) open_.pop_back();
        if (depth_ == 1 && !dropping_) keep();
        return true;
    }

    void keep()
    {
        if (members.contains(member_) || qsizetype(members.size()) < kMaxMembers) members[member_] = std::move(value_);
    }

    int depth_ = 0;
    std::string member_;  // the top-level key whose value is read
    std::string key_;     // the key of the value that comes next inside it
    Json value_;          // the member's value while it is built
    std::vector<Json*> open_;
    bool dropping_ = false;
    qsizetype elements_ = 0;
    size_t bytes_ = 0;
};

// Writes the text again, compact, member by member, with the values of the
// changed keys put in place of the file's.
class MergedText : public nlohmann::json_sax<Json> {
public:
    explicit MergedText(const Json& changes) : changes_(changes) {}

    std::string text;
    bool object = false;  // the text is an object

    bool null() override { return scalar("null"); }
    bool boolean(bool value) override { return scalar(value ? "true" : "false"); }
    bool number_integer(number_integer_t value) override { return scalar(std::to_string(value)); }
    bool number_unsigned(number_unsigned_t value) override { return scalar(std::to_string(value)); }
    bool number_float(number_float_t, const string_t& written) override { return scalar(written); }
    bool string(string_t& value) override { return scalar(json::dump(Json(std::move(value)))); }
    bool binary(binary_t&) override { return scalar("null"); }
    bool key(string_t& key) override
    {
        if (depth_ == 1) {
            // A member begins: a changed one is written with its new value
            // at its first place, and its file's value passes by.
            skipping_ = changes_.contains(key);
            if (skipping_ && !written_.insert(key).second) return true;  // a later copy
            member(key, skipping_ ? json::dump(changes_[key]) : std::string());
            return true;
        }
        if (skipping_) return true;
        separate();
        text += json::dump(Json(key));
        text += ':';
        afterKey_ = true;
        return true;
    }
    bool start_object(std::size_t) override { return open('{'); }
    bool start_array(std::size_t) override { return open('['); }
    bool end_object() override { return close('}'); }
    bool end_array() override { return close(']'); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    // A comma before every element but the first of its container, none
    // right after a key.
    void separate()
    {
        if (afterKey_) {
            afterKey_ = false;
        } else {
            if (!first_.back()) text += ',';
            first_.back() = false;
        }
    }

    // Writes a member's key, and its value when it is given.
    void member(const std::string& key, const std::string& value)
    {
        separate();
        text += json::dump(Json(key));
        text += ':';
        afterKey_ = value.empty();
        text += value;
    }

    bool scalar(const std::string& written)
    {
        if (depth_ == 0) return true;  // a text that is no object
        if (skipping_) {
            if (depth_ == 1) skipping_ = false;  // the member's value ended
            return true;
        }
        separate();
        text += written;
        return true;
    }

    bool open(char bracket)
    {
        if (depth_++ == 0) {
            object = bracket == '{';
        } else if (skipping_) {
            return true;
        } else {
            separate();
        }
        text += bracket;
        first_.push_back(true);
        return true;
    }

    bool close(char bracket)
    {
        if (--depth_ == 0) {
            // The keys the file did not have.
            for (auto it = changes_.begin(); it != changes_.end(); ++it)
                if (written_.insert(it.key()).second) member(it.key(), json::dump(it.value()));
        } else if (skipping_) {
            if (depth_ == 1) skipping_ = false;
            return true;
        }
        text += bracket;
        first_.pop_back();
        return true;
    }

    const Json& changes_;
    std::set<std::string> written_;  // changed keys already written
    std::vector<bool> first_;        // per open container: nothing written in it yet
    int depth_ = 0;
    bool skipping_ = false;  // the file's value of a changed key, or a later copy of its member
    bool afterKey_ = false;
};

}  // namespace

std::optional<Json> keptOfText(const QByteArray& text)
{
    KeptMembers kept;
    const bool parsed = Json::sax_parse(text.constBegin(), text.constEnd(), &kept);
    if (!parsed || !kept.object) return std::nullopt;
    return std::move(kept.members);
}

std::optional<QByteArray> merged(const QByteArray& text, const Json& changes)
{
    MergedText merged(changes);
    const bool parsed = Json::sax_parse(text.constBegin(), text.constEnd(), &merged);
    if (!parsed || !merged.object) return std::nullopt;
    return QByteArray::fromStdString(merged.text);
}

}  // namespace settings_text
