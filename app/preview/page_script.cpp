#include "page_script.h"

#include <string_view>

#include "page_script_text.h"  // kPageScript, generated from page_script.js

std::string reloadScript(unsigned long long build)
{
    static constexpr std::string_view kBuild = "MIRELTA_BUILD";
    const std::string_view script = kPageScript;
    const auto at = script.find(kBuild);
    std::string out = "<script>";
    out.append(script.substr(0, at));
    out += std::to_string(build);
    out.append(script.substr(at + kBuild.size()));
    return out + "</script>\n";
}
