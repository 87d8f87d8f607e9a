/*
 * Fills the embedded page script's two placeholders, the build number and a JSON object of the
 * shown words, and wraps the result in a script element.
 */
#include "page_script.h"

#include <string_view>

#include "json_text.h"
#include "page_script_text.h"  // kPageScript, generated from page_script.js

namespace {

// `script` with the one `name` in it replaced by `value`.
std::string replaced(std::string_view script, std::string_view name, const std::string& value)
{
    // Only the first occurrence of name is replaced.
    const auto at = script.find(name);
    std::string out(script.substr(0, at));
    out += value;
    out.append(script.substr(at + name.size()));
    return out;
}

}  // namespace

std::string reloadScript(unsigned long long build, const PageTexts& texts)
{
    // Every text goes through jsonString, so the object stays ASCII whatever language the words
    // are in.
    const std::string words = "{\"failed\":" + jsonString(texts.failed) + ",\"warned\":" + jsonString(texts.warned) +
                              ",\"fold\":" + jsonString(texts.fold) + ",\"close\":" + jsonString(texts.close) + "}";
    const std::string script =
        replaced(replaced(kPageScript, "MIRELTA_BUILD", std::to_string(build)), "MIRELTA_TEXTS", words);
    return "<script>" + script + "</script>\n";
}
