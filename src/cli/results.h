#pragma once
// Result lines on stdout: words for people and for cut/awk, or with --json one JSON object per
// line. Log lines never go here.
#include <nlohmann/json.hpp>

#include <string>

namespace wb::cli {

class Results {
public:
    explicit Results(bool json) : json_(json) {}
    // One result: `text` in the text form, `fields` as the JSON object.
    void Line(const nlohmann::ordered_json& fields, const std::string& text) const;
    // Several lines of text (a hex dump); with --json the object alone.
    void Block(const nlohmann::ordered_json& fields, const std::string& text) const;
    bool json() const { return json_; }

private:
    bool json_;
};

} // namespace wb::cli
