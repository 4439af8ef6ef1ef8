// A small XML reader for tests of written SVG files: is the text well-formed (one
// root, tags nested and closed, attributes quoted, only the five named entities
// and character references), and how many elements carry each class.
#pragma once

#include <cctype>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace hoofmark::testing {

// The outcome of checkXml. On a failure, error holds the reason and the byte offset, and root,
// tags and classes hold only what was read before the fault.
struct XmlCheck final {
    std::string error;  // empty: well-formed
    std::string root;
    // Keyed by the whole attribute value, so class="a b" counts once under "a b", not under "a"
    // and "b".
    std::map<std::string, int> classes;  // class attribute -> elements carrying it
    std::map<std::string, int> tags;     // element name -> count
    bool wellFormed() const { return error.empty(); }
    int classCount(const std::string& name) const {
        const auto found = classes.find(name);
        return found == classes.end() ? 0 : found->second;
    }
};

// Walks the text once, left to right. It reads character data up to the next '<', then a comment,
// an end tag or a start tag. The open list holds the names of unclosed elements, innermost last.
// The walk returns at the first fault found.
inline XmlCheck checkXml(std::string_view xml) {
    XmlCheck check;
    std::vector<std::string> open;
    std::size_t at = 0;
    bool rootClosed = false;
    // Stamps the reason with the current offset and returns a copy of the check so far. Each
    // caller returns that copy at once.
    auto fail = [&](const std::string& why) {
        check.error = why + " at byte " + std::to_string(at);
        return check;
    };
    auto isNameChar = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == ':' ||
               c == '.';
    };
    // Character data or an attribute value: no '<', and '&' only as a reference.
    auto checkText = [](std::string_view text) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '<') return false;
            if (text[i] != '&') continue;
            const std::size_t end = text.find(';', i);
            if (end == std::string_view::npos) return false;
            const std::string_view name = text.substr(i + 1, end - i - 1);
            const bool named =
                name == "amp" || name == "lt" || name == "gt" || name == "quot" || name == "apos";
            // A character reference passes on a '#' and at least one more character before the
            // ';'. What follows the '#' is not checked further, so "&#;" fails and "&#x41;"
            // passes.
            const bool number = name.size() > 1 && name[0] == '#';
            if (!named && !number) return false;
            // Jumps to the ';' so the reference's name is not scanned again as text.
            i = end;
        }
        return true;
    };
    // Only a declaration at byte 0 is skipped. Anything else starting "<?", a declaration after
    // leading whitespace, and "<!DOCTYPE" all fail as a tag without a name.
    if (xml.substr(0, 5) == "<?xml") {
        at = xml.find("?>");
        if (at == std::string_view::npos) return fail("unclosed declaration");
        at += 2;
    }
    while (at < xml.size()) {
        const std::size_t lt = xml.find('<', at);
        const std::string_view between =
            xml.substr(at, lt == std::string_view::npos ? std::string_view::npos : lt - at);
        if (!checkText(between)) return fail("bad character data");
        // Outside any element only whitespace may appear, before the root as well as after it.
        if (open.empty() && between.find_first_not_of(" \t\r\n") != std::string_view::npos) {
            return fail("text outside the root");
        }
        if (lt == std::string_view::npos) break;
        at = lt + 1;
        // Comments are skipped whole with their content unchecked, and may stand before or after
        // the root.
        if (xml.substr(at, 3) == "!--") {
            const std::size_t end = xml.find("-->", at);
            if (end == std::string_view::npos) return fail("unclosed comment");
            at = end + 3;
            continue;
        }
        const bool closing = at < xml.size() && xml[at] == '/';
        if (closing) ++at;
        const std::size_t nameStart = at;
        while (at < xml.size() && isNameChar(xml[at])) ++at;
        const std::string name(xml.substr(nameStart, at - nameStart));
        if (name.empty()) return fail("tag without a name");
        if (closing) {
            while (at < xml.size() && std::isspace(static_cast<unsigned char>(xml[at]))) ++at;
            if (at >= xml.size() || xml[at] != '>') return fail("bad end tag");
            ++at;
            // An end tag must match the innermost open element, so <a><b></a> fails here.
            if (open.empty() || open.back() != name) return fail("</" + name + "> closes nothing");
            open.pop_back();
            if (open.empty()) rootClosed = true;
            continue;
        }
        // Any start tag after the root has closed is a second root, e.g. the "<g/>" in
        // "<svg/><g/>".
        if (rootClosed || (open.empty() && !check.root.empty())) return fail("a second root");
        if (open.empty()) check.root = name;
        ++check.tags[name];
        std::map<std::string, std::string> attributes;
        for (;;) {
            while (at < xml.size() && std::isspace(static_cast<unsigned char>(xml[at]))) ++at;
            if (at >= xml.size()) return fail("unclosed tag <" + name + ">");
            // Stops before '>' or "/>" without consuming it; the branch after the loop decides
            // which one it was.
            if (xml[at] == '>' || xml.substr(at, 2) == "/>") break;
            const std::size_t attributeStart = at;
            while (at < xml.size() && isNameChar(xml[at])) ++at;
            const std::string attribute(xml.substr(attributeStart, at - attributeStart));
            // Each attribute must be a name, '=' and a quoted value, with no space around the '='.
            if (attribute.empty() || at >= xml.size() || xml[at] != '=') {
                return fail("bad attribute in <" + name + ">");
            }
            ++at;
            const char quote = at < xml.size() ? xml[at] : '\0';
            if (quote != '"' && quote != '\'') return fail("unquoted attribute " + attribute);
            // The value ends at the next matching quote, so a double-quoted value may hold single
            // quotes and the reverse.
            const std::size_t end = xml.find(quote, at + 1);
            if (end == std::string_view::npos) return fail("unclosed attribute " + attribute);
            const std::string_view value = xml.substr(at + 1, end - at - 1);
            if (!checkText(value)) return fail("bad attribute value of " + attribute);
            if (!attributes.emplace(attribute, std::string(value)).second) {
                return fail("attribute " + attribute + " twice");
            }
            at = end + 1;
        }
        if (auto found = attributes.find("class"); found != attributes.end()) {
            ++check.classes[found->second];
        }
        // The loop only breaks on '>' or "/>", so '/' here means an empty element. Such an element
        // is never pushed, and a self-closing root closes the document at once.
        if (xml[at] == '/') {
            at += 2;
            if (open.empty()) rootClosed = true;
        } else {
            ++at;
            open.push_back(name);
        }
    }
    if (!open.empty()) return fail("<" + open.back() + "> never closed");
    if (check.root.empty()) return fail("no root element");
    return check;
}

}  // namespace hoofmark::testing
